// The numeric field with texts far longer than it can show. Its edit box
// holds only a stretch of such a text, so the checks here are that nothing of
// that shows: key for key, click for click and paste for paste it edits,
// moves, selects and undoes as Qt's edit box does holding the whole text, and its text area
// looks as Qt's box's does, pixel for pixel (with full hinting, see full_hinting.conf); a double
// click takes a whole word however long; copies, cuts and pastes take the whole selection; and the
// field reads the whole text.

#include "tests/ui/field/field_steps.h"
#include "tests/ui/field/reference_box.h"
#include "tests/ui/field/shown_fields.h"
#include "tests/ui/field/text_area_picture.h"
#include "ui/accessibility.h"
#include "ui/field/beep.h"
#include "ui/field/number_field.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>

using fieldtest::act;
using fieldtest::differenceFrom;
using fieldtest::Form;
using fieldtest::pictureDifference;
using fieldtest::setUpLikeTheField;
using fieldtest::textOf;
using fieldtest::times;
using ui::NumberField;

namespace {

// Far more than the edit box is given of a long text at a time, counted in
// characters that take room: zero-width ones come along as many as there are,
// and a run written right to left comes whole, up to 2 Ki a side.
constexpr int kBoxLimit = 8192;
constexpr int kRightToLeftLimit = 2 * 2048 + kBoxLimit;

// Whether the box holds no more than it is ever given.
bool holdsAStretch(const NumberField& field) {
    const QString shown = field.textAt(field.shownStart(), field.shownLength());
    const auto room = std::count_if(shown.begin(), shown.end(), [](QChar c) {
        return c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Other_Format &&
               c.category() != QChar::Mark_Enclosing;
    });
    const bool rightToLeft = std::any_of(shown.begin(), shown.end(), [](QChar c) {
        return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
    });
    return room < (rightToLeft ? kRightToLeftLimit : kBoxLimit);
}

// The folder for the pictures of this row's steps that differ.
QString pictureFolder() {
    QString row = QString::fromUtf8(QTest::currentDataTag());
    for (QChar& c : row)
        if (!c.isLetterOrNumber())
            c = u'-';
    return QStringLiteral(FIVECHARTS_PICTURE_DIR "/%1/%2")
        .arg(QString::fromUtf8(QTest::currentTestFunction()), row);
}

// Gives the reference box `text` as the field takes a new text: the cursor
// at its end, and the view with it.
void setTextLikeTheField(QPlainTextEdit& reference, const QString& text) {
    reference.setPlainText(text);
    reference.moveCursor(QTextCursor::End);
}

// Gives the field and the reference box `text`, each as it takes a new text,
// then puts both cursors at `start`.
void startBothAt(NumberField& field, QPlainTextEdit& reference, const QString& text,
                 qsizetype start) {
    setTextLikeTheField(reference, text);
    field.setText(text);
    field.select(start, start);
    QTextCursor cursor = reference.textCursor();
    cursor.setPosition(static_cast<int>(start));
    reference.setTextCursor(cursor);
}

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text; // as the X server sends it
};

// Editing and moving keys, the field's own (Up, Down, Enter) left out.
const Key kKeys[] = {
    {Qt::Key_Left, {}, ""},
    {Qt::Key_Right, {}, ""},
    {Qt::Key_Left, Qt::ShiftModifier, ""},
    {Qt::Key_Right, Qt::ShiftModifier, ""},
    {Qt::Key_Home, {}, ""},
    {Qt::Key_End, {}, ""},
    {Qt::Key_Home, Qt::ShiftModifier, ""},
    {Qt::Key_End, Qt::ShiftModifier, ""},
    {Qt::Key_Home, Qt::ControlModifier, ""},
    {Qt::Key_End, Qt::ControlModifier, ""},
    {Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, ""},
    {Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, ""},
    {Qt::Key_Left, Qt::ControlModifier, ""},
    {Qt::Key_Right, Qt::ControlModifier, ""},
    {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, ""},
    {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, ""},
    {Qt::Key_Backspace, {}, "\b"},
    {Qt::Key_Delete, {}, "\x7f"},
    {Qt::Key_Backspace, Qt::ControlModifier, ""},
    {Qt::Key_Delete, Qt::ControlModifier, ""},
    {Qt::Key_K, Qt::ControlModifier, "\x0b"},
    {Qt::Key_5, {}, "5"},
    {Qt::Key_Minus, {}, "-"},
    {Qt::Key_A, Qt::ControlModifier, "\x01"},
    {Qt::Key_Z, Qt::ControlModifier, "\x1a"},
    {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "\x1a"},
    {Qt::Key_C, Qt::ControlModifier, "\x03"},
    {Qt::Key_X, Qt::ControlModifier, "\x18"},
    {Qt::Key_V, Qt::ControlModifier, "\x16"},
};

QString keyName(const Key& key) {
    return QKeySequence(key.key | key.modifiers).toString();
}

// Runs of one kind of character, some far longer than the box's stretch.
QString runsOf(const QString& kinds, int runs, int longest, quint64 seed) {
    std::mt19937_64 random(seed);
    QString text;
    for (int i = 0; i < runs; ++i) {
        const QChar c =
            kinds[std::uniform_int_distribution<qsizetype>(0, kinds.size() - 1)(random)];
        const int length = std::uniform_int_distribution<int>(1, 8)(random) == 1
                               ? std::uniform_int_distribution<int>(1, longest)(random)
                               : std::uniform_int_distribution<int>(1, 6)(random);
        text += QString(length, c);
    }
    return text;
}

// The pictures of the field's text area against those of Qt's box, step
// by step through a session. The first difference is kept for the session's
// end; with TRACE set, every step whose pictures differ is written.
class PictureLog {
public:
    PictureLog(QWidget* field, QWidget* reference)
        : m_field(field)
        , m_reference(reference)
        , m_folder(pictureFolder()) {
        QDir(m_folder).removeRecursively(); // what an earlier run left
    }

    void compare(int step, const QString& where) {
        if (!m_first.isEmpty() && !qEnvironmentVariableIsSet("TRACE"))
            return;
        const QString difference = pictureDifference(
            m_field, m_reference, m_folder + QStringLiteral("/step-%1").arg(step));
        if (!difference.isEmpty() && m_first.isEmpty())
            m_first = difference + u' ' + where;
    }
    const QString& firstDifference() const { return m_first; }

private:
    QWidget* m_field;
    QWidget* m_reference;
    QString m_folder;
    QString m_first;
};

