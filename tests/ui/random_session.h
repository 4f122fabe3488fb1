#pragma once

#include "charts/chart_figures.h"
#include "tests/support/foreign_owner.h"
#include "tests/support/message_box_watcher.h"
#include "tests/ui/random_texts.h"

#include <QList>
#include <QLocale>
#include <QPoint>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <span>

class QWidget;
namespace ui {
class MainWindow;
class NumberField;
} // namespace ui

// The window just before an event.
struct SessionBefore {
    std::array<QString, 5> texts;
    int focused = -1; // index of the focused field, -1 for none
    qsizetype selectionStart = 0;
    qsizetype selectionEnd = 0;
    // Every field's selection: a field keeps it while another has the focus.
    std::array<std::pair<qsizetype, qsizetype>, 5> selections;
    charts::ChartFigures figures;
};

// One event as it is performed and checked: the window before it and what
// the event must leave. Its kind's function sends it and fills in what it
// predicts; the session then checks that and what every event must keep.
struct SessionEvent {
    int index = 0;
    SessionBefore before;
    std::array<QString, 5> expected;      // the fields' texts afterwards
    std::optional<int> expectedBeeps = 0; // nullopt: not predicted
    bool predicted = true;                // false: the texts are not predicted
    qint64 deliberateWaitMs = 0;          // waited on purpose, not the window's time

    bool hasField() const { return before.focused >= 0; }
    std::size_t focused() const { return static_cast<std::size_t>(std::max(before.focused, 0)); }
};

class Session;

// What an event can reach, for what is checked when its texts are not
// predicted.
enum class Reach {
    FocusedField, // keys: only the focused field may change
    Window,       // the pointer or the window itself: any field may
    // A press of the draw button: a box it opens is its own doing, so what
    // it predicts still holds then.
    DrawButton,
};

// One kind of event of the session: its name in reports, how many of a
// thousand events are of this kind, what it reaches, and the function that
// performs it and predicts what it must do (false, with the reason in
// Session::failure(), when the window broke a rule there already).
struct EventKind {
    const char* name;
    int weight;
    Reach reach;
    bool (Session::*perform)(SessionEvent& event);
};

// A random session against the real, shown window: each step performs one
// event of a kind and checks it against the field's rules and each press
// against the engine's figures (tests/ui/test_random_session.cpp says what
// is checked). Error boxes and popup menus are closed as soon as they open.
class Session {
public:
    // The megabyte paste comes early, so that most of the session works on
    // a window whose field held it.
    static constexpr int FullPasteAt = 1000;

    Session(ui::MainWindow& window, quint64 seed);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Every kind, in the order the random draw walks them.
    static std::span<const EventKind> kinds();
    // The kind of event `index`: drawn from `random` by weight, but for the
    // megabyte paste.
    static const EventKind& kindOf(int index, std::mt19937_64& random);

    // Runs one event and checks it; false (with the reason in failure()) when
    // the window broke a rule.
    bool step(int index, const EventKind& kind);

    const QString& failure() const { return m_failure; }
    qint64 slowestNs = 0;
    QString slowestEvent;
    qint64 slowestOtherNs = 0; // leaving out the megabyte paste
    QString slowestOtherEvent;
    int pressesSeen = 0;
    int errorsSeen = 0;
    qsizetype longestText = 0;

private:
    static const EventKind Kinds[];

    // The kinds of event (session_events.cpp).
    bool type(SessionEvent& event);
    bool retype(SessionEvent& event);
    bool controlKey(SessionEvent& event);
    bool enter(SessionEvent& event);
    bool paste(SessionEvent& event);
    bool arrow(SessionEvent& event);
    bool spinClick(SessionEvent& event) { return spin(event, false); }
    bool spinHold(SessionEvent& event) { return spin(event, true); }
    bool spin(SessionEvent& event, bool held);
    bool tab(SessionEvent& event);
    bool fieldClick(SessionEvent& event);
    bool contextMenu(SessionEvent& event);
    bool drawClick(SessionEvent&) { return draw(false); }
    bool drawDoubleClick(SessionEvent&) { return draw(true); }
    bool draw(bool twice);
    bool resize(SessionEvent& event);
    bool minimise(SessionEvent& event);
    bool scroll(SessionEvent& event);
    bool drag(SessionEvent& event);
    bool middlePaste(SessionEvent& event);
    bool foreignPaste(SessionEvent& event);

    // What they share.
    void typedOver(SessionEvent& event, const QString& with) const;
    void leaving(SessionEvent& event, std::size_t entered) const;
    bool dragAcross();
    bool pasteAtClick(SessionEvent& event, const QString& primary);
    QWidget* keyTarget() const;
    bool inView(QWidget* widget, QPoint at) const;
    void sendKey(Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers = {});

    // The checks after every event (random_session.cpp).
    bool checkPresses(const SessionEvent& event, int presses, const QList<SeenBox>& boxes);
    bool checkTexts(const EventKind& kind, const SessionEvent& event, bool boxed);
    bool expectTexts(const std::array<QString, 5>& expected, const char* after);
    bool onlyFocusedOutOfRange();
    bool everyFieldReadsItsText();
    // Waits for a paste that waits for another program's answer to land.
    void waitForPastes() const;

    SessionBefore snapshot() const;
    int focusedField() const;
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    static std::int32_t bounded(std::int32_t value) {
        return value < 1 ? 1 : (value > 10000 ? 10000 : value);
    }
    static std::int32_t valueOf(const QString& text);
    static QString stepped(const QString& text, std::int32_t delta);
    // What leaving a field makes of its text.
    static QString left(const QString& text);
    bool fail(const QString& why);

    ui::MainWindow& m_window;
    std::mt19937_64 m_random;
    RandomTexts m_texts{m_random};
    std::array<ui::NumberField*, 5> m_fields;
    MessageBoxWatcher m_boxes;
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
