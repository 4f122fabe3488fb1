/*
 * Drives the main window with one random event at a time and checks what each leaves behind. A
 * step records the window, lets the kind's function send its input and predict the outcome, drains
 * the event loop and waits for late pastes; only then does it check presses, beeps, texts, ranges
 * and values, in that order. The first broken rule ends the step through fail(), which keeps the
 * reason. Beep and press counters run on for the whole session, so a step compares them with their
 * values at its start.
 */
#include "tests/ui/random_session.h"

#include "charts/draw_charts.h"
#include "charts/null_surface.h"
#include "ui/draw_button.h"
#include "ui/field/beep.h"
#include "ui/field/field_paste.h"
#include "ui/main_window.h"
#include "ui/field/number_field.h"
#include "ui/field/number_text.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>

Session::Session(ui::MainWindow& window, quint64 seed)
    : m_window(window)
    , m_random(seed)
    , m_fields(window.fields()) {
    m_boxes.setClosesPopups(true);
    ui::setBeepHandler([this] { ++m_beeps; });
    QObject::connect(window.drawButton(), &ui::DrawButton::clicked, &window,
                     [this] { ++m_presses; });
}

// The beep handler captures this object, so it is taken away before the object is gone.
Session::~Session() {
    ui::setBeepHandler({});
}

// Picks the paste by its function rather than its place in the table, and draws nothing from
// `random` for that index.
const EventKind& Session::kindOf(int index, std::mt19937_64& random) {
    if (index == FullPasteAt) {
        for (const EventKind& kind : kinds()) {
            if (kind.perform == &Session::paste) {
                return kind;
            }
        }
    }
    int total = 0;
    for (const EventKind& kind : kinds()) {
        total += kind.weight;
    }
    // The weights are walked until the roll falls inside one. They add up to 1042, so rolls run
    // from 0 to 1041; a roll of 400 passes the first kind (380), leaves 20, and lands in the
    // second (40).
    int roll = std::uniform_int_distribution<int>(0, total - 1)(random);
    for (const EventKind& kind : kinds()) {
        if (roll < kind.weight) {
            return kind;
        }
        roll -= kind.weight;
    }
    return kinds().front();
}

bool Session::step(int index, const EventKind& kind) {
    // Comes before the snapshot, because activation can change which field has the focus, and keys
    // are sent to the focused widget.
    if (!m_window.isActiveWindow()) {
        m_window.activateWindow();
        if (!QTest::qWaitForWindowActive(&m_window)) {
            return fail(QStringLiteral("the window cannot be activated again"));
        }
    }
    SessionEvent event;
    event.index = index;
    event.before = snapshot();
    // The prediction starts as "nothing changes"; a kind's function alters only the fields it
    // expects to differ.
    event.expected = event.before.texts;
    m_action.clear();
    m_textsBefore = event.before.texts;
    const int beepsBefore = m_beeps;
    const int pressesBefore = m_presses;
    // Boxes recorded before this event are dropped, so that those taken after it belong to it
    // alone.
    m_boxes.takeBoxes();

    QElapsedTimer timer;
    timer.start();
    if (!(this->*kind.perform)(event)) {
        return false;
    }
    QCoreApplication::processEvents();
    waitForPastes();
    // Covers handling the input, the event loop and the wait for pastes, less the time the event
    // waited on purpose: a hold of 300 ms takes off 300,000,000 ns.
    const qint64 elapsedNs = timer.nsecsElapsed() - event.deliberateWaitMs * 1000000;
    if (m_trace) {
        qInfo("%d %s [%s]", index, kind.name, qPrintable(m_action));
    }
    const QString name = QStringLiteral("event %1 (%2)").arg(index).arg(QLatin1String(kind.name));
    if (elapsedNs > slowestNs) {
        slowestNs = elapsedNs;
        slowestEvent = name;
    }
    if (index != FullPasteAt && elapsedNs > slowestOtherNs) {
        slowestOtherNs = elapsedNs;
        slowestOtherEvent = name;
    }

    const QList<SeenBox> boxes = m_boxes.takeBoxes();
    if (!checkPresses(event, m_presses - pressesBefore, boxes)) {
        return false;
    }
    // The expected count is 0 unless the kind sets another, so an unforeseen beep fails too; only
    // nullopt skips the check.
    if (event.expectedBeeps && m_beeps - beepsBefore != *event.expectedBeeps) {
        return fail(QStringLiteral("%1 beeps, expected %2")
                        .arg(m_beeps - beepsBefore)
                        .arg(*event.expectedBeeps));
    }
    return checkTexts(kind, event, !boxes.isEmpty()) && onlyFocusedOutOfRange() &&
           everyFieldReadsItsText();
}

