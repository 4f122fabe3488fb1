// A long random session against the real, shown window: tens of thousands of
// events of every kind a user can produce (typed characters of every class,
// control keys, Enter and Ctrl+Enter, pastes of up to a megabyte, the arrow
// keys, presses and holds of the spin buttons, Tab and Shift+Tab, clicks into
// the fields, clicks and double clicks on the draw button, context menus,
// resizes, minimising, drags from one field onto another, middle-button
// pastes of the primary selection, pastes from another program over X).
// Error boxes and menus are closed as soon as they open.
//
// Every event is checked against what the field's rules say it must do, given
// the texts and the selection just before it: what typing lets through and
// what it beeps at, stepping, bringing into range on leaving, Tab selecting
// the whole text, pastes arriving unchanged, and a press computing the
// figures the engine gives for the values shown (or reporting its error in a
// modal box). After every event, every field but the one with the window's
// focus holds a number in 1..10000 or no number at all: a press relies on
// that. Afterwards the window must still draw the right charts.
//
// The session is reproducible: FIVECHARTS_SESSION_SEED picks the seed (it is
// printed) and FIVECHARTS_SESSION_EVENTS the number of events. The slowest
// event is reported; only a generous bound is asserted on it.

#include "charts/draw_charts.h"
#include "charts/null_surface.h"
#include "tests/support/foreign_owner.h"
#include "tests/ui/box_closer.h"
#include "tests/ui/random_texts.h"
#include "ui/beep.h"
#include "ui/field_paste.h"
#include "ui/flat_button.h"
#include "ui/main_window.h"
#include "ui/number_field.h"
#include "ui/number_text.h"

// Mouse events go through the window system layer, as real ones do: to
// whatever widget is at that point of the window, with double clicks
// synthesised from the timing, and blocked while a modal box is open.
#define QTEST_QPA_MOUSE_HANDLING

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QElapsedTimer>
#include <QLocale>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <array>
#include <optional>
#include <random>

#if defined(__SANITIZE_ADDRESS__)
#define FIVECHARTS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FIVECHARTS_SANITIZED 1
#endif
#endif

using ui::MainWindow;
using ui::NumberField;

namespace {

// The sanitizers slow the window down several times over; the session is
// made shorter there so the suite stays quick. The bound on the slowest event
// is only a sanity check: pasting the megabyte into a field takes Qt a couple
// of seconds of text layout.
#ifdef FIVECHARTS_SANITIZED
constexpr int DefaultEvents = 10000;
constexpr qint64 SlowestEventBoundMs = 20000;
#else
constexpr int DefaultEvents = 30000;
constexpr qint64 SlowestEventBoundMs = 10000;
#endif
constexpr quint64 DefaultSeed = 20240229;
// The megabyte paste comes early, so that most of the session works on a
// window whose field held it.
constexpr int FullPasteAt = 1000;

enum class Kind {
    Type,
    Retype,
    ControlKey,
    Enter,
    Paste,
    Arrow,
    SpinClick,
    SpinHold,
    Tab,
    FieldClick,
    ContextMenu,
    DrawClick,
    DrawDoubleClick,
    Resize,
    Minimise,
    Scroll,
    Drag,
    MiddlePaste,
    ForeignPaste,
};

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Type:
        return "typed character";
    case Kind::Retype:
        return "select all and type a number";
    case Kind::ControlKey:
        return "control key";
    case Kind::Enter:
        return "Enter";
    case Kind::Paste:
        return "paste";
    case Kind::Arrow:
        return "Up/Down";
    case Kind::SpinClick:
        return "spin button click";
    case Kind::SpinHold:
        return "spin button hold";
    case Kind::Tab:
        return "Tab/Shift+Tab";
    case Kind::FieldClick:
        return "click into a field";
    case Kind::ContextMenu:
        return "context menu";
    case Kind::DrawClick:
        return "draw button click";
    case Kind::DrawDoubleClick:
        return "draw button double click";
    case Kind::Resize:
        return "resize";
    case Kind::Minimise:
        return "minimise and restore";
    case Kind::Scroll:
        return "scroll";
    case Kind::Drag:
        return "drag";
    case Kind::MiddlePaste:
        return "middle-button paste";
    case Kind::ForeignPaste:
        return "paste from another program";
    }
    return "?";
}

struct Weighted {
    Kind kind;
    int weight;
};

// Per thousand events.
constexpr Weighted Mix[] = {
    {Kind::Type, 380},           {Kind::Retype, 40},     {Kind::ControlKey, 110},
    {Kind::Enter, 40},           {Kind::Paste, 35},      {Kind::Arrow, 80},
    {Kind::SpinClick, 60},       {Kind::SpinHold, 1},    {Kind::Tab, 80},
    {Kind::FieldClick, 50},      {Kind::ContextMenu, 4}, {Kind::DrawClick, 90},
    {Kind::DrawDoubleClick, 15}, {Kind::Resize, 12},     {Kind::Minimise, 3},
    {Kind::Scroll, 10},          {Kind::Drag, 15},       {Kind::MiddlePaste, 15},
    {Kind::ForeignPaste, 2},
};

