#include "spin_edit.h"

#include "beep.h"
#include "spin_text.h"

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

TSpinEdit::TSpinEdit(QWidget* parent)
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

    connect(m_upButton, &QToolButton::pressed, this, &TSpinEdit::takeFocusFromButton);
    connect(m_downButton, &QToolButton::pressed, this, &TSpinEdit::takeFocusFromButton);
    connect(m_upButton, &QToolButton::clicked, this, &TSpinEdit::stepUp);
    connect(m_downButton, &QToolButton::clicked, this, &TSpinEdit::stepDown);

    setText(QString::number(m_minValue));
}

void TSpinEdit::setMinValue(std::int32_t minValue) {
    m_minValue = minValue;
}

void TSpinEdit::setMaxValue(std::int32_t maxValue) {
    m_maxValue = maxValue;
}

std::int32_t TSpinEdit::value() const {
    return parseSpinText(text()).value_or(m_minValue);
}

void TSpinEdit::setValue(std::int32_t value) {
    setText(QString::number(bounded(value)));
}

QString TSpinEdit::text() const {
    // Not toPlainText(): that turns a no-break space into a plain one, which
    // would then pass for a leading space.
    QStringList lines;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += block.text();
    return lines.join(u'\n');
}

void TSpinEdit::setText(const QString& text) {
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

QSize TSpinEdit::sizeHint() const {
    // Room for about seven digits and the buttons, one line high.
    const QFontMetrics metrics = fontMetrics();
    const int frame = 2 * frameWidth();
    const int margin = 2 * kDocumentMargin;
    return {7 * metrics.horizontalAdvance(u'0') + margin + frame + kButtonWidth,
            metrics.height() + margin + frame};
}

QSize TSpinEdit::minimumSizeHint() const {
    const int frame = 2 * frameWidth();
    return {kButtonWidth + frame + fontMetrics().horizontalAdvance(u'0'),
            fontMetrics().height() + frame};
}

void TSpinEdit::stepUp() {
    stepBy(1);
}

void TSpinEdit::stepDown() {
    stepBy(-1);
}

void TSpinEdit::stepBy(std::int32_t delta) {
    // Wrap in 32 bits before the clamp: INT32_MAX + 1 is INT32_MIN, which the
    // clamp then raises to MinValue.
    const auto sum = static_cast<std::uint32_t>(value()) + static_cast<std::uint32_t>(delta);
    setValue(std::bit_cast<std::int32_t>(sum));
}

std::int32_t TSpinEdit::bounded(std::int32_t value) const {
    // Checked one after the other rather than std::clamp, which would be
    // undefined if MaxValue were set below MinValue; MinValue wins then.
    if (value < m_minValue)
        return m_minValue;
    if (value > m_maxValue)
        return m_maxValue;
    return value;
}

void TSpinEdit::bringIntoRange() {
    const auto parsed = parseSpinText(text());
    // Text that is not a number, or a number in range, stays as typed.
    if (parsed && bounded(*parsed) != *parsed)
        setValue(*parsed);
}

void TSpinEdit::takeFocusFromButton() {
    // The button has no focus of its own; pressing it still counts as
    // entering this field, so the field that had the focus checks its range.
    // Qt's focus on click would reach the field through the parent chain for a
    // mouse press, but not for a press made by click() or accessibility.
    setFocus(Qt::MouseFocusReason);
}

void TSpinEdit::placeButtons() {
    const QRect inside = contentsRect();
    const int x = inside.right() - kButtonWidth + 1;
    const int upHeight = inside.height() / 2;
    m_upButton->setGeometry(x, inside.top(), kButtonWidth, upHeight);
    m_downButton->setGeometry(x, inside.top() + upHeight, kButtonWidth, inside.height() - upHeight);
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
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

void TSpinEdit::inputMethodEvent(QInputMethodEvent* event) {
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

void TSpinEdit::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        selectAll();
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
    // Another window or a popup taking over is not leaving the field: the user
    // comes back to it as it was.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        bringIntoRange();
    QPlainTextEdit::focusOutEvent(event);
}

void TSpinEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    placeButtons();
}

} // namespace ui
