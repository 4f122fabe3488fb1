// What the field offers the clipboard and the primary selection, held to a
// bare QPlainTextEdit holding the whole text: a selection, then edits made
// after it was offered (typed over, deleted inside, text put in before,
// inside and after it, undo, redo, a paste, a new text, the field closed),
// then what the clipboard or the primary selection gives, here or to
// another program (xclip). And that the offer lists what a QMimeData given
// its text lists, here and to another program.

#include "tests/ui/field/field_steps.h"
#include "tests/ui/field/reference_box.h"
#include "tests/ui/field/shown_fields.h"
#include "ui/accessibility.h"
#include "ui/field/beep.h"
#include "ui/field/field_text.h"
#include "ui/field/selection_offer.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

#include "tests/support/qtest_try.h"

#include <memory>

using fieldtest::act;
using fieldtest::Form;

namespace {

// Plays the same steps on a plain box and on the field, and takes what the box leaves on the
// clipboard or the primary selection as the expected text. The two are shared by the whole
// program, so the runs go one after the other: the box's result is copied out before the field
// starts. This marker is put on both ahead of each run, so that a run that offers nothing is told
// from one that does. Two further tests use SelectionOffer directly, one for the formats it lists,
// one for how many offers are alive at a time.
const QString kMarker = QStringLiteral("offered before the test");

// What another program reads of the selection (xclip, with `target` as the
// format asked for), the event loop running meanwhile, as Qt's clipboard
// answers from it.
QByteArray readFromAnotherProgram(QClipboard::Mode mode, const QString& target = {}) {
    QStringList arguments = {QStringLiteral("-o"), QStringLiteral("-selection"),
                             mode == QClipboard::Selection ? QStringLiteral("primary")
                                                           : QStringLiteral("clipboard")};
    if (!target.isEmpty())
        arguments << QStringLiteral("-t") << target;
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), arguments);
    // Bounds the wait at 20 seconds, so a reader that never gets its answer fails the row instead
    // of hanging the test. If xclip cannot be started, its state falls back to NotRunning, the
    // loop ends and the result is empty.
    QDeadlineTimer deadline(20000);
    while (xclip.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(5);
    // The Qt Test failure macros return without a value and cannot be used here, so the message
    // goes back as the result and shows up in the caller's comparison.
    if (xclip.state() != QProcess::NotRunning)
        return "xclip did not finish";
    return xclip.readAllStandardOutput();
}

// A step of a row: one of the shared step language's, or "set:TEXT", a new
// text set by the program.
void step(ui::NumberField* field, const QString& action) {
    if (action.startsWith(QLatin1String("set:")))
        field->setText(action.mid(4));
    else
        act(field, action);
}

// The same step for the reference box, so that one list of actions can drive both widgets.
void step(QPlainTextEdit* edit, const QString& action) {
    if (action.startsWith(QLatin1String("set:")))
        edit->setPlainText(action.mid(4));
    else
        act(edit, action);
}

// A space always ends a step, so an argument such as the text of "set:55" cannot hold one.
QStringList steps(const char* spaced) {
    return QString::fromUtf8(spaced).split(u' ', Qt::SkipEmptyParts);
}

// Gives the steps of `spaced` over and over in one flat list: five steps repeated 200 times make
// 1000 entries.
QStringList repeated(const char* spaced, int count) {
    QStringList all;
    for (int i = 0; i < count; ++i)
        all += steps(spaced);
    return all;
}

} // namespace

Q_DECLARE_METATYPE(QClipboard::Mode)

class TestSelectionOffer : public QObject {
    Q_OBJECT

private slots:
    // A flash time of 0 keeps the text cursor from blinking while the steps run.
    void initTestCase() { QApplication::setCursorFlashTime(0); }
    void init() {
        ui::installAccessibleInterfaces(); // for the screen reader's edit
        // Replaced before every row and reset in cleanup(), which Qt Test also runs after a failed
        // row.
        ui::setBeepHandler([] {});
    }
    void cleanup() { ui::setBeepHandler({}); }

    void offerHoldsWhatWasSelected_data();
    void offerHoldsWhatWasSelected();
    void offerListsWhatASetTextLists();
    void offersAreFewAndGoWithTheirSelection();
};