// The field's text with the selection replaced, as typing and pasting do.
QString replaced(const QString& text, qsizetype start, qsizetype end, const QString& with) {
    return text.left(start) + with + text.mid(end);
}

// Texts a paste may hold without the edit box turning characters into line
// breaks or dropping them: no controls, separators, surrogate halves or the
// text document's own markers.
bool pastesVerbatim(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029 || u == 0xFDD0 ||
            u == 0xFDD1 || u == 0xFFFC) {
            return false;
        }
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate()) {
            return false;
        }
    }
    return true;
}

class Session {
public:
    Session(MainWindow& window, quint64 seed)
        : m_window(window)
        , m_random(seed)
        , m_fields(window.fields()) {
        ui::setBeepHandler([this] { ++m_beeps; });
        QObject::connect(window.drawButton(), &ui::FlatButton::clicked, &window,
                         [this] { ++m_presses; });
    }
    ~Session() { ui::setBeepHandler({}); }

    // Runs one event and checks it; false (with the reason in failure()) when
    // the window broke a rule.
    bool step(int index, Kind kind);

    const QString& failure() const { return m_failure; }
    qint64 slowestNs = 0;
    QString slowestEvent;
    qint64 slowestOtherNs = 0; // leaving out the megabyte paste
    QString slowestOtherEvent;
    int pressesSeen = 0;
    int errorsSeen = 0;
    qsizetype longestText = 0;
    Closer closer;

private:
    struct Before {
        std::array<QString, 5> texts;
        int focused = -1; // index of the focused field, -1 for none
        qsizetype selectionStart = 0;
        qsizetype selectionEnd = 0;
        // Every field's selection: a field keeps it while another has the focus.
        std::array<std::pair<qsizetype, qsizetype>, 5> selections;
        charts::ChartFigures figures;
    };

    Before snapshot() const;
    int focusedField() const;
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }

    bool drag();
    bool pasteAtClick(const Before& before, std::array<QString, 5>& expected,
                      const QString& primary);
    bool onlyFocusedOutOfRange();
    void waitForPastes() const;

    QWidget* keyTarget() const;
    bool inView(QWidget* widget, QPoint at) const;
    void sendKey(Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers = {});

    std::int32_t bounded(std::int32_t value) const {
        return value < 1 ? 1 : (value > 10000 ? 10000 : value);
    }
    static std::int32_t valueOf(const QString& text) { return ui::parseNumber(text).value_or(1); }
    QString stepped(const QString& text, std::int32_t delta) const {
        const auto sum =
            static_cast<std::uint32_t>(valueOf(text)) + static_cast<std::uint32_t>(delta);
        return QString::number(bounded(static_cast<std::int32_t>(sum)));
    }
    // What leaving a field makes of its text.
    QString left(const QString& text) const {
        const auto parsed = ui::parseNumber(text);
        return parsed && bounded(*parsed) != *parsed ? QString::number(bounded(*parsed)) : text;
    }

    bool fail(const QString& why) {
        m_failure = why;
        if (!m_action.isEmpty()) {
            m_failure += QStringLiteral(" [%1]").arg(m_action);
        }
        QStringList texts;
        for (const QString& text : m_textsBefore) {
            texts += u'"' + text.left(40) + u'"';
        }
        m_failure += QStringLiteral("; the fields held ") + texts.join(QStringLiteral(", "));
        return false;
    }
    bool expectTexts(const std::array<QString, 5>& expected, const char* after);

    MainWindow& m_window;
    std::mt19937_64 m_random;
    RandomTexts m_texts{m_random};
    std::array<NumberField*, 5> m_fields;
    int m_beeps = 0;
    int m_presses = 0;
    QString m_failure;
    QString m_action; // what the event was, for the failure message
    std::array<QString, 5> m_textsBefore;
    std::optional<ForeignOwner> m_foreignOwner;
    bool m_dragStarted = false;
    const bool m_trace = qEnvironmentVariableIsSet("FIVECHARTS_SESSION_TRACE");
    const QString m_separator = QLocale().decimalPoint();
};

Session::Before Session::snapshot() const {
    Before before;
    for (std::size_t i = 0; i < 5; ++i) {
        before.texts[i] = m_fields[i]->text();
        before.selections[i] = {m_fields[i]->selectionStart(), m_fields[i]->selectionEnd()};
    }
    before.focused = focusedField();
    if (before.focused >= 0) {
        const NumberField* field = m_fields[static_cast<std::size_t>(before.focused)];
        before.selectionStart = field->selectionStart();
        before.selectionEnd = field->selectionEnd();
    }
    before.figures = m_window.figures();
    return before;
}

