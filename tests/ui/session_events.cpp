// The kinds of event of the random session, each with its name, its weight
// and the function that sends it and predicts what it must do; the table at
// the end is the one list of them.

#include "tests/ui/random_session.h"

#include "ui/draw_button.h"
#include "ui/main_window.h"
#include "ui/field/number_field.h"

// Mouse events go through the window system layer, as real ones do: to
// whatever widget is at that point of the window, with double clicks
// synthesised from the timing, and blocked while a modal box is open.
#define QTEST_QPA_MOUSE_HANDLING

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QKeySequence>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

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

} // namespace

// Per thousand events, in the order the random draw walks them: a change of
// order or weight changes every session.
const EventKind Session::Kinds[] = {
    {"typed character", 380, Reach::FocusedField, &Session::type},
    {"select all and type a number", 40, Reach::FocusedField, &Session::retype},
    {"control key", 110, Reach::FocusedField, &Session::controlKey},
    {"Enter", 40, Reach::FocusedField, &Session::enter},
    {"paste", 35, Reach::FocusedField, &Session::paste},
    {"Up/Down", 80, Reach::FocusedField, &Session::arrow},
    {"spin button click", 60, Reach::Window, &Session::spinClick},
    {"spin button hold", 1, Reach::Window, &Session::spinHold},
    {"Tab/Shift+Tab", 80, Reach::Window, &Session::tab},
    {"click into a field", 50, Reach::Window, &Session::fieldClick},
    {"context menu", 4, Reach::Window, &Session::contextMenu},
    {"draw button click", 90, Reach::DrawButton, &Session::drawClick},
    {"draw button double click", 15, Reach::DrawButton, &Session::drawDoubleClick},
    {"resize", 12, Reach::Window, &Session::resize},
    {"minimise and restore", 3, Reach::Window, &Session::minimise},
    {"scroll", 10, Reach::Window, &Session::scroll},
    {"drag", 15, Reach::Window, &Session::drag},
    {"middle-button paste", 15, Reach::Window, &Session::middlePaste},
    {"paste from another program", 2, Reach::Window, &Session::foreignPaste},
};

std::span<const EventKind> Session::kinds() {
    return Kinds;
}

bool Session::type(SessionEvent& event) {
    const char32_t c = m_texts.character(true);
    const QString text = QString::fromUcs4(&c, 1);
    const bool accepted = (c >= U'0' && c <= U'9') || c == U'+' || c == U'-' || text == m_separator;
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
                   .arg(event.before.focused + 1);
    sendKey(key, text, modifiers);
    if (accepted) {
        typedOver(event, text);
    }
    event.expectedBeeps = event.hasField() && !accepted ? 1 : 0;
    return true;
}

// Ctrl+A and a number typed over the field. Often the number makes the five
// values sum to zero (the field keeps it while it has the focus), so that the
// press fails and reports it.
bool Session::retype(SessionEvent& event) {
    QString number;
    if (event.hasField() && chance(0.4)) {
        std::int64_t others = 0;
        for (std::size_t i = 0; i < 5; ++i) {
            if (i != event.focused()) {
                others += valueOf(event.before.texts[i]);
            }
        }
        number = QString::number(-others);
    } else {
        static const char* const numbers[] = {"0",     "1",     "-1",           "5",
                                              "10000", "10001", "2147483647",   "-2147483648",
                                              "-4",    "+7",    "0000000000042"};
        number = QString::fromLatin1(numbers[pick(std::size(numbers))]);
    }
    m_action = QStringLiteral("\"%1\" into field %2").arg(number).arg(event.before.focused + 1);
    QTest::sendKeyEvent(QTest::Click, keyTarget(), Qt::Key_A, QStringLiteral("\x01"),
                        Qt::ControlModifier);
    for (const QChar c : number) {
        QTest::sendKeyEvent(QTest::Click, keyTarget(), static_cast<Qt::Key>(c.unicode()),
                            QString(c), Qt::NoModifier);
    }
    if (event.hasField()) {
        event.expected[event.focused()] = number;
    }
    return true;
}

