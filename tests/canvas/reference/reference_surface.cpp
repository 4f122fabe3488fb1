/*
 * Turns the chart's moves and lines into separate segments for a ReferenceLayer, with the pen and
 * brush of the moment.
 */
#include "tests/canvas/reference/reference_surface.h"

#include <QWidget>

namespace reference {

ReferenceSurface::ReferenceSurface(const QWidget* target)
    : m_target(target) {}

void ReferenceSurface::repaintWindow() {
    if (m_target) {
        m_layer.reset(m_target->size(), m_target->devicePixelRatioF());
    }
}

void ReferenceSurface::moveTo(std::int32_t x, std::int32_t y) {
    m_position = {x, y};
}

void ReferenceSurface::lineTo(std::int32_t x, std::int32_t y) {
    const charts::Point from = m_position;
    // The position moves on even while there is no layer and the line is dropped.
    m_position = {x, y};
    m_layer.line(from, m_position, m_penWidth, m_penColour);
}

void ReferenceSurface::fillRect(const charts::Rect& rect) {
    m_layer.fill(rect, m_brushColour);
}

} // namespace reference