// Rows whose pictures cannot match Qt's box's yet, for a divergence known
// and open, which `why` names. A row comes off the list when its pictures
// match: its check then fails as an unexpected pass.
struct KnownOpen {
    const char* function;
    const char* row;
    const char* why;
};

// The divergences, each by what Qt's box does that the field does not.
// Qt's box scrolls only in QPlainTextEdit::ensureCursorVisible(), which its
// text control calls after a key, an edit, an undo, a paste, setTextCursor()
// and a mouse press (the third of a triple click too). Sideways: when the
// cursor's rectangle lies outside the viewport it sets the scroll bar to
// cursor x + offset - width / 2 (the cursor centred), which the bar clamps
// to 0 .. document width - viewport width; else nothing. Select All and a
// double click do not call it, nor does a screen reader's edit.
constexpr char kScrollRange[] =
    "in a text of several lines Qt's box scrolls over the widest line it has laid out so far (the "
    "lines it has shown, the cursor's, the last ones), with the margins either side, or with 8 "
    "pixels once that line has shrunk; the field scrolls over the whole text's widest line with "
    "the margins either side";

// Where the field gives Qt's layout a bounded piece rather than all Qt's box
// would lay out: the field draws that piece, not what Qt draws of the whole.
constexpr char kLongCluster[] =
    "a letter with more than 64 combining marks goes to the box cut after 64 of them (Qt shapes "
    "each mark against those before it: 64 Ki of them take it seconds), and the line is not "
    "measured across it: the piece ends at the cut, and is drawn from a whole pixel";
constexpr char kLongRightToLeftRun[] =
    "a run written right to left goes to the box only 2 Ki code units either side of the cursor "
    "(Qt lays the run out again at every key and blink): a longer run's piece is reversed alone, "
    "so its words are drawn where they lie in that piece";

// Each by the first divergence it meets; where a row meets more, they follow
// in its comment (TRACE=1 writes the pictures of every step that differs).
const KnownOpen kPicturesOpen[] = {
    // From key 1 (Ctrl+Right to the end of a line no longer than the view
    // can scroll over in Qt's box, which has laid out no wider line yet).
    {"keysWorkAsOnTheWholeText", "runs of every kind", kScrollRange},
    // From key 5 (Backspace shrank the widest line, then Shift+End).
    {"keysWorkAsOnTheWholeText", "long lines of words", kScrollRange},
    {"keysWorkAsOnTheWholeText", "letters with thousands of marks", kLongCluster},
    {"keysWorkAsOnTheWholeText", "a long run written right to left", kLongRightToLeftRun},
    // From the start (the view, which Qt's box scrolls over the whole line).
    {"actionsWorkAsOnTheWholeText", "a character of thousands of marks", kLongCluster},
    {"actionsWorkAsOnTheWholeText", "a short text with a letter of thousands of marks",
     kLongCluster},
    {"actionsWorkAsOnTheWholeText", "clicks past a letter of more marks than the box holds",
     kLongCluster},
    {"actionsWorkAsOnTheWholeText", "clicks across letters of more marks than the box holds",
     kLongCluster},
    // From key 1 (Ctrl+Left into the Hebrew, 62,500 code units of it).
    {"actionsWorkAsOnTheWholeText", "Latin then Hebrew on one line", kLongRightToLeftRun},
};

// Under the system's slight hinting only: glyphs at fractions of a pixel.
constexpr char kRightToLeftFraction[] =
    "a piece of a line written both ways starts on a whole pixel: the field does not measure "
    "where Qt's box draws a line with a run written right to left, and with slight hinting its "
    "glyphs are a fraction of a pixel apart from Qt's";
const KnownOpen kPicturesOpenWithSlightHinting[] = {
    {"actionsWorkAsOnTheWholeText", "Latin then Hebrew on one line", kRightToLeftFraction},
    {"actionsWorkAsOnTheWholeText", "a right-to-left text typed over", kRightToLeftFraction},
    {"actionsWorkAsOnTheWholeText",
     "Ctrl+K before the end of a right-to-left line, the anchor far off", kRightToLeftFraction},
};

// Why this row is known to differ, by `list`, or nullptr.
template <std::size_t n> const char* whyOpen(const KnownOpen (&list)[n]) {
    for (const KnownOpen& open : list)
        if (qstrcmp(open.function, QTest::currentTestFunction()) == 0 &&
            qstrcmp(open.row, QTest::currentDataTag()) == 0)
            return open.why;
    return nullptr;
}

const char* whyPicturesDiffer() {
    if (qgetenv("FIVECHARTS_EXPECT_HINTING") == "slight")
        if (const char* why = whyOpen(kPicturesOpenWithSlightHinting))
            return why;
    return whyOpen(kPicturesOpen);
}

// Ends a session: its pictures must have matched Qt's box's all through,
// or, in a row known not to match yet, must not have.
void verifyPictures(const QString& difference) {
    if (const char* why = whyPicturesDiffer()) {
        if (!difference.isEmpty())
            qInfo("%s", qPrintable(difference)); // where to look at it
        QEXPECT_FAIL("", why, Abort);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        return;
    }
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

} // namespace

class TestLongText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keysWorkAsOnTheWholeText_data();
    void keysWorkAsOnTheWholeText();
    void actionsWorkAsOnTheWholeText_data();
    void actionsWorkAsOnTheWholeText();
    void doubleClickSelectsTheWholeWord();
    void copyCutAndPasteTakeTheWholeSelection();
    void readsTheWholeText_data();
    void readsTheWholeText();
    void boxHoldsOnlyAStretch();
    void viewStaysAsInQtsBox_data();
    void viewStaysAsInQtsBox();
    void screenReadersSeeTheWholeText();

private:
    int m_beeps = 0;
};