// Qt Test calls this first and then runs the test of the same name once a row. The table holds no
// expected text, as that comes from the reference box.
void TestSelectionOffer::offerHoldsWhatWasSelected_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("selecting"); // makes the selection and offers it
    QTest::addColumn<QClipboard::Mode>("mode");
    QTest::addColumn<QStringList>("later");
    QTest::addColumn<bool>("close");        // the field's window closed after `later`
    QTest::addColumn<bool>("otherProgram"); // read by xclip

    constexpr auto primary = QClipboard::Selection;
    constexpr auto clipboard = QClipboard::Clipboard;
    // The second line covers positions 7 to 13. "Ctrl+Home End Right" puts the cursor at 7 and
    // Shift+End selects to 13, so the rows that begin this way offer "678 90".
    const QString lines = QStringLiteral("12 345\n678 90\n-1");
    const QString special = QStringLiteral("1\u00a02\u20283\n4\u00a05");
    // Longer than the stretch the field's box holds.
    const QString longText = QString(6000, u'7') + QStringLiteral("3 4\n") + QString(3000, u'8');
    // The digits run from 0 to 9 again and again, so a piece taken from the wrong place reads
    // differently unless it is off by a multiple of ten.
    QString digits;
    for (int i = 0; i < 2000; ++i)
        digits += QChar(u'0' + i % 10);

    QTest::newRow("primary, typed over")
        << lines << steps("Ctrl+Home End Right Shift+End") << primary << steps("t:5") << false << false;
    // The edits turn "678 90" into "60": two Del take the 8 and the space, then the Backspaces
    // take the 7 and the 9.
    QTest::newRow("primary, deleted inside")
        << lines << steps("Ctrl+Home End Right Shift+End") << primary
        << steps("Home Right Right Del Del Backspace Right Backspace") << false << false;
    // The 7 is typed exactly at the start of what was selected and the 9 exactly at its end, so
    // both borders are tried. The line becomes "7678818 909", with the 1 put in right behind the
    // two typed 8s.
    QTest::newRow("primary, text put in before, inside and after")
        << lines << steps("Ctrl+Home End Right Shift+End") << primary
        << steps("Home t:7 Right Right t:8 t:8 End t:9 Left Left Left Left Left t:1") << false
        << false;
    QTest::newRow("primary, Ctrl+K, undone and done again")
        << lines << steps("Ctrl+Home End Right Shift+End") << primary
        << steps("Home Right Ctrl+K Ctrl+Z Ctrl+Shift+Z Ctrl+Z Right Ctrl+K") << false << true;
    // The first selection is "8 9", positions 9 to 12. Shift+Ctrl+End in the later steps selects
    // again, so this row also covers an offer followed by a wider one.
    QTest::newRow("primary, a word and the lines around it taken")
        << lines << steps("Ctrl+Home End Right Right Right Shift+Right Shift+Right Shift+Right") << primary
        << steps("Ctrl+Home Shift+Ctrl+End Del Ctrl+Z Ctrl+Z") << false << false;
    QTest::newRow("primary, pasted into itself with the middle button")
        << lines << steps("Ctrl+Home End Right Shift+End") << primary
        << steps("Home middle:0 t:- Ctrl+Z") << false << false;
    QTest::newRow("primary, a screen reader's edit inside")
        << lines << steps("Ctrl+Home End Right Shift+End") << primary << steps("Home reader:8,11,42")
        << false << false;
    QTest::newRow("primary, a new text set")
        << lines << steps("Ctrl+Home End Right Shift+End") << primary << steps("set:55 Ctrl+Home") << false << true;
    QTest::newRow("primary, line separator and no-break spaces")
        << special << steps("Ctrl+A") << primary << steps("Ctrl+Home Del Del Del End t:3")
        << false << true;
    // The form is destroyed before xclip asks, so the answer has to come without the field.
    QTest::newRow("primary, field closed")
        << lines << steps("Ctrl+Home End Right Shift+End") << primary << steps("Home t:5") << true << true;

    QTest::newRow("clipboard, all deleted, undone, done again")
        << lines << steps("Ctrl+A Ctrl+C") << clipboard << steps("Del Ctrl+Z Ctrl+Shift+Z t:4")
        << false << false;
    QTest::newRow("clipboard, pasted into itself")
        << lines << steps("Ctrl+Home End Right Shift+End Ctrl+C") << clipboard
        << steps("Left Right Ctrl+V Home Right Ctrl+V Ctrl+Z Ctrl+V") << false << true;
    // Ctrl+X takes the text out as it offers it, and the undo then puts it back for further edits.
    QTest::newRow("clipboard, cut, undone, deleted again")
        << lines << steps("Ctrl+Home End Right Shift+End Ctrl+X") << clipboard
        << steps("Ctrl+Z Home Del t:1 Ctrl+Z Ctrl+Z Ctrl+Shift+Z") << false << false;
    QTest::newRow("clipboard, cut from the menu, undone from it")
        << lines << steps("Ctrl+Home Shift+Right Shift+Right Shift+Right menu:edit-cut") << clipboard
        << steps("menu:edit-undo Ctrl+End Ctrl+Backspace") << false << false;
    QTest::newRow("clipboard, copied from the menu, Backspaces over it")
        << lines << steps("Ctrl+End Shift+Home menu:edit-copy") << clipboard
        << steps("End Backspace Backspace Backspace t:6 t:6") << false << false;
    QTest::newRow("clipboard, a new text set, field closed")
        << lines << steps("Ctrl+A Ctrl+C") << clipboard << steps("set:3 Ctrl+Home t:4") << true << false;

    QTest::newRow("long, primary by Ctrl+A, typed over")
        << longText << steps("Ctrl+A") << primary << steps("t:5 Ctrl+Z Ctrl+End Backspace")
        << false << true;
    // Shift+End selects the whole first line, 6003 units: the 6000 sevens and "3 4".
    QTest::newRow("long, primary by Shift+End past the stretch, both ends edited")
        << longText << steps("Ctrl+Home Shift+End") << primary
        << steps("Ctrl+Home t:3 End Backspace Backspace Ctrl+Backspace Ctrl+Home Del") << false
        << false;
    QTest::newRow("long, clipboard, field closed")
        << longText << steps("Ctrl+A Ctrl+C") << clipboard << steps("Ctrl+End t:5 Ctrl+Home Del")
        << true << true;

    // Each round splits the offer's pieces three times more: past their bound.
    QTest::newRow("many edits inside")
        << digits << steps("Ctrl+A Ctrl+C") << clipboard
        << steps("Ctrl+Home") + repeated("Right Right t:5 Right Del", 200) +
               steps("Ctrl+Home") + repeated("Right Right Right Backspace", 100)
        << false << false;
}

