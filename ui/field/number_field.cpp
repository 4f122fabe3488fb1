#include "ui/field/number_field.h"

#include "ui/field/box_stand_in.h"
#include "ui/field/edit_commands.h"
#include "ui/field/field_box.h"
#include "ui/field/field_keys.h"
#include "ui/field/field_paste.h"
#include "ui/field/number_text.h"
#include "ui/field/qt_rules.h"
#include "ui/field/text_stretch.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QToolButton>

#include <bit>
#include <optional>
#include <utility>

namespace ui {

NumberField::NumberField(QWidget* parent)
    : QWidget(parent)
    , m_late(*this, [this] { makeBox(); })
    , m_buttons(this) {
    // As a spin box: the field holds the focus and passes the box its keys.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_MacShowFocusRect);
    setBackgroundRole(QPalette::Base);
    setAcceptDrops(false);
    m_paste = new FieldPaste(
        m_text,
        [this](qsizetype start, qsizetype stop, qsizetype length, const FieldText::Counts& counts) {
            const TextStretch::EditScope scope(*m_stretch, FieldText::Edit::Command);
            m_stretch->landPaste(start, stop, length, counts);
        },
        [this](QEvent* held) { QCoreApplication::sendEvent(this, held); }, this);

    connect(m_buttons.up(), &QToolButton::pressed, this, &NumberField::takeFocusFromButton);
    connect(m_buttons.down(), &QToolButton::pressed, this, &NumberField::takeFocusFromButton);
    connect(m_buttons.up(), &QToolButton::clicked, this, &NumberField::stepUp);
    connect(m_buttons.down(), &QToolButton::clicked, this, &NumberField::stepDown);

    // The first text, which the box takes once made. Its stand-in is drawn
    // only as a line running left to right.
    m_text.setText(QString::number(m_minimum));
    if (layoutDirection() != Qt::LeftToRight)
        m_late.make();
}

void NumberField::makeBox() {
    const QString first = m_text.toString();
    m_box = new FieldBox(this, SpinButtons::Width);
    m_buttons.up()->raise(); // over the box
    m_buttons.down()->raise();
    m_stretch = new TextStretch(m_box, m_text);
    m_commands = new EditCommands(*m_stretch, this);
    m_box->setCommands(m_stretch, m_commands, m_paste);
    FieldBox* box = m_box;
    m_keys = std::make_unique<FieldKeys>(
        *m_box, *m_commands, [box](QKeyEvent* event) { box->handle(event); },
        [box](QInputMethodEvent* event) { box->handle(event); });
    connect(m_box, &FieldBox::menuRequested, this, &NumberField::showContextMenu);
    m_stretch->setText(first);
    connect(m_box, &QPlainTextEdit::textChanged, this, &NumberField::noteTextChanged);
    connect(m_box, &QPlainTextEdit::textChanged, this, &NumberField::textChanged);
    showSelection(false);
    m_box->setGeometry(boxRect());
    if (isVisible()) // else it shows with the field
        m_box->show();
}

FieldBox& NumberField::box() const {
    // Made on first need, a question about the box's view too.
    m_late.make();
    return *m_box;
}

TextStretch& NumberField::stretch() const {
    box();
    return *m_stretch;
}

NumberField::~NumberField() {
    // A paste under way is given up, with what it held, before the text goes
    // (unknown to the field first: its removal as a child is an event here).
    delete std::exchange(m_paste, nullptr);
    if (m_box == nullptr)
        return;
    // The box goes first, while the text it shows is still there.
    m_box->setCommands(nullptr, nullptr, nullptr);
    m_stretch = nullptr; // goes with the box
    delete m_box;
}

void NumberField::settlePaste() const {
    if (m_paste != nullptr)
        m_paste->settle();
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
    settlePaste(); // read with the paste under way in
    return m_text.number().value_or(m_minimum);
}

void NumberField::setValue(std::int32_t value) {
    setText(QString::number(boundedTo(value, m_minimum, m_maximum)));
}

QString NumberField::text() const {
    return m_text.toString();
}

void NumberField::setText(const QString& text) {
    settlePaste();
    stretch().setText(text);
}

qsizetype NumberField::textLength() const {
    return m_text.size();
}

QString NumberField::textAt(qsizetype position, qsizetype length) const {
    return m_text.mid(position, length);
}

qsizetype NumberField::cursorPosition() const {
    return m_text.cursor();
}

qsizetype NumberField::selectionStart() const {
    return m_text.selectionStart();
}

qsizetype NumberField::selectionEnd() const {
    return m_text.selectionEnd();
}

QString NumberField::selectedText() const {
    return m_text.selectedText();
}

void NumberField::select(qsizetype anchor, qsizetype position) {
    settlePaste();
    stretch().select(anchor, position);
}

void NumberField::replace(qsizetype start, qsizetype stop, const QString& text) {
    settlePaste();
    stretch().replaceFromOutside(std::min(start, stop), std::max(start, stop), text);
}

void NumberField::selectAll() {
    settlePaste();
    stretch().selectAll();
}

QWidget* NumberField::textArea() const {
    return box().viewport();
}

QRect NumberField::cursorRect() const {
    const FieldBox& shown = box();
    return shown.cursorRect().translated(shown.viewport()->mapTo(this, QPoint()));
}

QRect NumberField::characterRect(qsizetype position) const {
    const QRect rect = stretch().characterRect(position);
    return rect.isNull() ? rect : rect.translated(m_box->viewport()->mapTo(this, QPoint()));
}

qsizetype NumberField::positionAt(const QPoint& point) const {
    return stretch().positionAt(box().viewport()->mapFrom(this, point));
}

void NumberField::ensureCursorVisible() {
    box().ensureCursorVisible();
}

qsizetype NumberField::shownStart() const {
    return stretch().stretchStart();
}

qsizetype NumberField::shownLength() const {
    return stretch().stretchLength();
}

int NumberField::frameWidth() const {
    QStyleOptionFrame option;
    option.initFrom(this);
    return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
}

QSize NumberField::sizeHint() const {
    // Room for about seven digits and the buttons, one line high.
    const QFontMetrics metrics = fontMetrics();
    const int frame = 2 * frameWidth();
    const int margin = 2 * FieldBox::DocumentMargin;
    return {7 * metrics.horizontalAdvance(u'0') + margin + frame + SpinButtons::Width,
            metrics.height() + margin + frame};
}

QSize NumberField::minimumSizeHint() const {
    const int frame = 2 * frameWidth();
    return {SpinButtons::Width + frame + fontMetrics().horizontalAdvance(u'0'),
            fontMetrics().height() + frame};
}

QVariant NumberField::inputMethodQuery(Qt::InputMethodQuery query) const {
    return box().inputMethodQuery(query);
}

void NumberField::stepUp() {
    stepBy(1);
}

void NumberField::stepDown() {
    stepBy(-1);
}

void NumberField::stepBy(std::int32_t delta) {
    settlePaste();
    // Wrap in 32 bits before the clamp: INT32_MAX + 1 is INT32_MIN, which the
    // clamp then raises to the minimum.
    const auto sum = static_cast<std::uint32_t>(value()) + static_cast<std::uint32_t>(delta);
    setValue(std::bit_cast<std::int32_t>(sum));
}

void NumberField::bringIntoRange() {
    settlePaste(); // leaving the field: a paste under way goes in while it has the focus
    const auto parsed = m_text.number();
    // Text that is not a number, or a number in range, stays as typed.
    if (parsed && boundedTo(*parsed, m_minimum, m_maximum) != *parsed)
        setValue(*parsed);
}

void NumberField::takeFocusFromButton() {
    // The button has no focus of its own; pressing it still counts as
    // entering this field, so the field that had the focus checks its range.
    // Qt's focus on click would reach the field through the parent chain for a
    // mouse press, but not for a press made by click() or accessibility.
    setFocus(Qt::MouseFocusReason);
}

bool NumberField::event(QEvent* event) {
    if (m_late.arrived(event)) // made the box for it and gave it to the box
        return true;
    // Every event that reaches the field itself: what the box does during it
    // is made on the whole text, and the stretch follows the cursor.
    if (m_stretch == nullptr) // still being made, or needing no box
        return QWidget::event(event);
    // Keys and the input method's text wait for a paste under way.
    if (m_paste != nullptr && m_paste->hold(event))
        return true;
    const TextStretch::EditScope scope(*m_stretch, FieldBox::editOf(event));
    if (event->type() == QEvent::ShortcutOverride)
        return m_box->handle(event); // the box's own keys go before the window's shortcuts
    return QWidget::event(event);
}

void NumberField::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        stepBy(key == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    m_keys->keyPress(event);
}

void NumberField::inputMethodEvent(QInputMethodEvent* event) {
    m_keys->inputMethod(event);
}

void NumberField::focusInEvent(QFocusEvent* event) {
    m_box->handle(event);
    showSelection(true);
    update(); // the frame shows the focus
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
    m_box->handle(event);
    // As Qt's line edit: the selection is not shown while the focus is
    // elsewhere, and comes back with it.
    if (reason != Qt::PopupFocusReason)
        showSelection(false);
    update();
}

void NumberField::showSelection(bool shown) {
    QPalette palette = this->palette();
    if (!shown) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Highlight, palette.color(group, QPalette::Base));
            palette.setColor(group, QPalette::HighlightedText,
                             palette.color(group, QPalette::Text));
        }
    }
    m_box->setPalette(palette);
}