void TestLongText::initTestCase() {
    // The cursor drawn steadily, in the field and in Qt's box alike.
    QApplication::setCursorFlashTime(0);
    // The pictures are compared under the program's own fontconfig set-up
    // (full_hinting.conf), with glyphs on whole pixels, and again, for the
    // view, under the system's (slight hinting), where glyphs sit at
    // fractions of a pixel that the field must keep as Qt's box does.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    const qreal advance = QFontMetricsF(font).horizontalAdvance(QStringLiteral("1"));
    const bool slight = qgetenv("FIVECHARTS_EXPECT_HINTING") == "slight";
    QVERIFY2((advance == std::round(advance)) != slight,
             qPrintable(QStringLiteral("a digit is %1 pixels wide: not %2 hinted")
                            .arg(advance)
                            .arg(slight ? QStringLiteral("slightly") : QStringLiteral("fully"))));
}

void TestLongText::init() {
    ui::installAccessibleInterfaces();
    m_beeps = 0;
    ui::setBeepHandler([this] { ++m_beeps; });
}

void TestLongText::cleanup() {
    ui::setBeepHandler({});
}

void TestLongText::keysWorkAsOnTheWholeText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("seed");

    QTest::newRow("a word longer than the stretch")
        << QStringLiteral("12 ") + QString(12000, u'7') + QStringLiteral(" 34") << quint64{1};
    QTest::newRow("long runs of spaces and separators")
        << QStringLiteral("1") + QString(6000, u' ') + QStringLiteral("-+") + QString(5000, u'.') +
               QString(3000, u' ') + QStringLiteral("2")
        << quint64{2};
    QTest::newRow("many short lines") << QStringLiteral("123 45-6\n").repeated(1500) << quint64{3};
    QTest::newRow("runs of every kind")
        << runsOf(QStringLiteral("0 -.a\n"), 400, 3000, 4) << quint64{4};
    QTest::newRow("runs of every kind, another session")
        << runsOf(QStringLiteral("09 +,b\n\u00a0"), 400, 3000, 5) << quint64{5};
    // Lines longer than the stretch, whose pieces the box holds one under
    // the other; a long line between short ones; zero-width spaces, which
    // take no room.
    QTest::newRow("long lines of words")
        << (QStringLiteral("123 45-6 ").repeated(1200) + u'\n').repeated(4) << quint64{6};
    QTest::newRow("a long line between short ones")
        << QStringLiteral("12\n") + QString(20000, u'7') + QStringLiteral("\n34 5\n") +
               QString(9000, u'8')
        << quint64{7};
    QTest::newRow("zero-width spaces between digits")
        << (u'1' + QString(3000, QChar(0x200B)) + QStringLiteral("2 ")).repeated(6) << quint64{8};
    // What the box is given a bounded piece of: letters with thousands of
    // marks, a long run written right to left, lines of emoji.
    QTest::newRow("letters with thousands of marks")
        << (QStringLiteral("12 5") + QString(3000, QChar(0x0301)) + QStringLiteral(" 7-8\n"))
               .repeated(4)
        << quint64{8009}; // a cut that leaves the cursor within a letter among its keys
    QTest::newRow("a long run written right to left")
        << QStringLiteral("12 ") + QStringLiteral("\u05E9\u05DC\u05D5\u05DD ").repeated(3000) +
               QStringLiteral("34 56")
        << quint64{310}; // Left and Right over a selection past the stretch among its keys
    QTest::newRow("a line of emoji")
        << QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467 \U0001F44D\U0001F3FD ")
               .repeated(1500)
        << quint64{11};
}

void TestLongText::keysWorkAsOnTheWholeText() {
    QFETCH(QString, text);
    QFETCH(quint64, seed);

    Form form;
    QVERIFY(form.activate());
    NumberField* field = form.field;
    QPlainTextEdit reference;
    setUpLikeTheField(reference, form);

    // Something to paste: Qt 6.4's own edit box crashes on a paste from an
    // empty clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("6 -"));
    std::mt19937_64 random(seed);
    startBothAt(*field, reference, text,
                std::uniform_int_distribution<qsizetype>(0, text.size())(random));

    PictureLog pictures(field->textArea(), reference.viewport());
    QStringList done;
    for (int step = 0; step < 150; ++step) {
        const Key& key =
            kKeys[std::uniform_int_distribution<std::size_t>(0, std::size(kKeys) - 1)(random)];
        done += keyName(key);
        const QString typed = QString::fromLatin1(key.text);
        QTest::sendKeyEvent(QTest::Click, field, key.key, typed, key.modifiers);
        QTest::sendKeyEvent(QTest::Click, &reference, key.key, typed, key.modifiers);

        const QTextCursor expected = reference.textCursor();
        const QString where = QStringLiteral("after %1").arg(done.mid(done.size() - 8).join(u' '));
        if (qEnvironmentVariableIsSet("TRACE"))
            qInfo("%s: field %lld %lld..%lld ref %d %d..%d len %lld/%lld, ends %s, shown %lld+%lld",
                  qPrintable(keyName(key)), field->cursorPosition(), field->selectionStart(),
                  field->selectionEnd(), expected.position(), expected.selectionStart(),
                  expected.selectionEnd(), field->text().size(), textOf(reference).size(),
                  qPrintable(field->text().right(12).replace(u'\n', u'|')), field->shownStart(),
                  field->shownLength());
        if (qEnvironmentVariableIsSet("TRACE")) {
            auto* box = qobject_cast<QPlainTextEdit*>(field->textArea()->parentWidget());
            qInfo("  box top %d of 0..%d, blocks %d, across %d of 0..%d (%.2f wide); ref top %d of "
                  "0..%d, across %d of 0..%d (%.2f wide)",
                  box->verticalScrollBar()->value(), box->verticalScrollBar()->maximum(),
                  box->blockCount(), box->horizontalScrollBar()->value(),
                  box->horizontalScrollBar()->maximum(),
                  box->document()->documentLayout()->documentSize().width(),
                  reference.verticalScrollBar()->value(), reference.verticalScrollBar()->maximum(),
                  reference.horizontalScrollBar()->value(),
                  reference.horizontalScrollBar()->maximum(),
                  reference.document()->documentLayout()->documentSize().width());
        }
        const QString difference = differenceFrom(reference, *field);
        QVERIFY2(difference.isEmpty(), qPrintable(difference + u' ' + where));
        QVERIFY2(holdsAStretch(*field), qPrintable(where));
        pictures.compare(step + 1, QStringLiteral("after key %1, ").arg(step + 1) + where);
    }
    QCOMPARE(m_beeps, 0);
    verifyPictures(pictures.firstDifference());
}