int Session::focusedField() const {
    QWidget* focus = QApplication::focusWidget();
    for (std::size_t i = 0; i < 5; ++i) {
        if (focus == m_fields[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QWidget* Session::keyTarget() const {
    // Keys go where the keyboard focus is, as they would from the keyboard.
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus : &m_window;
}

// Whether a click at `at` reaches the widget: a user cannot click what is
// scrolled out of the client area or lies beyond the window's edge.
bool Session::inView(QWidget* widget, QPoint at) const {
    // The window system's idea of the window's size is what the click is
    // measured against; it follows a resize a moment later.
    // A point on the last column or row may be taken for one outside.
    const QRect window =
        QRect(QPoint(0, 0), m_window.windowHandle()->size().boundedTo(m_window.size()))
            .adjusted(0, 0, -1, -1);
    return widget->isVisible() && widget->visibleRegion().contains(at) &&
           window.contains(widget->mapTo(&m_window, at));
}

void Session::sendKey(Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers) {
    QTest::sendKeyEvent(QTest::Click, keyTarget(), key, text, modifiers);
}

bool Session::expectTexts(const std::array<QString, 5>& expected, const char* after) {
    for (std::size_t i = 0; i < 5; ++i) {
        const QString actual = m_fields[i]->text();
        if (actual != expected[i]) {
            return fail(QStringLiteral("after %1, field %2 holds \"%3\" instead of \"%4\"")
                            .arg(QLatin1String(after))
                            .arg(i + 1)
                            .arg(actual.left(80), expected[i].left(80)));
        }
    }
    return true;
}

bool Session::step(int index, Kind kind) {
    if (!m_window.isActiveWindow()) {
        m_window.activateWindow();
        if (!QTest::qWaitForWindowActive(&m_window)) {
            return fail(QStringLiteral("the window cannot be activated again"));
        }
    }
    const Before before = snapshot();
    m_action.clear();
    m_textsBefore = before.texts;
    const int beepsBefore = m_beeps;
    const int pressesBefore = m_presses;
    const qsizetype boxesBefore = closer.boxTexts.size();
    std::array<QString, 5> expected = before.texts;
    std::optional<int> expectedBeeps = 0; // nullopt: not predicted
    // When the texts are not predicted: keys change at most the focused field.
    bool predicted = true;
    bool keysOnly = true;
    qint64 deliberateWaitMs = 0;
    const std::size_t focused = static_cast<std::size_t>(std::max(before.focused, 0));
    const bool hasField = before.focused >= 0;
    const auto typedOver = [&](const QString& with) {
        if (hasField) {
            expected[focused] =
                replaced(before.texts[focused], before.selectionStart, before.selectionEnd, with);
        }
    };

    keysOnly = kind == Kind::Type || kind == Kind::Retype || kind == Kind::ControlKey ||
               kind == Kind::Enter || kind == Kind::Paste || kind == Kind::Arrow;

    QElapsedTimer timer;
    timer.start();
    switch (kind) {
    case Kind::Type: {
        const char32_t c = m_texts.character(true);
        const QString text = QString::fromUcs4(&c, 1);
        const bool accepted =
            (c >= U'0' && c <= U'9') || c == U'+' || c == U'-' || text == m_separator;
        Qt::KeyboardModifiers modifiers;
        if (chance(0.3)) {
            modifiers |= Qt::ShiftModifier;
        }
        if (c >= U'0' && c <= U'9' && chance(0.2)) {
            modifiers |= Qt::KeypadModifier;
        }
        const char32_t upper = QChar::toUpper(c);
        const Qt::Key key = upper < 0x10000 ? static_cast<Qt::Key>(upper) : Qt::Key_unknown;
        m_action = QStringLiteral("U+%1 into field %2")
                       .arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'))
                       .arg(before.focused + 1);
        sendKey(key, text, modifiers);
        if (accepted) {
            typedOver(text);
        }
        expectedBeeps = hasField && !accepted ? 1 : 0;
        break;
    }
    case Kind::Retype: {
        // Ctrl+A and a number typed over the field. Often the number makes
        // the five values sum to zero (the field keeps it while it has the
        // focus), so that the press fails and reports it.
        QString number;
        if (hasField && chance(0.4)) {
            std::int64_t others = 0;
            for (std::size_t i = 0; i < 5; ++i) {
                if (i != focused) {
                    others += valueOf(before.texts[i]);
                }
            }
            number = QString::number(-others);
        } else {
            static const char* const numbers[] = {"0",     "1",     "-1",           "5",
                                                  "10000", "10001", "2147483647",   "-2147483648",
                                                  "-4",    "+7",    "0000000000042"};
            number = QString::fromLatin1(numbers[pick(std::size(numbers))]);
        }
        m_action = QStringLiteral("\"%1\" into field %2").arg(number).arg(before.focused + 1);
        QTest::sendKeyEvent(QTest::Click, keyTarget(), Qt::Key_A, QStringLiteral("\x01"),
                            Qt::ControlModifier);
        for (const QChar c : number) {
            QTest::sendKeyEvent(QTest::Click, keyTarget(), static_cast<Qt::Key>(c.unicode()),
                                QString(c), Qt::NoModifier);
        }
        if (hasField) {
            expected[focused] = number;
        }
        break;
    }
    case Kind::ControlKey: {
        // Editing and command keys: the edit box's own business, so only
        // the focused field may change, and nothing beeps.
        struct Control {
            Qt::Key key;
            const char* text;
            Qt::KeyboardModifiers modifiers;
        };
        static const Control controls[] = {
            {Qt::Key_Backspace, "\b", {}},
            {Qt::Key_Delete, "\x7f", {}},
            {Qt::Key_Escape, "\x1b", {}},
            {Qt::Key_Left, "", {}},
            {Qt::Key_Right, "", {}},
            {Qt::Key_Home, "", {}},
            {Qt::Key_End, "", Qt::ShiftModifier},
            {Qt::Key_Left, "", Qt::ShiftModifier},
            {Qt::Key_A, "\x01", Qt::ControlModifier},
            {Qt::Key_C, "\x03", Qt::ControlModifier},
            {Qt::Key_X, "\x18", Qt::ControlModifier},
            {Qt::Key_Z, "\x1a", Qt::ControlModifier},
            {Qt::Key_Y, "\x19", Qt::ControlModifier},
            {Qt::Key_Z, "\x1a", Qt::ControlModifier | Qt::ShiftModifier},
            {Qt::Key_K, "\x0b", Qt::ControlModifier},
            {Qt::Key_Backspace, "", Qt::ControlModifier},
            {Qt::Key_Delete, "", Qt::ControlModifier},
            {Qt::Key_Insert, "", {}},
        };
        if (chance(0.1)) {
            // A bare control character from a key the window does not know;
            // a line break typed that way is refused like Enter.
            const auto c = static_cast<char16_t>(1 + pick(31));
            m_action = QStringLiteral("control character %1").arg(int{c});
            sendKey(Qt::Key_unknown, QString(QChar(c)));
            expectedBeeps = hasField && (c == u'\r' || c == u'\n') ? 1 : 0;
        } else {
            const Control& control = controls[pick(std::size(controls))];
            m_action = QKeySequence(control.key | control.modifiers).toString();
            sendKey(control.key, QString::fromLatin1(control.text), control.modifiers);
        }
        predicted = false;
        break;
    }
    case Kind::Enter: {
        if (chance(0.2)) {
            // Ctrl+M and Ctrl+J carry Enter's characters on X11.
            const bool m = chance(0.5);
            m_action = m ? QStringLiteral("Ctrl+M") : QStringLiteral("Ctrl+J");
            sendKey(m ? Qt::Key_M : Qt::Key_J, m ? QStringLiteral("\r") : QStringLiteral("\n"),
                    Qt::ControlModifier);
            expectedBeeps = hasField ? 1 : 0;
            break;
        }
        const Qt::Key key = chance(0.5) ? Qt::Key_Return : Qt::Key_Enter;
        const int which = pick(4);
        Qt::KeyboardModifiers modifiers =
            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        if (which == 0 || which == 1) {
            modifiers |= Qt::ControlModifier;
            typedOver(QStringLiteral("\n"));
        } else if (which == 2) {
            modifiers |= Qt::ShiftModifier;
        }
        sendKey(key, QStringLiteral("\r"), modifiers);
        expectedBeeps = hasField && !modifiers.testFlag(Qt::ControlModifier) ? 1 : 0;
        break;
    }
    case Kind::Paste: {
        const QString text = m_texts.paste(index == FullPasteAt);
        QApplication::clipboard()->setText(text);
        sendKey(Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
        if (pastesVerbatim(text)) {
            typedOver(text);
        } else {
            predicted = false;
        }
        break;
    }
    case Kind::Arrow: {
        const bool up = chance(0.5);
        sendKey(up ? Qt::Key_Up : Qt::Key_Down, {});
        if (hasField) {
            expected[focused] = stepped(before.texts[focused], up ? 1 : -1);
        }
        break;
    }
    case Kind::SpinClick:
    case Kind::SpinHold: {
        const std::size_t target = static_cast<std::size_t>(pick(5));
        const bool up = chance(0.5);
        auto* button = m_fields[target]->findChild<QToolButton*>(up ? QStringLiteral("upButton")
                                                                    : QStringLiteral("downButton"));
        const QPoint centre = button->rect().center();
        if (!inView(button, centre)) {
            m_action = QStringLiteral("out of view");
            break;
        }
        m_action = QStringLiteral("%1 button of field %2, focus in field %3")
                       .arg(up ? QLatin1String("up") : QLatin1String("down"))
                       .arg(target + 1)
                       .arg(before.focused + 1);
        if (kind == Kind::SpinClick) {
            QTest::mouseClick(button, Qt::LeftButton, {}, centre);
        } else {
            deliberateWaitMs = 200 + pick(500);
            QTest::mousePress(button, Qt::LeftButton, {}, centre);
            QTest::qWait(static_cast<int>(deliberateWaitMs));
            QTest::mouseRelease(button, Qt::LeftButton, {}, centre);
        }
        // Pressing the button enters its field: the field left is brought
        // into range first.
        if (hasField && focused != target) {
            expected[focused] = left(before.texts[focused]);
        }
        if (kind == Kind::SpinClick) {
            expected[target] = stepped(expected[target], up ? 1 : -1);
        } else {
            // Held, it repeats a number of times that depends on the clock.
            QString value = expected[target];
            const QString actual = m_fields[target]->text();
            bool found = false;
            for (int repeats = 0; repeats < 20 && !found; ++repeats) {
                value = stepped(value, up ? 1 : -1);
                found = actual == value;
            }
            if (!found) {
                return fail(
                    QStringLiteral("holding a spin button of field %1 made \"%2\" of \"%3\"")
                        .arg(target + 1)
                        .arg(actual.left(80), expected[target].left(80)));
            }
            expected[target] = actual;
        }
        break;
    }
    case Kind::Tab: {
        const bool back = chance(0.5);
        sendKey(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? QString() : QStringLiteral("\t"),
                back ? Qt::ShiftModifier : Qt::NoModifier);
        const int now = focusedField();
        if (hasField && now != before.focused) {
            expected[focused] = left(before.texts[focused]);
        }
        if (now >= 0 && now != before.focused) {
            // Entered by Tab, the whole text is selected.
            NumberField* field = m_fields[static_cast<std::size_t>(now)];
            if (field->selectionStart() != 0 || field->selectionEnd() != field->text().size()) {
                return fail(
                    QStringLiteral("Tab into field %1 did not select its whole text").arg(now + 1));
            }
        }
        break;
    }
    case Kind::FieldClick: {
        const std::size_t target = static_cast<std::size_t>(pick(5));
        QWidget* area = m_fields[target]->viewport();
        const QPoint at(pick(std::max(area->width(), 1)), pick(std::max(area->height(), 1)));
        if (!inView(area, at)) {
            m_action = QStringLiteral("out of view");
            break;
        }
        m_action = QStringLiteral("field %1 at %2,%3, focus in field %4")
                       .arg(target + 1)
                       .arg(at.x())
                       .arg(at.y())
                       .arg(before.focused + 1);
        if (chance(0.2)) {
            QTest::mouseDClick(area, Qt::LeftButton, {}, at);
        } else {
            QTest::mouseClick(area, Qt::LeftButton,
                              chance(0.2) ? Qt::ShiftModifier : Qt::NoModifier, at);
        }
        if (hasField && focused != target) {
            expected[focused] = left(before.texts[focused]);
        }
        break;
    }
    case Kind::ContextMenu: {
        // The menu takes the focus as a popup, which is not leaving the field;
        // Escape closes it again. (Left open, it would swallow the next click,
        // or take it for one of its items.)
        const std::size_t target = static_cast<std::size_t>(pick(5));
        QWidget* area = m_fields[target]->viewport();
        if (!inView(area, area->rect().center())) {
            m_action = QStringLiteral("out of view");
            break;
        }
        QTest::mouseClick(area, Qt::RightButton, {}, area->rect().center());
        // (Unless the closer's timer came first.)
        if (QWidget* menu = QApplication::activePopupWidget()) {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
        if (hasField && focused != target) {
            expected[focused] = left(before.texts[focused]);
        }
        break;
    }
    case Kind::DrawClick:
    case Kind::DrawDoubleClick: {
        const QPoint at(pick(m_window.drawButton()->width()),
                        pick(m_window.drawButton()->height()));
        if (!inView(m_window.drawButton(), at)) {
            m_action = QStringLiteral("out of view");
        } else if (kind == Kind::DrawClick) {
            QTest::mouseClick(m_window.drawButton(), Qt::LeftButton, {}, at);
        } else {
            QTest::mouseDClick(m_window.drawButton(), Qt::LeftButton, {}, at);
        }
        break;
    }
    case Kind::Scroll:
        // As dragging the scroll bars does, when the window is too small.
        for (QScrollBar* bar : {m_window.horizontalScrollBar(), m_window.verticalScrollBar()}) {
            bar->setValue(bar->minimum() + pick(bar->maximum() - bar->minimum() + 1));
        }
        break;
    case Kind::Resize:
        m_window.resize(150 + pick(750), 100 + pick(600));
        break;
    case Kind::Drag:
        if (drag() && hasField && focusedField() != before.focused) {
            expected[focused] = left(before.texts[focused]);
        }
        if (m_dragStarted) {
            return fail(QStringLiteral("a field started a drag"));
        }
        break;
    case Kind::MiddlePaste: {
        // The primary selection: what a field last selected, a text of
        // this program's own, or nothing at all.
        QClipboard* clipboard = QApplication::clipboard();
        if (chance(0.3)) {
            clipboard->setText(m_texts.paste(false), QClipboard::Selection);
        } else if (chance(0.3)) {
            clipboard->clear(QClipboard::Selection);
        }
        if (!pasteAtClick(before, expected, clipboard->text(QClipboard::Selection))) {
            return false;
        }
        break;
    }
    case Kind::ForeignPaste: {
        // Another program owns the clipboard or the primary selection, and
        // now and then goes away before the paste: then there is nothing
        // to paste.
        const bool primary = chance(0.3);
        const QString text = m_texts.paste(false);
        m_foreignOwner.reset();
        m_foreignOwner.emplace(primary ? QClipboard::Selection : QClipboard::Clipboard, text);
        deliberateWaitMs += m_foreignOwner->startMs();
        if (!m_foreignOwner->owns()) {
            return fail(QStringLiteral("xclip did not take the selection"));
        }
        const bool gone = chance(0.3);
        if (gone) {
            m_foreignOwner.reset();
        }
        m_action = QStringLiteral("%1 characters, %2%3")
                       .arg(text.size())
                       .arg(primary ? "primary" : "clipboard", gone ? ", owner gone" : "");
        if (primary) {
            if (!pasteAtClick(before, expected, gone ? QString() : text)) {
                return false;
            }
            break;
        }
        sendKey(Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
        // Qt's X clipboard drops a leading byte-order mark.
        if (!gone && (!pastesVerbatim(text) || text.startsWith(QChar(0xFEFF)))) {
            predicted = false;
        } else if (!gone) {
            typedOver(text);
        }
        break;
    }
    case Kind::Minimise:
        m_window.showMinimized();
        QCoreApplication::processEvents();
        m_window.showNormal();
        break;
    }
    QCoreApplication::processEvents();
    waitForPastes();
    const qint64 elapsedNs = timer.nsecsElapsed() - deliberateWaitMs * 1000000;
    if (m_trace) {
        qInfo("%d %s [%s]", index, kindName(kind), qPrintable(m_action));
    }
    const QString event =
        QStringLiteral("event %1 (%2)").arg(index).arg(QLatin1String(kindName(kind)));
    if (elapsedNs > slowestNs) {
        slowestNs = elapsedNs;
        slowestEvent = event;
    }
    if (index != FullPasteAt && elapsedNs > slowestOtherNs) {
        slowestOtherNs = elapsedNs;
        slowestOtherEvent = event;
    }

    // A box during the event: the press failed. It must have been modal and
    // shown one of the engine's messages.
    if (closer.modelessBoxes > 0) {
        return fail(QStringLiteral("an error box was not modal"));
    }
    const qsizetype boxes = closer.boxTexts.size() - boxesBefore;

    // Presses: the figures follow the values the fields showed; a failure is
    // reported with its message and leaves the figures as far as it got.
    const int presses = m_presses - pressesBefore;
    if (presses > 0) {
        charts::ChartFigures figures = before.figures;
        std::array<std::int32_t, 5> values{};
        for (std::size_t i = 0; i < 5; ++i) {
            values[i] = valueOf(before.texts[i]);
        }
        qsizetype errors = 0;
        for (int press = 0; press < presses; ++press) {
            try {
                charts::computeFigures(figures, values);
                charts::NullSurface surface;
                charts::drawCharts(figures, surface);
            } catch (const charts::ArithmeticError& error) {
                if (boxesBefore + errors >= closer.boxTexts.size()) {
                    return fail(QStringLiteral("a failed press showed no box"));
                }
                const QString shown = closer.boxTexts[boxesBefore + errors];
                if (shown != QString::fromLatin1(error.what()) + u'.') {
                    return fail(QStringLiteral("the box said \"%1\" for \"%2\"")
                                    .arg(shown, QString::fromLatin1(error.what())));
                }
                ++errors;
            }
        }
        if (errors != boxes) {
            return fail(QStringLiteral("%1 boxes for %2 failed presses").arg(boxes).arg(errors));
        }
        if (!(m_window.figures() == figures)) {
            return fail(QStringLiteral("the figures after a press are not those of its values"));
        }
        pressesSeen += presses;
        errorsSeen += static_cast<int>(errors);
    } else if (boxes > 0) {
        return fail(QStringLiteral("an error box without a press"));
    }
    // A box takes the window's activation for a while; only what the press
    // itself does is predicted then.
    if (boxes > 0 && kind != Kind::DrawClick && kind != Kind::DrawDoubleClick) {
        predicted = false;
        keysOnly = false;
    }

    if (expectedBeeps && m_beeps - beepsBefore != *expectedBeeps) {
        return fail(
            QStringLiteral("%1 beeps, expected %2").arg(m_beeps - beepsBefore).arg(*expectedBeeps));
    }
    if (predicted) {
        if (!expectTexts(expected, kindName(kind))) {
            return false;
        }
    } else if (keysOnly) {
        for (std::size_t i = 0; i < 5; ++i) {
            if (static_cast<int>(i) != before.focused && m_fields[i]->text() != before.texts[i]) {
                return fail(QStringLiteral("%1 changed field %2, which had no focus")
                                .arg(QLatin1String(kindName(kind)))
                                .arg(i + 1));
            }
        }
    }

    if (!onlyFocusedOutOfRange()) {
        return false;
    }
    // Whatever happened, every field reads its text by the rules.
    for (std::size_t i = 0; i < 5; ++i) {
        const QString text = m_fields[i]->text();
        longestText = std::max(longestText, text.size());
        if (m_fields[i]->value() != valueOf(text)) {
            return fail(QStringLiteral("field %1 reads %2 from \"%3\"")
                            .arg(i + 1)
                            .arg(m_fields[i]->value())
                            .arg(text.left(80)));
        }
    }
    return true;
}

// A press in one field, a move onto another (or the same) and a release
// there, now and then with Ctrl, as a copy. The fields neither start nor take
// drags, so all this does is select in the field pressed, which takes the
// focus. False when a point is out of view, and nothing was done.
bool Session::drag() {
    QWidget* from = m_fields[static_cast<std::size_t>(pick(5))]->viewport();
    QWidget* onto = m_fields[static_cast<std::size_t>(pick(5))]->viewport();
    const QPoint start(pick(std::max(from->width(), 1)), pick(std::max(from->height(), 1)));
    const QPoint end(pick(std::max(onto->width(), 1)), pick(std::max(onto->height(), 1)));
    if (!inView(from, start) || !inView(onto, end)) {
        m_action = QStringLiteral("out of view");
        return false;
    }
    const Qt::KeyboardModifiers modifiers = chance(0.5) ? Qt::ControlModifier : Qt::NoModifier;
    const QPoint target = from->mapFromGlobal(onto->mapToGlobal(end));
    m_action = QStringLiteral("from %1,%2 to %3,%4%5")
                   .arg(start.x())
                   .arg(start.y())
                   .arg(target.x())
                   .arg(target.y())
                   .arg(modifiers ? " with Ctrl" : "");
    // A drag, once started, would wait in its own event loop for the real
    // pointer; it is noticed and called off.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [this] {
        if (!m_window.findChildren<QDrag*>().isEmpty()) {
            m_dragStarted = true;
            QDrag::cancel();
        }
    });
    watch.start();
    QTest::mousePress(from, Qt::LeftButton, modifiers, start);
    constexpr int steps = 8;
    for (int step = 1; step <= steps; ++step) {
        QTest::mouseMove(from, start + (target - start) * step / steps);
    }
    QTest::mouseRelease(from, Qt::LeftButton, modifiers, target);
    return true;
}

// A middle click into a field, which takes the focus and gets `primary` put
// in wherever the click lands (nothing, if it is empty).
bool Session::pasteAtClick(const Before& before, std::array<QString, 5>& expected,
                           const QString& primary) {
    const std::size_t target = static_cast<std::size_t>(pick(5));
    QWidget* area = m_fields[target]->viewport();
    const QPoint at(pick(std::max(area->width(), 1)), pick(std::max(area->height(), 1)));
    if (!inView(area, at)) {
        m_action += QStringLiteral(" out of view");
        return true;
    }
    QTest::mouseClick(area, Qt::MiddleButton, {}, at);
    waitForPastes();
    if (before.focused >= 0 && static_cast<std::size_t>(before.focused) != target) {
        expected[static_cast<std::size_t>(before.focused)] =
            left(before.texts[static_cast<std::size_t>(before.focused)]);
    }
    const QString& old = before.texts[target];
    const QString now = m_fields[target]->text();
    expected[target] = now;
    if (!pastesVerbatim(primary) || primary.startsWith(QChar(0xFEFF))) {
        return true; // what the edit box makes of it is its own business
    }
    // The old text with the pasted one put in somewhere: at some point q
    // that both the common start and the common end reach. A click that
    // hits no character leaves the cursor as it was, and the paste replaces
    // the field's selection.
    const auto [selectionStart, selectionEnd] = before.selections[target];
    if (now == replaced(old, selectionStart, selectionEnd, primary)) {
        return true;
    }
    bool found = now.size() == old.size() + primary.size();
    if (found && !primary.isEmpty()) {
        qsizetype prefix = 0;
        while (prefix < old.size() && old[prefix] == now[prefix])
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < old.size() && old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
            ++suffix;
        found = false;
        for (qsizetype q = old.size() - suffix; q <= prefix && !found; ++q)
            found = QStringView(now).mid(q, primary.size()) == primary;
    }
    if (!found) {
        return fail(QStringLiteral("a middle click into field %1 made \"%2\" of \"%3\" with \"%4\"")
                        .arg(target + 1)
                        .arg(now.left(80), old.left(80), primary.left(80)));
    }
    return true;
}

// A paste of another program's text lands once that program has answered,
// after the event that asked for it; the session waits for it, as a user
// would before going on.
void Session::waitForPastes() const {
    const auto waiting = [this] {
        for (const ui::NumberField* field : m_fields) {
            const auto* paste = field->findChild<ui::FieldPaste*>();
            if (paste != nullptr && paste->waiting())
                return true;
        }
        return false;
    };
    if (waiting())
        (void)QTest::qWaitFor([&waiting] { return !waiting(); }, 10000);
}

// Only the field with the window's focus (even while another window or a
// menu has the keyboard) may hold a number out of 1..10000.
bool Session::onlyFocusedOutOfRange() {
    for (std::size_t i = 0; i < 5; ++i) {
        if (m_fields[i] == m_window.focusWidget()) {
            continue;
        }
        const auto value = ui::parseNumber(m_fields[i]->text());
        if (value && (*value < 1 || *value > 10000)) {
            return fail(
                QStringLiteral("field %1 holds %2 without the focus").arg(i + 1).arg(*value));
        }
    }
    return true;
}

Kind randomKind(std::mt19937_64& random) {
    int total = 0;
    for (const Weighted& w : Mix) {
        total += w.weight;
    }
    int roll = std::uniform_int_distribution<int>(0, total - 1)(random);
    for (const Weighted& w : Mix) {
        if (roll < w.weight) {
            return w.kind;
        }
        roll -= w.weight;
    }
    return Kind::Type;
}

quint64 environmentNumber(const char* name, quint64 fallback) {
    bool ok = false;
    const quint64 value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

} // namespace

class TestRandomSession : public QObject {
    Q_OBJECT

private slots:
    void sessionLeavesTheWindowWorking();
};

void TestRandomSession::sessionLeavesTheWindowWorking() {
    const quint64 seed = environmentNumber("FIVECHARTS_SESSION_SEED", DefaultSeed);
    const auto events =
        static_cast<int>(environmentNumber("FIVECHARTS_SESSION_EVENTS", DefaultEvents));
    qInfo("seed %llu (FIVECHARTS_SESSION_SEED), %d events (FIVECHARTS_SESSION_EVENTS)", seed,
          events);

    MainWindow window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    Session session(window, seed);
    std::mt19937_64 kinds(seed ^ 0x9E3779B97F4A7C15u);
    for (int index = 0; index < events; ++index) {
        const Kind kind = index == FullPasteAt ? Kind::Paste : randomKind(kinds);
        if (!session.step(index, kind)) {
            QFAIL(qPrintable(QStringLiteral("event %1 (%2), seed %3: %4")
                                 .arg(index)
                                 .arg(QLatin1String(kindName(kind)))
                                 .arg(seed)
                                 .arg(session.failure())));
        }
    }
    qInfo("%d presses, %d of them reported errors; longest field text %lld characters",
          session.pressesSeen, session.errorsSeen, static_cast<long long>(session.longestText));
    qInfo("slowest event: %s, %.1f ms; slowest but the megabyte paste: %s, %.1f ms",
          qPrintable(session.slowestEvent), static_cast<double>(session.slowestNs) / 1e6,
          qPrintable(session.slowestOtherEvent), static_cast<double>(session.slowestOtherNs) / 1e6);
    QVERIFY2(session.slowestNs < SlowestEventBoundMs * 1000000, "an event took far too long");

    // Afterwards the window still works: at its own size, five valid values
    // typed in and a press draw the charts of those values.
    window.resize(window.windowLayout().window.size());
    window.showNormal();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCoreApplication::processEvents();
    const auto& fields = window.fields();
    const std::array<QString, 5> values{"10", "20", "30", "40", "50"};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        QTest::mouseClick(fields[i]->viewport(), Qt::LeftButton);
        QTest::keyClick(fields[i], Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(fields[i], values[i]);
        QCOMPARE(fields[i]->text(), values[i]);
    }
    QTest::mouseClick(window.drawButton(), Qt::LeftButton);
    QCoreApplication::processEvents();

    const charts::ChartFigures& figures = window.figures();
    QCOMPARE(figures.values, (std::array<std::int32_t, 5>{10, 20, 30, 40, 50}));
    QCOMPARE(figures.sectors, (std::array<std::int32_t, 5>{41, 83, 125, 167, 209}));
    QCOMPARE(figures.lineFactor, 2);
    QCOMPARE(figures.barFactor, 4);

    const QImage image = window.canvas().image();
    QVERIFY(!image.isNull());
    const QColor bars[] = {Qt::black, Qt::red, Qt::blue, QColor(0, 128, 0), Qt::white};
    for (int i = 0; i < 5; ++i) {
        const int middle = 85 + 70 * i;
        const int top = 360 - 40 * i;
        QCOMPARE(image.pixelColor(middle, 399), bars[i]);
        QCOMPARE(image.pixelColor(middle, top), bars[i]);
        QCOMPARE(image.pixelColor(middle, top - 1).alpha(), 0);
    }
    QCOMPARE(image.pixelColor(120, 78), QColor(Qt::black)); // the pie's first sector

    for (ui::NumberField* field : fields) {
        QCOMPARE(field->value(), ui::parseNumber(field->text()).value_or(1));
    }
}

QTEST_MAIN(TestRandomSession)
#include "test_random_session.moc"
