#include "ui/field/line_layout.h"

#include <QTextOption>

namespace ui {

QTextLayout* layOut(QTextLayout& layout, const QString& text, const QFont& font) {
    layout.setText(text);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // The direction Qt finds for itself, found once: Qt would look for it at
    // every cursorToX, over the whole text up to its first letter.
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return &layout;
}

} // namespace ui