void TestLongText::actionsWorkAsOnTheWholeText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    // Steps split at " | "; "clip:" and "primary:" put a text on the
    // clipboard or in the primary selection first.
    QTest::addColumn<QString>("steps");

    const QString word = QStringLiteral("12 ") + QString(12000, u'7') + QStringLiteral(" 34");
    const QString lines = QStringLiteral("5-5 5\n").repeated(2000);
    QTest::newRow("Backspaces undone as one")
        << word << 6000 << "Backspace | Backspace | Backspace | Ctrl+Z";
    QTest::newRow("Deletes undone as one, a line break on its own")
        << lines << 6003
        << "Del | Del | Ctrl+Z | Del | Del | Del | Del | Ctrl+Z | Ctrl+Z | Ctrl+Shift+Z";
    QTest::newRow("Backspace after typing elsewhere")
        << word << 6000 << "t:5 | Left | Left | Backspace | t:6 | Ctrl+Z | Ctrl+Z | Ctrl+Z";
    QTest::newRow("typing joins a paste")
        << word << 6000 << "clip:6 - | Ctrl+V | t:5 | t:5 | Ctrl+Z | Ctrl+Shift+Z";
    QTest::newRow("typing does not join a paste after a move")
        << word << 6000 << "clip:6 | Ctrl+V | Left | Right | t:5 | Ctrl+Z | Ctrl+Z";
    QTest::newRow("a paste at the very start, undone")
        << lines << 5000 << "clip:-9 | Ctrl+Home | Ctrl+V | Ctrl+Z | Ctrl+Shift+Z | Ctrl+Z";
    QTest::newRow("a paste of lines, undone")
        << word << 6000 << "clip:1\n2\n | Ctrl+V | t:3 | Ctrl+Z | Ctrl+Z";
    QTest::newRow("typing over a selection past the stretch")
        << word << 6000 << "Ctrl+Shift+End | t:7 | t:8 | Ctrl+Z | Ctrl+Shift+Z";
    QTest::newRow("Ctrl+Backspace and Ctrl+K are steps of their own")
        << word << 6000 << "Ctrl+Backspace | Backspace | Ctrl+K | Del | Ctrl+Z | Ctrl+Z | Ctrl+Z";
    QTest::newRow("a cut of a long word, undone and pasted")
        << word << 12003 << "Ctrl+Shift+Left | Ctrl+X | Ctrl+Z | Ctrl+Shift+Z | Ctrl+V | Ctrl+Z";
    QTest::newRow("select all, type, undo")
        << lines << 10 << "Ctrl+A | t:9 | Ctrl+Z | Ctrl+Shift+Z";
    QTest::newRow("clicks and a Shift+click")
        << word << 6000 << "click:-20 | shiftclick:-45 | Backspace | Ctrl+Z | click:-3";
    QTest::newRow("a double click on a long word, typed over")
        << word << 6000 << "dclick:-10 | t:5 | Ctrl+Z";
    QTest::newRow("a triple click takes the line, then a cut")
        << lines << 6002 << "tclick:-4 | Ctrl+X | Ctrl+Z";
    QTest::newRow("a click below a line")
        << word << 6000 << "clickbelow:10 | t:5 | Ctrl+Z | clickbelow:40";
    QTest::newRow("a Shift+click after a double click on a long word")
        << word << 6000 << "dclick:-10 | shiftclickat:50 | Ctrl+C | t:5";
    QTest::newRow("a middle click pastes the primary selection")
        << word << 6000 << "primary:42 | middle:-30 | t:1 | Ctrl+Z | middle:-10";

    // Characters of more than one code unit: three e with a combining acute,
    // two thumbs up with a skin tone. Qt's box restores five Deletes at once.
    const QString marks = QStringLiteral("12e\u0301e\u0301e\u0301\U0001F44D\U0001F3FD"
                                         "\U0001F44D\U0001F3FD 34 ");
    const QString deletes = QStringLiteral("Ctrl+Home | Right | Right") + times(" | Del", 5);
    QTest::newRow("Deletes of many-unit characters undone as one, held whole")
        << marks + QString(3000 - marks.size(), u'5') << 0 << deletes + " | Ctrl+Z";
    QTest::newRow("Deletes of many-unit characters undone as one, in a stretch")
        << marks + QString(100000, u'5') << 0 << deletes + " | Ctrl+Z | Ctrl+Shift+Z";
    QTest::newRow("mixed deletions undone three times")
        << QStringLiteral("123 45-6 ").repeated(334).left(3000) << 3000
        << times("Ctrl+Left | ", 30) + times(times("Backspace | ", 20) + times("Del | ", 20), 3) +
               times("Ctrl+Shift+Left | ", 3) +
               "Backspace | Ctrl+Shift+Home | Del | Ctrl+Z | Ctrl+Z | Ctrl+Z";
    const QString twoLines = QString(6000, u'1') + QStringLiteral("\n") + QString(10, u'2');
    QTest::newRow("the page keys go to the other line")
        << twoLines << 3000
        << "PgDown | PgUp | Shift+PgDown | Shift+PgUp | Ctrl+End | PgUp | PgDown";
    QTest::newRow("the page keys select to the other line")
        << twoLines << 3000
        << "Shift+PgDown | Shift+PgUp | Ctrl+End | Shift+PgUp | Backspace | Ctrl+Z";
    // Kerned pairs and ligatures: the column is where the box's layout puts
    // it, and the place nearest to it on the other line, not the first past it.
    const QString kerned = QStringLiteral("AVfi T.").repeated(900).left(6000) + u'\n' +
                           QStringLiteral("Wo-fl AV").repeated(700).left(5000);
    QTest::newRow("the page keys over kerned text")
        << kerned << 3001
        << "PgDown | PgUp | Right | PgDown | PgUp | Left | Left | PgDown | Ctrl+End | PgUp | "
           "Left | PgDown | Shift+PgUp";
    // Qt's box pages by its view: two lines on from the first line, whose top
    // margin it shows, and after a Page Down; one line back.
    QTest::newRow("the page keys over many short lines")
        << lines << 0 << "PgDown | PgDown | Shift+PgDown | PgUp | Shift+PgUp | PgDown | Ctrl+Z";
    // A cursor that went away and came back starts a new run of page keys.
    QTest::newRow("the page keys after the cursor went away and back")
        << lines << 0 << "PgDown | t:5 | Backspace | Shift+PgDown | Right | Left | PgDown";
    QTest::newRow("Shift+Left back onto the stretch's edge keeps the selection")
        << lines << 6 << "Shift+PgDown | Shift+Left | Shift+Left | Shift+Right | Ctrl+X | Ctrl+Z";
    QTest::newRow("the page keys held whole")
        << QStringLiteral("5-5 5\n12\n345 6") << 3 << "PgDown | PgDown | PgUp | Shift+PgUp | PgUp";
    QTest::newRow("the menu's commands")
        << word << 6000
        << "Ctrl+Shift+Left | menu:edit-cut | menu:edit-undo | menu:edit-redo | menu:edit-undo | "
           "menu:edit-copy | menu:select-all | menu:edit-delete | menu:edit-undo | Left | "
           "menu:edit-paste | menu:edit-undo";
    QTest::newRow("the menu's commands, held whole")
        << QStringLiteral("5-5 5 12") << 4
        << "Shift+Left | menu:edit-cut | menu:edit-undo | menu:edit-copy | menu:select-all | "
           "menu:edit-delete | menu:edit-undo | menu:edit-paste";
    QTest::newRow("an empty paste over a selection")
        << word << 6000 << "clip: | Shift+Left | Shift+Left | Ctrl+V | Ctrl+Z | menu:edit-paste";
    // Pairs at odd places: the stretch's two edges fall inside pairs.
    const QString pairs = QStringLiteral("\U0001F600"
                                         "1")
                              .repeated(4000);
    QTest::newRow("surrogate pairs at the stretch's edges")
        << pairs << 6002
        << "Shift+Home | Backspace | Ctrl+Z | Shift+End | t:5 | Ctrl+Z | Right | Left | Del | "
           "Ctrl+Z | Ctrl+A | Ctrl+C | Shift+Left | Ctrl+End | Left | Backspace | Ctrl+Home | Del";
    QTest::newRow("a screen reader's replace, its end before its start")
        << word << 100 << "reader:6005,6000,77 | Ctrl+Z | Ctrl+Z | reader:2,1,- | Ctrl+Z";
    QTest::newRow("a screen reader's replace around the cursor, held whole")
        << QStringLiteral("5-5 5 12") << 4 << "Shift+Left | reader:5,2,9\n8 | Ctrl+Z | Ctrl+Z";
    // A character of 3,001 code units: the box holds a piece of it, but the
    // keys take the whole of it, as Qt's box does.
    const QString marked =
        QString(50000, u'1') + u'5' + QString(3000, QChar(0x0301)) + u'7' + QString(46999, u'1');
    QTest::newRow("a character of thousands of marks")
        << marked << 50000
        << "Right | t:9 | Ctrl+Z | Left | Del | Ctrl+Z | Right | Right | Left | Backspace";
    const QString marked5 = u'5' + QString(1000, QChar(0x0301));
    QTest::newRow("clicks across letters of more marks than the box holds")
        << marked5.repeated(3) + QStringLiteral("12") << 0
        << "click:10 | click:9 | t:7 | Ctrl+Home | shiftclick:17 | Ctrl+C";
    // A press in the selection, on a tab whose start is out of view: the
    // cursor goes there and the view stays, as in Qt's box once no drag came.
    const QString tabs = QStringLiteral("1\t23\t\t-4 ").repeated(150);
    QTest::newRow("a click in the selection where it starts out of view")
        << tabs << int(tabs.size()) - 4
        << "Left | Shift+Right | Shift+End | click:-58 | t:5 | Shift+Left | Shift+Left | "
           "Shift+Left | click:-50 | click:-30";
    // Short, but too costly for the box to hold whole: a piece of it.
    QTest::newRow("a short text with a letter of thousands of marks")
        << QStringLiteral("12 5") + QString(3000, QChar(0x0301)) + QStringLiteral("7 34") << 0
        << "Right | Right | Right | Right | Right | Left | Del | Ctrl+Z | End | Left | Left | "
           "Backspace | Ctrl+Z | Ctrl+A | t:6";
    // The box holds only the letter's first marks while the cursor is before
    // it, not the digits Qt's box draws after it, and only its last marks
    // while the cursor is after it: clicks past either go where Qt's box
    // puts them.
    QTest::newRow("clicks past a letter of more marks than the box holds")
        << QStringLiteral("12 5") + QString(1500, QChar(0x0301)) + QStringLiteral("1234 56") << 0
        << "click:43 | click:-35 | click:43 | t:7 | Ctrl+Home | primary:42 | middle:43 | Ctrl+Z | "
           "middle:-35 | Ctrl+Z | Ctrl+Home | shiftclick:43 | Ctrl+C";
    // A line that starts in Latin and goes on in Hebrew runs left to right
    // throughout, also where the stretch starts in the Hebrew.
    const QString hebrew = QStringLiteral("\u05E9\u05DC\u05D5\u05DD ");
    const QString latinThenHebrew = QStringLiteral("abc ").repeated(12500) + hebrew.repeated(12500);
    QTest::newRow("Latin then Hebrew on one line")
        << latinThenHebrew << int(latinThenHebrew.size())
        << "Ctrl+Left | Ctrl+Left | Ctrl+Left | Ctrl+Shift+Left | Left | Right | Ctrl+Right";
    // Typed over, a text written right to left gives way to one written left
    // to right: the arrows go the way the text held now runs.
    QTest::newRow("a right-to-left text typed over")
        << hebrew.repeated(3000) << 6000 << "Ctrl+A | t:5 | t:6 | Left | Left | Right | t:7";
    // Ctrl+K just before the end of a line written right to left takes the
    // character to the right of the cursor, the one before it in the text.
    const QString arabic = QStringLiteral("\u0645\u0631\u062D\u0628\u0627 12 ").repeated(1000);
    QTest::newRow("Ctrl+K before the end of a right-to-left line, the anchor far off")
        << arabic << 10 << "Shift+End | Shift+Right | Ctrl+K | Ctrl+Z | End | Left | Ctrl+K";
    // Keys in a stretch that are off the box's list (Insert, Ctrl+U) or on
    // it in a form of their own (Shift+Backspace, Shift+Delete as cut): the
    // same comes of them as in Qt's box. (Ctrl+Up and Ctrl+Down step the
    // value, as Up and Down do.)
    QTest::newRow("other keys in a stretch") << lines << 6003
                                             << "Insert | t:5 | Ctrl+U | Shift+Backspace | "
                                                "Shift+Del | Ctrl+Shift+Left | Shift+Del | t:6 | "
                                                "Ctrl+Z";
    QTest::newRow("a double click on a long word in a long text")
        << QString(50000, u'1') + u' ' + QString(3000, u'4') + u' ' + QString(47000, u'1') << 51500
        << "dclick:-10 | Ctrl+C | Right | dclick:5 | Ctrl+Shift+Right";
    QTest::newRow("a triple click on a long line")
        << QStringLiteral("1\n") + QString(12000, u'4') + QStringLiteral("\n2") << 6000
        << "tclick:-10 | Ctrl+C | Right";

    // Lines of different lengths: the box scrolls as far as the longest
    // line reaches, wherever the cursor is; a line not the longest ends
    // with blank to its right.
    const QString longThenShort = QString(96999, u'A') + u'\n' + QString(3000, u'B');
    QTest::newRow("the end of a short last line after a long one")
        << longThenShort << 98500 << "Ctrl+End | Left | End";
    QTest::newRow("the end of a long first line before a short one")
        << longThenShort << 96000 << "End | Left | End";
    // A double click at one place of the area takes the word drawn there.
    QTest::newRow("a double click where the view of a short last line ends")
        << QStringLiteral("12345 ").repeated(16000) + QStringLiteral("\n678 90\n") +
               QStringLiteral("447 45500 ").repeated(300).trimmed()
        << 0 << "Ctrl+End | dclickat:10 | Ctrl+C";
    // The strip of the next line below the cursor's shows that line's text,
    // as it runs on there, also where lines are longer than the stretch;
    // and the cursor's line is drawn where the first line would be.
    QStringList longLines(4, QStringLiteral("123 45-6 ").repeated(3334));
    QTest::newRow("the next line's strip, lines longer than the stretch")
        << longLines.join(u'\n') << 30003 + 15000
        << "Home | Ctrl+Right | End | Ctrl+End | Home | Ctrl+Home | End";
    QTest::newRow("a line far down a text of many short lines")
        << QStringLiteral("123 45-6\n").repeated(1500) << 700 * 9 + 3
        << "Right | Ctrl+Right | End | Home | Left | Ctrl+Left | Ctrl+Shift+Right";
    QStringList longerLines(60, QStringLiteral("123 45-6 ").repeated(170));
    QTest::newRow("a line far down a text of lines longer than half the stretch")
        << longerLines.join(u'\n') << 40 * 1531 + 700
        << "Right | Ctrl+Right | Home | Ctrl+Right | Left | Ctrl+Left | Ctrl+Shift+Right";
    // Thousands of zero-width characters draw nothing between the two
    // digits around them.
    const QString zeroWidth = u'1' + QString(5000, QChar(0x200B)) + u'2';
    QTest::newRow("thousands of zero-width spaces between two digits")
        << zeroWidth << int(zeroWidth.size()) << "Ctrl+Home | End | Home | Ctrl+End | Left";
}