void TestSelectionOffer::offerHoldsWhatWasSelected() {
    QFETCH(QString, text);
    QFETCH(QStringList, selecting);
    QFETCH(QClipboard::Mode, mode);
    QFETCH(QStringList, later);
    QFETCH(bool, close);
    QFETCH(bool, otherProgram);

    QClipboard* clipboard = QGuiApplication::clipboard();
    if (mode == QClipboard::Selection && !clipboard->supportsSelection())
        QSKIP("no primary selection here");
    // Held by pointer so that a row can destroy the form halfway through the test.
    auto form = std::make_unique<Form>();
    QVERIFY(form->activate());
    ui::NumberField* field = form->field;
    auto* reference = new QPlainTextEdit;
    fieldtest::setUpLikeTheField(*reference, *form);
    reference->setPlainText(text);
    field->setText(text);
    // Both widgets start with the cursor at 0 and nothing selected, since the steps are relative
    // to where the cursor stands.
    field->select(0, 0);
    reference->moveCursor(QTextCursor::Start);
    // No data at all reads as an empty string, so the box and the field are compared alike in that
    // case.
    const auto offered = [&] {
        return clipboard->mimeData(mode) != nullptr ? clipboard->text(mode) : QString();
    };

    // Each takes the same clipboard and primary selection in turn.
    clipboard->setText(kMarker);
    clipboard->setText(kMarker, QClipboard::Selection);
    for (const QString& action : selecting + later)
        step(reference, action);
    // Read now, because the field's run replaces whatever the box has offered.
    const QString expected = offered();
    QVERIFY2(expected != kMarker, "Qt's box offered nothing");

    // Without the marker set again, a field that offers nothing would pass with the text the box
    // left behind.
    clipboard->setText(kMarker);
    clipboard->setText(kMarker, QClipboard::Selection);
    // The selecting steps run apart from the later ones, so a missing offer is noticed before a
    // later step can make one of its own.
    for (const QString& action : selecting)
        step(field, action);
    QVERIFY2(offered() != kMarker, "the field offered nothing");
    for (const QString& action : later)
        step(field, action);
    // (A paste lands from the event loop.)
    QTRY_COMPARE(fieldtest::differenceFrom(*reference, *field), QString());

    // `field` was taken from the form and is not used past this point.
    if (close)
        form.reset();
    // xclip hands over bytes, so the expected text is compared in UTF-8.
    if (otherProgram)
        QCOMPARE(readFromAnotherProgram(mode), expected.toUtf8());
    else
        QCOMPARE(offered(), expected);
}