void NumberField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_box != nullptr)
        showSelection(hasFocus());
}

QRect NumberField::boxRect() const {
    const int frame = frameWidth();
    return rect().adjusted(frame, frame, -frame, -frame);
}

void NumberField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QRect inside = boxRect();
    if (m_box != nullptr)
        m_box->setGeometry(inside);
    m_buttons.place(inside);
}

void NumberField::paintEvent(QPaintEvent* /*event*/) {
    // The frame of a line edit, which the style draws with the focus.
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = frameWidth();
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    if (!m_late.made()) {
        // The box's view: the box less the buttons at its right.
        QRect view = boxRect();
        view.setWidth(std::max(0, view.width() - SpinButtons::Width));
        BoxStandIn::paint(painter, *this, view, m_text.toString());
        m_late.painted();
    }
}

void NumberField::setAccessibleFieldName(const QString& name) {
    setAccessibleName(name);
    m_buttons.nameAfter(name);
}

QMenu* NumberField::createStandardContextMenu() {
    QMenu* menu = box().createStandardContextMenu();
    m_commands->takeOverMenu(menu);
    // Whether there is an owner, not what it offers: asking that would wait for it.
    if (auto* paste = menu->findChild<QAction*>(QLatin1String(qtrules::kPasteAction)))
        paste->setEnabled(m_paste->mayPaste(QClipboard::Clipboard));
    return menu;
}

void NumberField::showContextMenu(const QPoint& globalPos) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

} // namespace ui
