#include "ui/number_field.h"

#include "ui/beep.h"
#include "ui/number_text.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include <bit>

namespace ui {

namespace {

// Wide enough for a clickable arrow, narrow enough to leave most of an
// 81-pixel field to the text.
constexpr int kButtonWidth = 15;
// The text of an 11-pixel font is 13 pixels high and the box has about 18
// inside its frame: the usual 4-pixel margin would cut the line.
constexpr int kDocumentMargin = 2;

// The button's own settings give hold-to-repeat: first after 400 ms, then
// every 100 ms, for as long as the pointer stays on the button.
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;

QString decimalSeparator() {
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QStringLiteral(".") : point;
}

bool isEnter(char32_t c) {
    return c == U'\r' || c == U'\n';
}

// Characters that can take part in a number, plus the control characters that
// editing keys carry (Backspace, Ctrl+letter).
bool isAccepted(char32_t c, const QString& separator) {
    if (c < 32)
        return !isEnter(c);
    if ((c >= U'0' && c <= U'9') || c == U'+' || c == U'-')
        return true;
    const QString asText = QString::fromUcs4(&c, 1);
    return asText == separator;
}

// Delete and the C1 controls come with a character that types nothing; such
// keys are left to the edit box like any key without text.
bool typesNothing(char32_t c) {
    return c >= 32 && QChar::category(c) == QChar::Other_Control;
}

struct Filtered {
    QString kept;
    int dropped = 0;
};

Filtered filterTyped(const QString& typed) {
    const QString separator = decimalSeparator();
    Filtered result;
    for (const char32_t c : typed.toUcs4()) {
        if (typesNothing(c))
            continue;
        if (isAccepted(c, separator))
            result.kept += QString::fromUcs4(&c, 1);
        else
            ++result.dropped;
    }
    return result;
}

void beepTimes(int count) {
    for (int i = 0; i < count; ++i)
        beep();
}

QToolButton* makeSpinButton(Qt::ArrowType arrow, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    // The field keeps the keyboard focus; the button only steps it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(kRepeatDelayMs);
    button->setAutoRepeatInterval(kRepeatIntervalMs);
    button->setCursor(Qt::ArrowCursor);
    return button;
}

} // namespace

NumberField::NumberField(QWidget* parent)
    : QPlainTextEdit(parent)
    , m_upButton(makeSpinButton(Qt::UpArrow, this))
    , m_downButton(makeSpinButton(Qt::DownArrow, this)) {
    m_upButton->setObjectName(QStringLiteral("upButton"));
    m_downButton->setObjectName(QStringLiteral("downButton"));

    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    setTabChangesFocus(true);
    document()->setDocumentMargin(kDocumentMargin);
    setViewportMargins(0, 0, kButtonWidth, 0);

    connect(m_upButton, &QToolButton::pressed, this, &NumberField::takeFocusFromButton);
    connect(m_downButton, &QToolButton::pressed, this, &NumberField::takeFocusFromButton);
    connect(m_upButton, &QToolButton::clicked, this, &NumberField::stepUp);
    connect(m_downButton, &QToolButton::clicked, this, &NumberField::stepDown);

    setText(QString::number(m_minimum));
    connect(this, &QPlainTextEdit::textChanged, this, &NumberField::noteTextChanged);
}

void NumberField::noteTextChanged() {
    const std::int32_t now = value();
    if (now != m_lastValue) {
        m_lastValue = now;
        emit valueChanged(now);
    }
}

void NumberField::setMinimum(std::int32_t minimum) {
    m_minimum = minimum;
    noteTextChanged(); // text that is no number now reads as the new minimum
}

void NumberField::setMaximum(std::int32_t maximum) {
    m_maximum = maximum;
}

std::int32_t NumberField::value() const {
    return parseNumber(text()).value_or(m_minimum);
}

void NumberField::setValue(std::int32_t value) {
    setText(QString::number(bounded(value)));
}

QString NumberField::text() const {
    // Not toPlainText(): that turns a no-break space into a plain one, which
    // would then pass for a leading space.
    QStringList lines;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += block.text();
    return lines.join(u'\n');
}

void NumberField::setText(const QString& text) {
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

QSize NumberField::sizeHint() const {
    // Room for about seven digits and the buttons, one line high.
    const QFontMetrics metrics = fontMetrics();
    const int frame = 2 * frameWidth();
    const int margin = 2 * kDocumentMargin;
    return {7 * metrics.horizontalAdvance(u'0') + margin + frame + kButtonWidth,
            metrics.height() + margin + frame};
}

QSize NumberField::minimumSizeHint() const {
    const int frame = 2 * frameWidth();
    return {kButtonWidth + frame + fontMetrics().horizontalAdvance(u'0'),
            fontMetrics().height() + frame};
}

void NumberField::stepUp() {
    stepBy(1);
}

void NumberField::stepDown() {
    stepBy(-1);
}

void NumberField::stepBy(std::int32_t delta) {
    // Wrap in 32 bits before the clamp: INT32_MAX + 1 is INT32_MIN, which the
    // clamp then raises to the minimum.
    const auto sum = static_cast<std::uint32_t>(value()) + static_cast<std::uint32_t>(delta);
    setValue(std::bit_cast<std::int32_t>(sum));
}

std::int32_t NumberField::bounded(std::int32_t value) const {
    // Checked one after the other rather than std::clamp, which would be
    // undefined if the maximum were set below the minimum; the minimum wins then.
    if (value < m_minimum)
        return m_minimum;
    if (value > m_maximum)
        return m_maximum;
    return value;
}

void NumberField::bringIntoRange() {
    const auto parsed = parseNumber(text());
    // Text that is not a number, or a number in range, stays as typed.
    if (parsed && bounded(*parsed) != *parsed)
        setValue(*parsed);
}

void NumberField::takeFocusFromButton() {
    // The button has no focus of its own; pressing it still counts as
    // entering this field, so the field that had the focus checks its range.
    // Qt's focus on click would reach the field through the parent chain for a
    // mouse press, but not for a press made by click() or accessibility.
    setFocus(Qt::MouseFocusReason);
}

void NumberField::placeButtons() {
    const QRect inside = contentsRect();
    const int x = inside.right() - kButtonWidth + 1;
    const int upHeight = inside.height() / 2;
    m_upButton->setGeometry(x, inside.top(), kButtonWidth, upHeight);
    m_downButton->setGeometry(x, inside.top() + upHeight, kButtonWidth, inside.height() - upHeight);
}

void NumberField::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        stepBy(key == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }

    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Only Ctrl+Enter breaks the line; a plain (or Shift+) Enter is refused.
        if (modifiers.testFlag(Qt::ControlModifier))
            insertPlainText(QStringLiteral("\n"));
        else
            beep();
        event->accept();
        return;
    }