void TestLongText::actionsWorkAsOnTheWholeText() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(QString, steps);

    Form form;
    QVERIFY(form.activate());
    NumberField* field = form.field;
    QPlainTextEdit reference;
    setUpLikeTheField(reference, form);
    startBothAt(*field, reference, text, start);
    // Nothing on offer would crash Qt's own edit box.
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("0"));
    const bool primary = clipboard->supportsSelection();
    if (primary)
        clipboard->setText(QStringLiteral("0"), QClipboard::Selection);

    PictureLog pictures(field->textArea(), reference.viewport());
    pictures.compare(0, QStringLiteral("at the start"));
    QStringList done;
    for (const QString& step : steps.split(QStringLiteral(" | "))) {
        done += step;
        const QString where = QStringLiteral("after %1").arg(done.join(u' '));
        if (step.startsWith(QLatin1String("clip:"))) {
            clipboard->setText(step.mid(5));
            continue;
        }
        if (step.startsWith(QLatin1String("primary:"))) {
            if (!clipboard->supportsSelection())
                QSKIP("no primary selection here");
            clipboard->setText(step.mid(8), QClipboard::Selection);
            continue;
        }
        // Each starts from the same clipboard and primary selection, and
        // must leave the same there.
        const QString clipboardBefore = clipboard->text();
        const QString primaryBefore = primary ? clipboard->text(QClipboard::Selection) : QString();
        act(field, step);
        const QString fieldClipboard = clipboard->text();
        const QString fieldPrimary = primary ? clipboard->text(QClipboard::Selection) : QString();
        clipboard->setText(clipboardBefore);
        if (primary)
            clipboard->setText(primaryBefore, QClipboard::Selection);
        act(&reference, step);
        if (qEnvironmentVariableIsSet("TRACE")) {
            const QRect drawn =
                field->cursorRect().translated(field->textArea()->mapFrom(field, QPoint()));
            qInfo("%s: the box scrolled to %d of 0..%d, its cursor drawn at %d,%d; the field's "
                  "at %d,%d",
                  qPrintable(step), reference.horizontalScrollBar()->value(),
                  reference.horizontalScrollBar()->maximum(), reference.cursorRect().x(),
                  reference.cursorRect().y(), drawn.x(), drawn.y());
            auto* box = qobject_cast<QPlainTextEdit*>(field->textArea()->parentWidget());
            qInfo("  the field's box scrolled to %d of 0..%d, %lld characters shown from %lld",
                  box->horizontalScrollBar()->value(), box->horizontalScrollBar()->maximum(),
                  field->shownLength(), field->shownStart());
        }
        const QString difference = differenceFrom(reference, *field);
        QVERIFY2(difference.isEmpty(), qPrintable(difference + u' ' + where));
        QVERIFY2(fieldClipboard == clipboard->text(),
                 qPrintable(QStringLiteral("the clipboard holds %1 characters, not %2 ")
                                .arg(fieldClipboard.size())
                                .arg(clipboard->text().size()) +
                            where));
        if (primary) {
            const QString expected = clipboard->text(QClipboard::Selection);
            QVERIFY2(fieldPrimary == expected,
                     qPrintable(QStringLiteral("the primary selection holds %1 characters, not %2 ")
                                    .arg(fieldPrimary.size())
                                    .arg(expected.size()) +
                                where));
        }
        QVERIFY2(holdsAStretch(*field), qPrintable(where));
        // The stretch never cuts a surrogate pair.
        for (const qsizetype edge :
             {field->shownStart(), field->shownStart() + field->shownLength()})
            QVERIFY2(
                edge == 0 || edge >= field->textLength() ||
                    !field->textAt(edge, 1)[0].isLowSurrogate(),
                qPrintable(QStringLiteral("the stretch's edge %1 is inside a pair ").arg(edge) +
                           where));
        pictures.compare(int(done.size()), where);
    }
    verifyPictures(pictures.firstDifference());
}

