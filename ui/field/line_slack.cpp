#include "ui/field/line_slack.h"

#include "ui/field/qt_rules.h"

namespace ui {

void LineSlack::changed(qreal growth) {
    // Qt's rule, with the document's width less the line's as it stands
    // after the edit: grown past it, the width is the line's and the
    // margins; shrunk below it, the line is measured again with Qt's slack;
    // as wide, nothing changes.
    const qreal left = m_slack - growth;
    if (left < m_margins)
        m_slack = m_margins;
    else if (left > m_margins)
        m_slack = qtrules::shrunkLineSlack();
    else
        m_slack = m_margins;
}

} // namespace ui
