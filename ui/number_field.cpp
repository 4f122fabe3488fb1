#include "ui/number_field.h"

#include "ui/edit_commands.h"
#include "ui/field_keys.h"
#include "ui/field_paste.h"
#include "ui/number_text.h"
#include "ui/text_window.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>

#include <bit>

namespace ui {

namespace {

// The text of an 11-pixel font is 13 pixels high and the box has about 18
// inside its frame: the usual 4-pixel margin would cut the line.
constexpr int kDocumentMargin = 2;

} // namespace

NumberField::NumberField(QWidget* parent)
    : QPlainTextEdit(parent)
    , m_buttons(this) {

    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    setTabChangesFocus(true);
    document()->setDocumentMargin(kDocumentMargin);
    setViewportMargins(0, 0, SpinButtons::Width, 0);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    m_window = new TextWindow(this);
    m_commands = new EditCommands(*m_window, this);
    m_paste = new FieldPaste(
        [this](const QString& text) {
            const TextWindow::Event scope(*m_window, TextHistory::Source::Command);
            QMimeData pasted;
            pasted.setText(text);
            m_commands->paste(&pasted);
        },
        this);
    m_keys = std::make_unique<FieldKeys>(
        *this, *m_commands, [this](QKeyEvent* event) { QPlainTextEdit::keyPressEvent(event); },
        [this](QInputMethodEvent* event) { QPlainTextEdit::inputMethodEvent(event); });

    connect(m_buttons.up(), &QToolButton::pressed, this, &NumberField::takeFocusFromButton);
    connect(m_buttons.down(), &QToolButton::pressed, this, &NumberField::takeFocusFromButton);
    connect(m_buttons.up(), &QToolButton::clicked, this, &NumberField::stepUp);
    connect(m_buttons.down(), &QToolButton::clicked, this, &NumberField::stepDown);

    setText(QString::number(m_minimum));
    connect(this, &QPlainTextEdit::textChanged, this, &NumberField::noteTextChanged);
}

NumberField::~NumberField() = default;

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
    return m_window->text();
}

void NumberField::setText(const QString& text) {
    m_window->setText(text);
}

qsizetype NumberField::cursorPosition() const {
    return m_window->position();
}

qsizetype NumberField::selectionStart() const {
    return std::min(m_window->anchor(), m_window->position());
}

qsizetype NumberField::selectionEnd() const {
    return std::max(m_window->anchor(), m_window->position());
}

void NumberField::select(qsizetype anchor, qsizetype position) {
    m_window->select(anchor, position);
}

void NumberField::replace(qsizetype start, qsizetype stop, const QString& text) {
    m_window->replaceText(start, stop, text);
}

int NumberField::documentPosition(qsizetype position) const {
    return m_window->boxPosition(position);
}

qsizetype NumberField::textPosition(int documentPosition) const {
    return m_window->stretchStart() + documentPosition;
}

void NumberField::selectAll() {
    m_window->selectAll();
}

QSize NumberField::sizeHint() const {
    // Room for about seven digits and the buttons, one line high.
    const QFontMetrics metrics = fontMetrics();
    const int frame = 2 * frameWidth();
    const int margin = 2 * kDocumentMargin;
    return {7 * metrics.horizontalAdvance(u'0') + margin + frame + SpinButtons::Width,
            metrics.height() + margin + frame};
}

QSize NumberField::minimumSizeHint() const {
    const int frame = 2 * frameWidth();
    return {SpinButtons::Width + frame + fontMetrics().horizontalAdvance(u'0'),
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

void NumberField::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        stepBy(key == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }

    const TextWindow::Event scope(*m_window, FieldKeys::historySource(*event));
    m_keys->keyPress(event);
}

void NumberField::inputMethodEvent(QInputMethodEvent* event) {
    const TextWindow::Event scope(*m_window, TextHistory::Source::Typing);
    m_keys->inputMethod(event);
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
    // A paste still waiting for its text would land in a field without the focus.
    m_paste->drop();
    QPlainTextEdit::focusOutEvent(event);
}

void NumberField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    m_buttons.place(contentsRect());
}

void NumberField::setAccessibleFieldName(const QString& name) {
    setAccessibleName(name);
    m_buttons.nameAfter(name);
}

void NumberField::mousePressEvent(QMouseEvent* event) {
    const TextWindow::Event scope(*m_window, TextHistory::Source::Command);
    if (m_commands->tripleClicked(event)) {
        event->accept();
        return;
    }
    const bool plain =
        event->button() == Qt::LeftButton && !event->modifiers().testFlag(Qt::ShiftModifier);
    if (plain)
        m_commands->pressed(*this, event->position().toPoint());
    QPlainTextEdit::mousePressEvent(event);
    if (plain && textCursor().hasSelection()) // the third press of a triple click
        m_commands->extendClickSelection(true);
}

void NumberField::mouseMoveEvent(QMouseEvent* event) {
    const TextWindow::Event scope(*m_window, TextHistory::Source::Command);
    QPlainTextEdit::mouseMoveEvent(event);
}

void NumberField::mouseReleaseEvent(QMouseEvent* event) {
    const TextWindow::Event scope(*m_window, TextHistory::Source::Command);
    QPlainTextEdit::mouseReleaseEvent(event);
}

void NumberField::mouseDoubleClickEvent(QMouseEvent* event) {
    const TextWindow::Event scope(*m_window, TextHistory::Source::Command);
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        m_commands->doubleClicked(event);
}

void NumberField::timerEvent(QTimerEvent* event) {
    // The box scrolls and selects on a timer while the mouse is dragged past it.
    const TextWindow::Event scope(*m_window, TextHistory::Source::Command);
    QPlainTextEdit::timerEvent(event);
}

QMenu* NumberField::createStandardContextMenu() {
    QMenu* menu = QPlainTextEdit::createStandardContextMenu();
    m_commands->takeOverMenu(menu);
    // Whether there is an owner, not what it offers: asking that would wait for it.
    if (auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste")))
        paste->setEnabled(m_paste->mayPaste(QClipboard::Clipboard));
    return menu;
}

void NumberField::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool NumberField::canInsertFromMimeData(const QMimeData* source) const {
    // Asking another program's offer what it holds would wait for that
    // program; the menu asks FieldPaste instead, and drops are refused.
    return source != nullptr;
}

void NumberField::insertFromMimeData(const QMimeData* source) {
    // Every paste comes here: the keys, the menu, the middle button. Qt 6.4's
    // own handling crashes on a clipboard that nobody owns, whose offer is
    // empty; and reading another program's offer here would wait for it.
    if (const auto mode = FieldPaste::selectionOf(source))
        m_paste->start(*mode);
    else
        m_commands->paste(source);
}

QMimeData* NumberField::createMimeDataFromSelection() const {
    return m_commands->selection();
}

} // namespace ui