void TestLongText::doubleClickSelectsTheWholeWord() {
    Form form;
    QVERIFY(form.activate());
    NumberField* field = form.field;
    const QString digits(20000, u'4');
    field->setText(QStringLiteral("1 ") + digits + QStringLiteral(" 2"));
    field->select(10000, 10000);
    QWidget* area = field->textArea();
    const QPoint offset = area->mapFrom(field, QPoint());
    QTest::mouseDClick(area, Qt::LeftButton, {}, field->cursorRect().center() + offset);
    QCOMPARE(field->selectionStart(), 2);
    QCOMPARE(field->selectionEnd(), 2 + digits.size());

    // A triple click takes the line.
    field->setText(QStringLiteral("1\n") + digits + QStringLiteral("\n2"));
    field->select(10000, 10000);
    const QPoint at = field->cursorRect().center() + offset;
    QTest::mouseDClick(area, Qt::LeftButton, {}, at);
    QTest::mouseClick(area, Qt::LeftButton, {}, at);
    QCOMPARE(field->selectionStart(), 2);
    QCOMPARE(field->selectionEnd(), 3 + digits.size());
}

void TestLongText::copyCutAndPasteTakeTheWholeSelection() {
    Form form;
    QVERIFY(form.activate());
    NumberField* field = form.field;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString megabyte = QString(1 << 20, u'3') + QStringLiteral("\u00a0x\n-");

    clipboard->setText(megabyte);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field->text(), megabyte);
    QCOMPARE(field->cursorPosition(), megabyte.size());

    // What is copied is what Qt's box gives of its text: the no-break
    // space as a space.
    const QString copied = QString(megabyte).replace(u'\u00a0', u' ');
    clipboard->clear();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (clipboard->supportsSelection())
        QCOMPARE(clipboard->text(QClipboard::Selection), copied);
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), copied);

    field->select(5, megabyte.size() - 1);
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), copied.mid(5, megabyte.size() - 6));
    QCOMPARE(field->text(), QStringLiteral("33333-"));

    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field->text(), megabyte);
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field->text(), QStringLiteral("1")); // before the paste
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(field->text(), megabyte);
}

