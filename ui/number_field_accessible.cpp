#include "ui/number_field_accessible.h"

#include "ui/field/number_field.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace ui {

NumberFieldAccessible::NumberFieldAccessible(NumberField* field)
    : QAccessibleWidget(field, QAccessible::SpinBox) {
    // A screen reader hears of a new value however it came: typing, pasting,
    // stepping or this interface. The field outlives its interface.
    QObject::connect(field, &NumberField::valueChanged, field, [field](std::int32_t value) {
        QAccessibleValueChangeEvent event(field, value);
        QAccessible::updateAccessibility(&event);
    });
}

NumberField* NumberFieldAccessible::field() const {
    return static_cast<NumberField*>(widget());
}

void* NumberFieldAccessible::interface_cast(QAccessible::InterfaceType type) {
    switch (type) {
    case QAccessible::ValueInterface:
        return static_cast<QAccessibleValueInterface*>(this);
    case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface*>(this);
    case QAccessible::EditableTextInterface:
        return static_cast<QAccessibleEditableTextInterface*>(this);
    default:
        return QAccessibleWidget::interface_cast(type);
    }
}

QAccessible::State NumberFieldAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    // One number, one line: Up and Down step the value rather than move
    // between lines, so a screen reader must not treat it as a text area.
    state.editable = true;
    state.multiLine = false;
    return state;
}

QString NumberFieldAccessible::text(QAccessible::Text type) const {
    if (type == QAccessible::Value) {
        return field()->text();
    }
    return QAccessibleWidget::text(type);
}

QList<QWidget*> NumberFieldAccessible::buttons() const {
    QList<QWidget*> result;
    for (const char* name : {"upButton", "downButton"}) {
        if (auto* button =
                field()->findChild<QWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly)) {
            result.append(button);
        }
    }
    return result;
}

int NumberFieldAccessible::childCount() const {
    return static_cast<int>(buttons().size());
}

QAccessibleInterface* NumberFieldAccessible::child(int index) const {
    const QList<QWidget*> list = buttons();
    if (index < 0 || index >= list.size()) {
        return nullptr;
    }
    return QAccessible::queryAccessibleInterface(list.at(index));
}

int NumberFieldAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (child == nullptr) {
        return -1;
    }
    return static_cast<int>(buttons().indexOf(qobject_cast<QWidget*>(child->object())));
}

QVariant NumberFieldAccessible::currentValue() const {
    return field()->value();
}

void NumberFieldAccessible::setCurrentValue(const QVariant& value) {
    bool ok = false;
    const double wanted = value.toDouble(&ok);
    if (!ok || std::isnan(wanted)) {
        return;
    }
    // Brought into range while still a double: one far outside 32 bits has
    // no integer to convert to. A maximum below the minimum leaves the
    // minimum, as stepping does.
    const double low = field()->minimum();
    const double high = field()->maximum();
    const double inRange = std::max(low, std::min(wanted, high));
    field()->setValue(static_cast<std::int32_t>(std::llround(inRange)));
}

QVariant NumberFieldAccessible::maximumValue() const {
    return field()->maximum();
}

QVariant NumberFieldAccessible::minimumValue() const {
    return field()->minimum();
}

QVariant NumberFieldAccessible::minimumStepSize() const {
    return 1;
}

// Offsets count characters of text(), where a line break is one character.
// The field's edit box may hold only a stretch of a long text, so they go
// through the field's own positions.

int NumberFieldAccessible::bounded(int offset) const {
    return std::clamp(offset, 0, characterCount());
}

void NumberFieldAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    if (selectionIndex != 0 || selectionCount() == 0) {
        *startOffset = 0;
        *endOffset = 0;
        return;
    }
    *startOffset = static_cast<int>(field()->selectionStart());
    *endOffset = static_cast<int>(field()->selectionEnd());
}

int NumberFieldAccessible::selectionCount() const {
    return field()->selectionStart() != field()->selectionEnd() ? 1 : 0;
}

void NumberFieldAccessible::addSelection(int startOffset, int endOffset) {
    // The field has one selection: adding one replaces it.
    setSelection(0, startOffset, endOffset);
}

void NumberFieldAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex != 0) {
        return;
    }
    field()->select(field()->cursorPosition(), field()->cursorPosition());
}

void NumberFieldAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0) {
        return;
    }
    field()->select(bounded(startOffset), bounded(endOffset));
}

int NumberFieldAccessible::cursorPosition() const {
    return static_cast<int>(field()->cursorPosition());
}

void NumberFieldAccessible::setCursorPosition(int position) {
    field()->select(bounded(position), bounded(position));
}

QString NumberFieldAccessible::text(int startOffset, int endOffset) const {
    const int start = bounded(startOffset);
    const int end = endOffset < 0 ? characterCount() : bounded(endOffset);
    return field()->textAt(start, std::max(0, end - start));
}

int NumberFieldAccessible::characterCount() const {
    return static_cast<int>(std::min<qsizetype>(field()->textLength(), INT_MAX));
}

QRect NumberFieldAccessible::characterRect(int offset) const {
    const QRect rect = field()->characterRect(offset);
    if (rect.isEmpty())
        return {};
    return QRect(field()->mapToGlobal(rect.topLeft()), rect.size());
}

int NumberFieldAccessible::offsetAtPoint(const QPoint& point) const {
    return static_cast<int>(field()->positionAt(field()->mapFromGlobal(point)));
}

void NumberFieldAccessible::scrollToSubstring(int startIndex, int /*endIndex*/) {
    setCursorPosition(startIndex);
    field()->ensureCursorVisible();
}

QString NumberFieldAccessible::attributes(int /*offset*/, int* startOffset, int* endOffset) const {
    // One font and colour throughout: a single run, described as Qt's own
    // text widgets describe theirs, but with the size in points also for a
    // font sized in pixels (where Qt's say -1).
    *startOffset = 0;
    *endOffset = characterCount();
    const QFont font = field()->font();
    qreal points = font.pointSizeF();
    if (points <= 0)
        points = font.pixelSize() * 72.0 / field()->logicalDpiY();
    return QStringLiteral("font-family:\"%1\";font-size:%2pt;font-weight:%3;font-style:%4;"
                          "text-position:baseline;text-align:left;")
        .arg(font.family(), QString::number(points, 'g', 4),
             font.bold() ? QStringLiteral("bold") : QStringLiteral("normal"),
             font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"));
}

void NumberFieldAccessible::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, QString());
}

void NumberFieldAccessible::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

void NumberFieldAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    // Written as given: the value then reads it the way a press does.
    field()->replace(bounded(startOffset), bounded(endOffset), text);
    // Only the field with the window's focus may hold a number out of range,
    // as typed, for a press to read. Any other field has been left, and a
    // field left is in range: what is written into it is brought into range
    // at once, as leaving it would have.
    if (field()->window()->focusWidget() != field()) {
        field()->bringIntoRange();
    }
}

} // namespace ui