// Editing and command keys: the edit box's own business, so only the focused
// field may change, and nothing beeps.
bool Session::controlKey(SessionEvent& event) {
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
        // A bare control character from a key the window does not know; a
        // line break typed that way is refused like Enter.
        const auto c = static_cast<char16_t>(1 + pick(31));
        m_action = QStringLiteral("control character %1").arg(int{c});
        sendKey(Qt::Key_unknown, QString(QChar(c)));
        event.expectedBeeps = event.hasField() && (c == u'\r' || c == u'\n') ? 1 : 0;
    } else {
        const Control& control = controls[pick(std::size(controls))];
        m_action = QKeySequence(control.key | control.modifiers).toString();
        sendKey(control.key, QString::fromLatin1(control.text), control.modifiers);
    }
    event.predicted = false;
    return true;
}

// Enter in its forms: refused with a beep, but with Ctrl, which breaks the
// line; Ctrl+M and Ctrl+J carry Enter's characters on X11.
bool Session::enter(SessionEvent& event) {
    if (chance(0.2)) {
        const bool m = chance(0.5);
        m_action = m ? QStringLiteral("Ctrl+M") : QStringLiteral("Ctrl+J");
        sendKey(m ? Qt::Key_M : Qt::Key_J, m ? QStringLiteral("\r") : QStringLiteral("\n"),
                Qt::ControlModifier);
        event.expectedBeeps = event.hasField() ? 1 : 0;
        return true;
    }
    const Qt::Key key = chance(0.5) ? Qt::Key_Return : Qt::Key_Enter;
    const int which = pick(4);
    Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    if (which == 0 || which == 1) {
        modifiers |= Qt::ControlModifier;
        typedOver(event, QStringLiteral("\n"));
    } else if (which == 2) {
        modifiers |= Qt::ShiftModifier;
    }
    sendKey(key, QStringLiteral("\r"), modifiers);
    event.expectedBeeps = event.hasField() && !modifiers.testFlag(Qt::ControlModifier) ? 1 : 0;
    return true;
}