void TestLongText::readsTheWholeText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    const QString megabyte(1 << 20, u'0');
    QTest::newRow("a megabyte of digits is out of range") << QString(1 << 20, u'9') << 1;
    QTest::newRow("leading zeros") << megabyte + QStringLiteral("7") << 7;
    QTest::newRow("leading spaces") << QString(1 << 20, u' ') + QStringLiteral("-42") << -42;
    QTest::newRow("a space at the very end") << QStringLiteral("5") + megabyte + u' ' << 1;
    QTest::newRow("a second line far down") << QStringLiteral("5") + megabyte + u'\n' << 1;
}

void TestLongText::readsTheWholeText() {
    QFETCH(QString, text);
    QFETCH(int, value);

    Form form;
    QVERIFY(form.activate());
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(form.field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form.field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form.field->text(), text);
    QCOMPARE(form.field->value(), value);
}

void TestLongText::viewStaysAsInQtsBox_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("steps");

    // Lines wider than the field, held whole and in a stretch.
    for (const int length : {300, 30000}) {
        const QString line = QStringLiteral("123 45-6 ").repeated(length / 9);
        QTest::addRow("a paste near the end, %d", length)
            << line << "Ctrl+End | Left | Left | Left | clip:77 | Ctrl+V";
        QTest::addRow("an undo and a redo near the end, %d", length)
            << line << "Ctrl+End | Left | Left | Left | t:5 | Ctrl+Z | Ctrl+Shift+Z";
        QTest::addRow("a paste near the start, %d", length)
            << line << "Ctrl+Home | Right | Right | Right | clip:77 | Ctrl+V | Ctrl+Z";
    }
    // Only the first line has the margin above it; the others are drawn at
    // the very top of the field, however the stretch cuts them.
    QTest::newRow("short lines, far down")
        << QStringLiteral("123 45-6\n").repeated(1500)
        << "Ctrl+End | PgUp | PgUp | Left | Ctrl+Left | Right | PgDown | Home | Left";
    QTest::newRow("long lines, far down")
        << (QStringLiteral("123 45-6 ").repeated(3334) + u'\n').repeated(3)
        << "Ctrl+End | PgUp | Home | End | Ctrl+Left | Right | Right | PgUp | Home";
    // Zero-width spaces take no room: both digits are in view.
    QTest::newRow("zero-width spaces") << u'1' + QString(5000, QChar(0x200B)) + u'2'
                                       << "Ctrl+End | Ctrl+Home | End | Home | Right | Ctrl+End";
    // The range the view scrolls over is the longest line's.
    const QString shortUnderLong = QString(96999, u'A') + u'\n' + QString(3000, u'B');
    // Typing at the end of the widest line widens what the view scrolls
    // over. (Once the widest line has shrunk, Qt's box counts 8 pixels of
    // margin into its width instead of 4, until the text is set again; the
    // field keeps 4.)
    QTest::newRow("typing at the end of the widest line")
        << QStringLiteral("123 45-6 ").repeated(3334) + QStringLiteral("\n12\n") +
               QStringLiteral("3").repeated(5000)
        << "Ctrl+Home | End | t:5 | t:5 | t:5 | Left | t:6 | End | t:7";
    QTest::newRow("a short line under a long one")
        << shortUnderLong << "Ctrl+End | Ctrl+Home | End | Ctrl+End | Left | Home";
}

