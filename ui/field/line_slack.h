#pragma once

#include <QtGlobal>

namespace ui {

// How much wider than its one line Qt's edit box makes the document of a
// text of one line, which sets how far its view scrolls. Qt widens the
// document to the line's width and the margins either side whenever the line
// grows past it; when the line shrinks, it measures the line again, with
// qtrules::shrunkLineSlack() to spare (8 pixels), whatever the margins are.
// Told of each edit's change of the line's width, this follows it.
class LineSlack {
public:
    explicit LineSlack(qreal margins)
        : m_margins(margins)
        , m_slack(margins) {}

    // A new text: laid out afresh.
    void reset() { m_slack = m_margins; }
    // One edit made the line `growth` pixels wider (narrower if negative).
    void changed(qreal growth);
    qreal slack() const { return m_slack; }

private:
    qreal m_margins;
    qreal m_slack;
};

} // namespace ui