void TestSelectionOffer::offerListsWhatASetTextLists() {
    // Declared before the offer made from it, so that it is destroyed after the offer when the
    // test ends early.
    ui::FieldText text;
    text.setText(QStringLiteral("12\n34"));
    // Positions 1 to 4 of "12\n34", the end not included, are "2\n3", the text given to the plain
    // QMimeData below.
    auto offer = std::make_unique<ui::SelectionOffer>(text, 1, 4);
    auto given = std::make_unique<QMimeData>();
    given->setText(QStringLiteral("2\n3"));

    QCOMPARE(offer->formats(), given->formats());
    // Formats that a plain text does not have are asked for as well: both objects must refuse them
    // alike and give the same data.
    const QString probes[] = {
        QStringLiteral("text/plain"),     QStringLiteral("text/plain;charset=utf-8"),
        QStringLiteral("text/html"),      QStringLiteral("text/uri-list"),
        QStringLiteral("UTF8_STRING"),    QStringLiteral("application/x-qt-image"),
        QStringLiteral("application/x-color"),
    };
    for (const QString& format : probes) {
        QCOMPARE(offer->hasFormat(format), given->hasFormat(format));
        QCOMPARE(offer->data(format), given->data(format));
    }
    QCOMPARE(offer->hasText(), given->hasText());
    QCOMPARE(offer->hasHtml(), given->hasHtml());
    QCOMPARE(offer->hasUrls(), given->hasUrls());
    QCOMPARE(offer->hasImage(), given->hasImage());
    QCOMPARE(offer->text(), given->text());

    // And to another program: the formats Qt's X clipboard makes of them.
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Skipped only here, so the comparisons within the program run on every platform.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("no X server");
    const QString targets[] = {QStringLiteral("TARGETS"), QStringLiteral("UTF8_STRING"),
                               QStringLiteral("STRING"), QStringLiteral("TEXT"),
                               QStringLiteral("text/plain")};
    QList<QByteArray> fromGiven;
    // The clipboard takes ownership, hence release(). The answers are collected before the offer
    // is set, as that replaces this data.
    clipboard->setMimeData(given.release());
    for (const QString& target : targets)
        fromGiven += readFromAnotherProgram(QClipboard::Clipboard, target);
    clipboard->setMimeData(offer.release());
    for (qsizetype i = 0; i < qsizetype(std::size(targets)); ++i)
        QCOMPARE(readFromAnotherProgram(QClipboard::Clipboard, targets[i]), fromGiven[i]);
    // Equal answers alone could both be empty or both be the timeout message; this shows that
    // xclip really got a list of formats.
    QVERIFY(fromGiven[0].contains("UTF8_STRING"));
    // Lets go of the offer while `text` still exists.
    clipboard->clear();
}

void TestSelectionOffer::offersAreFewAndGoWithTheirSelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Offers left on the clipboard by earlier rows would spoil the count, which has to start at 0.
    clipboard->clear();
    clipboard->clear(QClipboard::Selection);
    QCOMPARE(ui::SelectionOffer::count(), 0);
    {
        // The inner block destroys the form while the clipboard still holds the last offers.
        Form form;
        QVERIFY(form.activate());
        ui::NumberField* field = form.field;
        field->setText(QString(10000, u'4') + QStringLiteral(" 5\n6"));
        // Mixes the ways to select and to copy: keys, clicks, a cut and the menu. Ctrl+Z puts back
        // what Ctrl+X took, so the later keys have the text to select again.
        const QStringList keys = steps("Ctrl+A Ctrl+C Ctrl+Home Shift+End Ctrl+X Ctrl+Z "
                                       "Shift+Left Shift+Ctrl+Home Ctrl+C Shift+Right dclick:0 "
                                       "tclick:0 Ctrl+A menu:edit-copy");
        // Checked after each key, so offers that pile up fail at the key that made one too many,
        // and the message names it.
        for (int round = 0; round < 20; ++round) {
            for (const QString& key : keys) {
                act(field, key);
                // One for the clipboard, one for the primary selection.
                QVERIFY2(ui::SelectionOffer::count() <= 2, qPrintable(key));
            }
        }
    }
    // The field gone, they are Qt's clipboard's, and go with it.
    QVERIFY(ui::SelectionOffer::count() > 0);
    // Both have to be cleared, since each may hold an offer of its own.
    clipboard->clear();
    clipboard->clear(QClipboard::Selection);
    QCOMPARE(ui::SelectionOffer::count(), 0);
}

QTEST_MAIN(TestSelectionOffer)
#include "test_selection_offer.moc"