void TestLongText::viewStaysAsInQtsBox() {
    // Where the cursor is drawn in the text area, step for step against a
    // box set up as the field's.
    QFETCH(QString, text);
    QFETCH(QString, steps);

    Form form;
    QVERIFY(form.activate());
    NumberField* field = form.field;
    QPlainTextEdit reference;
    setUpLikeTheField(reference, form);
    reference.setPlainText(text);
    field->setText(text);
    QGuiApplication::clipboard()->setText(QStringLiteral("0"));
    // The pictures from the first step on: the field starts with the cursor
    // at the end, the box at the start.
    PictureLog pictures(field->textArea(), reference.viewport());

    QStringList done;
    for (const QString& step : steps.split(QStringLiteral(" | "))) {
        done += step;
        if (step.startsWith(QLatin1String("clip:"))) {
            QGuiApplication::clipboard()->setText(step.mid(5));
            continue;
        }
        act(field, step);
        act(&reference, step);
        QWidget* area = field->textArea();
        const QRect drawn = field->cursorRect().translated(area->mapFrom(field, QPoint()));
        if (qEnvironmentVariableIsSet("TRACE")) {
            auto* box = qobject_cast<QPlainTextEdit*>(area->parentWidget());
            qInfo("%s: field x %d hbar %d/%d doc %.2f blocks %d | ref x %d hbar %d/%d doc %.2f",
                  qPrintable(step), drawn.x(), box->horizontalScrollBar()->value(),
                  box->horizontalScrollBar()->maximum(),
                  box->document()->documentLayout()->documentSize().width(), box->blockCount(),
                  reference.cursorRect().x(), reference.horizontalScrollBar()->value(),
                  reference.horizontalScrollBar()->maximum(),
                  reference.document()->documentLayout()->documentSize().width());
            for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next())
                qInfo("  block %d len %d natural %.3f x0 %.3f", b.blockNumber(), b.length(),
                      b.layout()->lineCount() ? b.layout()->lineAt(0).naturalTextWidth() : -1.0,
                      b.layout()->lineCount() ? b.layout()->lineAt(0).cursorToX(1) : -1.0);
        }
        // Glyphs sit at fractions of a pixel, which a stretch counts from
        // its own start and the box from the line's: a pixel either way
        // is rounding, not the view.
        const int slack = 0;
        QVERIFY2(drawn.top() == reference.cursorRect().top() &&
                     std::abs(drawn.left() - reference.cursorRect().left()) <= slack,
                 qPrintable(QStringLiteral("the cursor is drawn at %1, not %2, after %3")
                                .arg(drawn.x())
                                .arg(reference.cursorRect().x())
                                .arg(done.join(QStringLiteral(" | ")))));
        pictures.compare(int(done.size()),
                         QStringLiteral("after ") + done.join(QStringLiteral(" | ")));
    }
    verifyPictures(pictures.firstDifference());
}

void TestLongText::boxHoldsOnlyAStretch() {
    // Qt lays out and draws a line whole whenever the cursor blinks: a long
    // text must never reach the edit box whole, whatever is done to it.
    Form form;
    QVERIFY(form.activate());
    NumberField* field = form.field;
    const auto holdsStretch = [field] {
        return holdsAStretch(*field);
    };

    const QString eights(20000, u'8');
    QGuiApplication::clipboard()->setText(eights);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(holdsStretch());
    for (const auto& [key, modifiers] :
         std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
             {Qt::Key_Home, Qt::ControlModifier},
             {Qt::Key_End, Qt::ShiftModifier},
             {Qt::Key_A, Qt::ControlModifier},
             {Qt::Key_Z, Qt::ControlModifier},
             {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
             {Qt::Key_Right, Qt::ControlModifier}}) {
        QTest::keyClick(field, key, modifiers);
        QVERIFY2(holdsStretch(), qPrintable(QKeySequence(key | modifiers).toString()));
    }
    // Typing on past the stretch's end.
    QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 3000; ++i)
        QTest::keyClick(field, Qt::Key_7);
    QVERIFY(holdsStretch());
    QCOMPARE(field->text(), eights + QString(3000, u'7'));
}

void TestLongText::screenReadersSeeTheWholeText() {
    // Offsets a screen reader uses count in the whole text, as the field's
    // own positions do, not in the stretch the edit box holds.
    ui::installAccessibleInterfaces();
    Form form;
    QVERIFY(form.activate());
    NumberField* field = form.field;
    const QString text = QString(10000, u'1') + QStringLiteral("-") + QString(10000, u'2');
    field->setText(text);
    QAccessibleTextInterface* reader =
        QAccessible::queryAccessibleInterface(field)->textInterface();
    QVERIFY(reader != nullptr);
    QCOMPARE(reader->characterCount(), text.size());
    QCOMPARE(reader->cursorPosition(), text.size());
    QCOMPARE(reader->text(9999, 10002), QStringLiteral("1-2"));

    reader->setSelection(0, 10000, 10001);
    QCOMPARE(field->selectionStart(), 10000);
    QCOMPARE(field->selectionEnd(), 10001);
    int start = 0;
    int end = 0;
    reader->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(10000, 10001));
    QVERIFY(reader->characterRect(10000).isValid()); // in view, around the cursor
    QCOMPARE(reader->offsetAtPoint(reader->characterRect(10000).center()), 10000);

    QAccessibleEditableTextInterface* editor =
        QAccessible::queryAccessibleInterface(field)->editableTextInterface();
    QVERIFY(editor != nullptr);
    editor->replaceText(10000, 10001, QStringLiteral("+"));
    QCOMPARE(field->text(), QString(10000, u'1') + QStringLiteral("+") + QString(10000, u'2'));
    reader->setCursorPosition(3);
    QCOMPARE(field->cursorPosition(), 3);
    QCOMPARE(reader->cursorPosition(), 3);
}

QTEST_MAIN(TestLongText)
#include "test_long_text.moc"