// Ctrl+V of a text of this program's own clipboard; the megabyte at
// Session::FullPasteAt.
bool Session::paste(SessionEvent& event) {
    const QString text = m_texts.paste(event.index == FullPasteAt);
    QApplication::clipboard()->setText(text);
    sendKey(Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
    if (pastesVerbatim(text)) {
        typedOver(event, text);
    } else {
        event.predicted = false;
    }
    return true;
}

bool Session::arrow(SessionEvent& event) {
    const bool up = chance(0.5);
    sendKey(up ? Qt::Key_Up : Qt::Key_Down, {});
    if (event.hasField()) {
        event.expected[event.focused()] = stepped(event.before.texts[event.focused()], up ? 1 : -1);
    }
    return true;
}

// A click on a field's small up or down button, or a hold, which repeats.
bool Session::spin(SessionEvent& event, bool held) {
    const std::size_t target = static_cast<std::size_t>(pick(5));
    const bool up = chance(0.5);
    auto* button = m_fields[target]->findChild<QToolButton*>(up ? QStringLiteral("upButton")
                                                                : QStringLiteral("downButton"));
    const QPoint centre = button->rect().center();
    if (!inView(button, centre)) {
        m_action = QStringLiteral("out of view");
        return true;
    }
    m_action = QStringLiteral("%1 button of field %2, focus in field %3")
                   .arg(up ? QLatin1String("up") : QLatin1String("down"))
                   .arg(target + 1)
                   .arg(event.before.focused + 1);
    if (!held) {
        QTest::mouseClick(button, Qt::LeftButton, {}, centre);
    } else {
        event.deliberateWaitMs = 200 + pick(500);
        QTest::mousePress(button, Qt::LeftButton, {}, centre);
        QTest::qWait(static_cast<int>(event.deliberateWaitMs));
        QTest::mouseRelease(button, Qt::LeftButton, {}, centre);
    }
    // Pressing the button enters its field: the field left is brought into
    // range first.
    leaving(event, target);
    if (!held) {
        event.expected[target] = stepped(event.expected[target], up ? 1 : -1);
        return true;
    }
    // Held, it repeats a number of times that depends on the clock.
    QString value = event.expected[target];
    const QString actual = m_fields[target]->text();
    bool found = false;
    for (int repeats = 0; repeats < 20 && !found; ++repeats) {
        value = stepped(value, up ? 1 : -1);
        found = actual == value;
    }
    if (!found) {
        return fail(QStringLiteral("holding a spin button of field %1 made \"%2\" of \"%3\"")
                        .arg(target + 1)
                        .arg(actual.left(80), event.expected[target].left(80)));
    }
    event.expected[target] = actual;
    return true;
}

bool Session::tab(SessionEvent& event) {
    const bool back = chance(0.5);
    sendKey(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? QString() : QStringLiteral("\t"),
            back ? Qt::ShiftModifier : Qt::NoModifier);
    const int now = focusedField();
    if (event.hasField() && now != event.before.focused) {
        event.expected[event.focused()] = left(event.before.texts[event.focused()]);
    }
    if (now >= 0 && now != event.before.focused) {
        // Entered by Tab, the whole text is selected.
        ui::NumberField* field = m_fields[static_cast<std::size_t>(now)];
        if (field->selectionStart() != 0 || field->selectionEnd() != field->text().size()) {
            return fail(
                QStringLiteral("Tab into field %1 did not select its whole text").arg(now + 1));
        }
    }
    return true;
}

// A click or double click anywhere in a field, now and then with Shift.
bool Session::fieldClick(SessionEvent& event) {
    const std::size_t target = static_cast<std::size_t>(pick(5));
    QWidget* area = m_fields[target]->textArea();
    const QPoint at(pick(std::max(area->width(), 1)), pick(std::max(area->height(), 1)));
    if (!inView(area, at)) {
        m_action = QStringLiteral("out of view");
        return true;
    }
    m_action = QStringLiteral("field %1 at %2,%3, focus in field %4")
                   .arg(target + 1)
                   .arg(at.x())
                   .arg(at.y())
                   .arg(event.before.focused + 1);
    if (chance(0.2)) {
        QTest::mouseDClick(area, Qt::LeftButton, {}, at);
    } else {
        QTest::mouseClick(area, Qt::LeftButton, chance(0.2) ? Qt::ShiftModifier : Qt::NoModifier,
                          at);
    }
    leaving(event, target);
    return true;
}

// The menu takes the focus as a popup, which is not leaving the field; Escape
// closes it again. (Left open, it would swallow the next click, or take it
// for one of its items.)
bool Session::contextMenu(SessionEvent& event) {
    const std::size_t target = static_cast<std::size_t>(pick(5));
    QWidget* area = m_fields[target]->textArea();
    if (!inView(area, area->rect().center())) {
        m_action = QStringLiteral("out of view");
        return true;
    }
    QTest::mouseClick(area, Qt::RightButton, {}, area->rect().center());
    // (Unless the box watcher's timer came first.)
    if (QWidget* menu = QApplication::activePopupWidget()) {
        QTest::keyClick(menu, Qt::Key_Escape);
    }
    leaving(event, target);
    return true;
}

bool Session::draw(bool twice) {
    const QPoint at(pick(m_window.drawButton()->width()), pick(m_window.drawButton()->height()));
    if (!inView(m_window.drawButton(), at)) {
        m_action = QStringLiteral("out of view");
    } else if (!twice) {
        QTest::mouseClick(m_window.drawButton(), Qt::LeftButton, {}, at);
    } else {
        QTest::mouseDClick(m_window.drawButton(), Qt::LeftButton, {}, at);
    }
    return true;
}

bool Session::resize(SessionEvent&) {
    m_window.resize(150 + pick(750), 100 + pick(600));
    return true;
}

bool Session::minimise(SessionEvent&) {
    m_window.showMinimized();
    QCoreApplication::processEvents();
    m_window.showNormal();
    return true;
}

// As dragging the scroll bars does, when the window is too small.
bool Session::scroll(SessionEvent&) {
    for (QScrollBar* bar : {m_window.horizontalScrollBar(), m_window.verticalScrollBar()}) {
        bar->setValue(bar->minimum() + pick(bar->maximum() - bar->minimum() + 1));
    }
    return true;
}

bool Session::drag(SessionEvent& event) {
    if (dragAcross() && event.hasField() && focusedField() != event.before.focused) {
        event.expected[event.focused()] = left(event.before.texts[event.focused()]);
    }
    if (m_dragStarted) {
        return fail(QStringLiteral("a field started a drag"));
    }
    return true;
}

// The primary selection: what a field last selected, a text of this
// program's own, or nothing at all.
bool Session::middlePaste(SessionEvent& event) {
    QClipboard* clipboard = QApplication::clipboard();
    if (chance(0.3)) {
        clipboard->setText(m_texts.paste(false), QClipboard::Selection);
    } else if (chance(0.3)) {
        clipboard->clear(QClipboard::Selection);
    }
    return pasteAtClick(event, clipboard->text(QClipboard::Selection));
}

// Another program owns the clipboard or the primary selection, and now and
// then goes away before the paste: then there is nothing to paste.
bool Session::foreignPaste(SessionEvent& event) {
    const bool primary = chance(0.3);
    const QString text = m_texts.paste(false);
    m_foreignOwner.reset();
    m_foreignOwner.emplace(primary ? QClipboard::Selection : QClipboard::Clipboard, text);
    event.deliberateWaitMs += m_foreignOwner->startMs();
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
        return pasteAtClick(event, gone ? QString() : text);
    }
    sendKey(Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
    // Qt's X clipboard drops a leading byte-order mark.
    if (!gone && (!pastesVerbatim(text) || text.startsWith(QChar(0xFEFF)))) {
        event.predicted = false;
    } else if (!gone) {
        typedOver(event, text);
    }
    return true;
}

// A press in one field, a move onto another (or the same) and a release
// there, now and then with Ctrl, as a copy. The fields neither start nor take
// drags, so all this does is select in the field pressed, which takes the
// focus. False when a point is out of view, and nothing was done.
bool Session::dragAcross() {
    QWidget* from = m_fields[static_cast<std::size_t>(pick(5))]->textArea();
    QWidget* onto = m_fields[static_cast<std::size_t>(pick(5))]->textArea();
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
bool Session::pasteAtClick(SessionEvent& event, const QString& primary) {
    const std::size_t target = static_cast<std::size_t>(pick(5));
    QWidget* area = m_fields[target]->textArea();
    const QPoint at(pick(std::max(area->width(), 1)), pick(std::max(area->height(), 1)));
    if (!inView(area, at)) {
        m_action += QStringLiteral(" out of view");
        return true;
    }
    QTest::mouseClick(area, Qt::MiddleButton, {}, at);
    waitForPastes();
    leaving(event, target);
    const QString& old = event.before.texts[target];
    const QString now = m_fields[target]->text();
    event.expected[target] = now;
    if (!pastesVerbatim(primary) || primary.startsWith(QChar(0xFEFF))) {
        return true; // what the edit box makes of it is its own business
    }
    // The old text with the pasted one put in somewhere: at some point q
    // that both the common start and the common end reach. A click that
    // hits no character leaves the cursor as it was, and the paste replaces
    // the field's selection.
    const auto [selectionStart, selectionEnd] = event.before.selections[target];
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

// The focused field's selection replaced by `with`, as typing does.
void Session::typedOver(SessionEvent& event, const QString& with) const {
    if (event.hasField()) {
        const std::size_t focused = event.focused();
        event.expected[focused] = replaced(event.before.texts[focused], event.before.selectionStart,
                                           event.before.selectionEnd, with);
    }
}

// Field `entered` takes the focus: the field left is brought into range.
void Session::leaving(SessionEvent& event, std::size_t entered) const {
    if (event.hasField() && event.focused() != entered) {
        event.expected[event.focused()] = left(event.before.texts[event.focused()]);
    }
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