    // With Ctrl (and perhaps Shift) a key is a command such as Ctrl+C, not a
    // character, whatever text it carries; the edit box handles those.
    const bool command =
        modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    if (command || event->text().isEmpty()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }

    const Filtered filtered = filterTyped(event->text());
    if (filtered.dropped == 0) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    beepTimes(filtered.dropped);
    if (!filtered.kept.isEmpty())
        insertPlainText(filtered.kept);
    event->accept();
}

void NumberField::inputMethodEvent(QInputMethodEvent* event) {
    // What an input method commits is typing too, and passes the same filter.
    const Filtered filtered = filterTyped(event->commitString());
    if (filtered.dropped == 0) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    beepTimes(filtered.dropped);
    QInputMethodEvent kept(event->preeditString(), event->attributes());
    kept.setCommitString(filtered.kept, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&kept);
    event->setAccepted(kept.isAccepted());
}

void NumberField::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        selectAll();
}

void NumberField::focusOutEvent(QFocusEvent* event) {
    // Another window or a popup taking over is not leaving the field: the user
    // comes back to it as it was.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        bringIntoRange();
    QPlainTextEdit::focusOutEvent(event);
}

void NumberField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    placeButtons();
}

void NumberField::setAccessibleFieldName(const QString& name) {
    setAccessibleName(name);
    m_upButton->setAccessibleName(name + QStringLiteral(": увеличить"));
    m_downButton->setAccessibleName(name + QStringLiteral(": уменьшить"));
}

} // namespace ui