// A box during the event: the press failed. It must have been modal and
// shown one of the engine's messages. Presses: the figures follow the values
// the fields showed; a failure is reported with its message and leaves the
// figures as far as it got.
bool Session::checkPresses(const SessionEvent& event, int presses, const QList<SeenBox>& boxes) {
    for (const SeenBox& box : boxes) {
        if (!box.activeModal) {
            return fail(QStringLiteral("an error box was not modal"));
        }
    }
    if (presses == 0) {
        return boxes.isEmpty() || fail(QStringLiteral("an error box without a press"));
    }
    // The presses are replayed on a copy of the earlier figures. It is carried from one press to
    // the next, since a failed one may leave it partly changed.
    charts::ChartFigures figures = event.before.figures;
    std::array<std::int32_t, 5> values{};
    for (std::size_t i = 0; i < 5; ++i) {
        // The values are not brought into range here: a focused field may hold 0 or -4, and the
        // press works with that.
        values[i] = valueOf(event.before.texts[i]);
    }
    qsizetype errors = 0;
    for (int press = 0; press < presses; ++press) {
        try {
            charts::computeFigures(figures, values);
            charts::NullSurface surface;
            // Drawing stays inside the try, because an arithmetic error there also counts as a
            // failed press.
            charts::drawCharts(figures, surface);
        } catch (const charts::ArithmeticError& error) {
            // Failures and boxes are paired in order, the first failure with the first box; boxes
            // left over are caught after the loop.
            if (errors >= boxes.size()) {
                return fail(QStringLiteral("a failed press showed no box"));
            }
            const QString shown = boxes[errors].text;
            if (shown != QString::fromLatin1(error.what()) + u'.') {
                return fail(QStringLiteral("the box said \"%1\" for \"%2\"")
                                .arg(shown, QString::fromLatin1(error.what())));
            }
            ++errors;
        }
    }
    if (errors != boxes.size()) {
        return fail(QStringLiteral("%1 boxes for %2 failed presses").arg(boxes.size()).arg(errors));
    }
    if (!(m_window.figures() == figures)) {
        return fail(QStringLiteral("the figures after a press are not those of its values"));
    }
    pressesSeen += presses;
    errorsSeen += static_cast<int>(errors);
    return true;
}

// The texts the event predicted; where it predicted none, keys may have
// changed only the focused field.
bool Session::checkTexts(const EventKind& kind, const SessionEvent& event, bool boxed) {
    // A box takes the window's activation for a while; only what the press
    // itself does is predicted then.
    const bool boxedAside = boxed && kind.reach != Reach::DrawButton;
    if (event.predicted && !boxedAside) {
        return expectTexts(event.expected, kind.name);
    }
    if (kind.reach != Reach::FocusedField || boxedAside) {
        return true;
    }
    // With no field focused the index is -1, which matches none, so all five must be unchanged.
    for (std::size_t i = 0; i < 5; ++i) {
        if (static_cast<int>(i) != event.before.focused &&
            m_fields[i]->text() != event.before.texts[i]) {
            return fail(QStringLiteral("%1 changed field %2, which had no focus")
                            .arg(QLatin1String(kind.name))
                            .arg(i + 1));
        }
    }
    return true;
}

bool Session::expectTexts(const std::array<QString, 5>& expected, const char* after) {
    for (std::size_t i = 0; i < 5; ++i) {
        const QString actual = m_fields[i]->text();
        if (actual != expected[i]) {
            // Both texts go in with a single arg() call; a field may hold "%4", which a further
            // call would replace.
            return fail(QStringLiteral("after %1, field %2 holds \"%3\" instead of \"%4\"")
                            .arg(QLatin1String(after))
                            .arg(i + 1)
                            .arg(actual.left(80), expected[i].left(80)));
        }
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
    // The outcome of the wait is ignored: after ten seconds the checks go on with whatever the
    // fields hold.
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
        // A text that is no number passes; 0 and 10001 do not.
        if (value && (*value < 1 || *value > 10000)) {
            return fail(
                QStringLiteral("field %1 holds %2 without the focus").arg(i + 1).arg(*value));
        }
    }
    return true;
}

// Whatever happened, every field reads its text by the rules.
bool Session::everyFieldReadsItsText() {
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

SessionBefore Session::snapshot() const {
    SessionBefore before;
    for (std::size_t i = 0; i < 5; ++i) {
        before.texts[i] = m_fields[i]->text();
        before.selections[i] = {m_fields[i]->selectionStart(), m_fields[i]->selectionEnd()};
    }
    before.focused = focusedField();
    if (before.focused >= 0) {
        const ui::NumberField* field = m_fields[static_cast<std::size_t>(before.focused)];
        before.selectionStart = field->selectionStart();
        before.selectionEnd = field->selectionEnd();
    }
    before.figures = m_window.figures();
    return before;
}

// Asks the application, where onlyFocusedOutOfRange() asks the window: while another window has
// the keyboard this gives -1, though the window still remembers its field.
int Session::focusedField() const {
    QWidget* focus = QApplication::focusWidget();
    for (std::size_t i = 0; i < 5; ++i) {
        if (focus == m_fields[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A text that is no number counts as 1.
std::int32_t Session::valueOf(const QString& text) {
    return ui::parseNumber(text).value_or(1);
}

QString Session::stepped(const QString& text, std::int32_t delta) {
    // Added as unsigned, because signed overflow is undefined. The sum wraps before it is bounded:
    // 2147483647 and one up becomes -2147483648 and so "1", while 10000 and one up stays "10000".
    const auto sum = static_cast<std::uint32_t>(valueOf(text)) + static_cast<std::uint32_t>(delta);
    return QString::number(bounded(static_cast<std::int32_t>(sum)));
}

QString Session::left(const QString& text) {
    const auto parsed = ui::parseNumber(text);
    // Only a number out of range is rewritten: "10001" becomes "10000" and "0" becomes "1", but
    // "+7" keeps its sign and other text stays as typed.
    return parsed && bounded(*parsed) != *parsed ? QString::number(bounded(*parsed)) : text;
}

// The result is false in every case, so a check can return the call directly. Texts are cut to 40
// characters, as a field may hold a megabyte.
bool Session::fail(const QString& why) {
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
