// The field's text without a window: its storage against a plain string, its
// reading against parseNumber, and its edits and undo step for step against
// Qt's own document, edited as Qt's edit box edits it.

#include "ui/field/field_text.h"
#include "ui/field/number_text.h"

#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtTest>

#include <random>

using ui::FieldText;

namespace {

// The text of Qt's document with "\n" between its lines.
QString documentText(const QTextDocument& document) {
    // toRawText leaves U+2029 between blocks where the model has a line break. Other characters
    // come through unchanged, which toPlainText would not promise: it turns a no-break space into
    // a plain one.
    return document.toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

// Where Delete's character ends: the next grapheme boundary.
qsizetype nextGrapheme(const QString& text, qsizetype position) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    const qsizetype next = finder.toNextBoundary();
    // The finder answers -1 when no boundary follows; the text's end stands in for it, so the
    // caller always gets a usable end.
    return next < 0 ? text.size() : next;
}

// Backspace takes one code point: a surrogate pair whole.
qsizetype previousCodePoint(const QString& text, qsizetype position) {
    // Both halves are checked, so a lone low surrogate counts as one unit. The test for 2 or more
    // keeps the second index inside the text.
    if (position >= 2 && text[position - 1].isLowSurrogate() &&
        text[position - 2].isHighSurrogate())
        return position - 2;
    // At position 0 this would be -1, so the caller must check first that something stands before
    // the cursor.
    return position - 1;
}

// One step of the step language, done to the model and to Qt's document as
// its edit box does it: "t:TEXT" types (each character a key), "bs" and
// "del" are Backspace and Delete, "sel:A,B" selects from A to the cursor at
// B, "paste:TEXT" pastes, "cut" takes the selection away, "z" and "y" undo
// and redo.
void act(const QString& step, FieldText& model, QTextDocument& document, QTextCursor& cursor) {
    // Everything after the first colon, so an argument may hold colons itself; it is empty for
    // steps without one.
    const QString argument = step.section(u':', 1);
    if (step.startsWith(QLatin1String("t:"))) {
        // One edit per code unit on both sides, so that merging of typed characters is put to the
        // test. The first unit replaces a selection if there is one, the rest go in at the cursor.
        for (const QChar c : argument) {
            model.replaceSelection(QString(c), FieldText::Edit::Typing);
            cursor.insertText(QString(c));
        }
    } else if (step == QLatin1String("bs")) {
        // A selection goes as a Command, whatever its length, and a single character as a
        // Backspace, the kind that may merge with its neighbours. At the text's start the model is
        // left alone, as deletePreviousChar does nothing there.
        if (model.hasSelection())
            model.replaceSelection({}, FieldText::Edit::Command);
        else if (model.cursor() > 0)
            model.replace(previousCodePoint(model.toString(), model.cursor()), model.cursor(), {},
                          FieldText::Edit::Backspace);
        // This one call covers the three cases above: it removes the selection if there is one,
        // else the code point before the cursor, else nothing.
        cursor.deletePreviousChar();
    } else if (step == QLatin1String("del")) {
        // The mirror of "bs", except that it takes a whole grapheme and stops at the text's end
        // instead of its start.
        if (model.hasSelection())
            model.replaceSelection({}, FieldText::Edit::Command);
        else if (model.cursor() < model.size())
            model.replace(model.cursor(), nextGrapheme(model.toString(), model.cursor()), {},
                          FieldText::Edit::Delete);
        cursor.deleteChar();
    } else if (step.startsWith(QLatin1String("sel:"))) {
        // The first number is the anchor and may be the larger: "sel:2,1" selects backwards, with
        // the cursor at 1. Equal numbers, as in "sel:3,3", just move the cursor.
        const int anchor = argument.section(u',', 0, 0).toInt();
        const int position = argument.section(u',', 1).toInt();
        model.select(anchor, position);
        // A plain setPosition moves the anchor along; the second call then moves the cursor alone.
        // In the other order the selection would be lost.
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
    } else if (step.startsWith(QLatin1String("paste:"))) {
        QString pasted = argument;
        // The rows write a pasted line break as a backslash and an n, so it is turned into a real
        // one here. Typed text is not converted: its rows hold the real character.
        pasted.replace(QLatin1String("\\n"), QLatin1String("\n"));
        // Inserting an empty fragment does nothing in Qt, not even to a selection. Passing the
        // empty text to the model would remove the selection, so the model is not called.
        if (!pasted.isEmpty())
            model.replaceSelection(pasted, FieldText::Edit::Paste);
        cursor.insertFragment(QTextDocumentFragment::fromPlainText(pasted));
    } else if (step == QLatin1String("cut")) {
        model.replaceSelection({}, FieldText::Edit::Command);
        cursor.removeSelectedText();
    } else if (step == QLatin1String("z") || step == QLatin1String("y")) {
        const bool undo = step == QLatin1String("z");
        // The result is not looked at: some rows undo or redo past the end of the history, where
        // both sides must stay as they are.
        undo ? model.undo() : model.redo();
        if (undo)
            document.undo(&cursor);
        else
            document.redo(&cursor);
    } else {
        // A misspelt step fails the row instead of passing as a step that changes nothing.
        QFAIL(qPrintable(QStringLiteral("no such step: ") + step));
    }
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table first, and its
// partner then runs once for each row. Each test builds its own model or buffer, so none depends
// on another having run.
class TestFieldText : public QObject {
    Q_OBJECT

private slots:
    void bufferKeepsTheText();
    void bufferTakesInsertionsAroundItsGap_data();
    void bufferTakesInsertionsAroundItsGap();
    void readsAsParseNumberDoes_data();
    void readsAsParseNumberDoes();
    void editsAndUndoAsQtsDocument_data();
    void editsAndUndoAsQtsDocument();
    void undoKeepsAtMostItsCap();
    void undoCountsItsCapInBytes();
    void roundsOfPasteAndUndoKeepNothing();
    void aNewTextCannotBeUndone();
};

void TestFieldText::bufferKeepsTheText() {
    // Random edits anywhere, large and small, against a plain string.
    std::mt19937_64 random(7);
    // The seed is fixed, so a failure comes back on the next run with the same library.
    QString expected = QString(10000, u'1');
    ui::TextBuffer buffer(expected);
    for (int i = 0; i < 3000; ++i) {
        // Both ends are included: a position may be the text's very end, where the edit appends,
        // and a length may be 0.
        const auto pick = [&random](qsizetype top) {
            return std::uniform_int_distribution<qsizetype>(0, top)(random);
        };
        const qsizetype position = pick(expected.size());
        // The factor runs 0, 9000, 18000 with i, so every third edit is a pure insertion. The
        // minimum keeps the removed stretch inside the text.
        const qsizetype length =
            pick(std::min<qsizetype>(expected.size() - position, 9000 * (i % 3)));
        // Now and then line breaks, which the buffer counts.
        const QString with(pick(i % 7 == 0 ? 20000 : 5), QChar(i % 5 == 0 ? u'\n' : u'a' + i % 26));
        buffer.replace(position, length, with);
        expected.replace(position, length, with);
        QCOMPARE(buffer.size(), expected.size());
        QCOMPARE(buffer.lineBreaks(), expected.count(u'\n'));
        // The probe may lie at or near the end, where fewer than 50 characters, or none, are left;
        // mid must then cut short as QString's does.
        const qsizetype probe = pick(expected.size());
        QCOMPARE(buffer.mid(probe, 50), expected.mid(probe, 50));
    }
    QCOMPARE(buffer.toString(), expected);
    // The two pieces must give the whole text in order, wherever the last edit left the gap.
    const auto [before, after] = buffer.parts();
    QCOMPARE(before.toString() + after.toString(), expected);
    // What it holds stays near the text, gap included.
    QVERIFY2(buffer.capacityBytes() <= 2 * expected.size() * 5 / 4 + 5 * 4096 * 2,
             qPrintable(QString::number(buffer.capacityBytes())));
}

void TestFieldText::bufferTakesInsertionsAroundItsGap_data() {
    // Null and empty are different rows: QString() leaves the buffer as constructed, while
    // QString("") is assigned to it.
    QTest::addColumn<QString>("text"); // the buffer's text before; null: never assigned
    QTest::addColumn<int>("position"); // where the gap is moved and filled
    QTest::addColumn<int>("overGap");  // how much longer the insertion is than the gap
    // Rows "gap N": an insertion of the gap's length and N more (or less).

    const QString hundred = QString(100, u'a') + QStringLiteral("z");
    // A buffer never given a text has no gap: one character is one past it.
    QTest::newRow("never assigned, gap +1") << QString() << 0 << 1;
    // One less than the gap, exactly the gap and one more: the last two sides of the edge are
    // where filling it up ends and more room is needed.
    for (int over = -1; over <= 1; ++over) {
        const QByteArray by = (over > 0 ? "+" : "") + QByteArray::number(over);
        QTest::newRow("assigned empty, gap " + by) << QString("") << 0 << over;
        // 101 is the length of the text, a hundred a's and the z, so the gap has all of it in
        // front.
        QTest::newRow("assigned, at its end, gap " + by) << hundred << 101 << over;
        QTest::newRow("assigned, at its start, gap " + by) << hundred << 0 << over;
        QTest::newRow("assigned, inside, gap " + by) << hundred << 50 << over;
    }
}

void TestFieldText::bufferTakesInsertionsAroundItsGap() {
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, overGap);

    ui::TextBuffer buffer;
    if (!text.isNull())
        buffer.assign(text);
    // The gap moves to the place first, as an edit there moves it.
    buffer.replace(position, 0, {});
    // Capacity is in bytes and a character takes two, so half of it less the text's length is the
    // free room in characters. It is measured after the move, since the insertion's length depends
    // on it.
    const qsizetype gap = buffer.capacityBytes() / 2 - buffer.size();
    QString with(gap + overGap, Qt::Uninitialized);
    // Repeating digits instead of one letter, so that characters copied to the wrong place or lost
    // show up in the comparison.
    for (qsizetype i = 0; i < with.size(); ++i)
        with[i] = QChar(char16_t(u'0' + i % 10));
    buffer.replace(position, 0, with);
    QString expected = text;
    expected.insert(position, with);
    QCOMPARE(buffer.size(), expected.size());
    QVERIFY(buffer.toString() == expected);
    const auto [before, after] = buffer.parts();
    QVERIFY(before.toString() + after.toString() == expected);
    // With the insertion at the start or inside, the last character is the old z, behind the
    // inserted text; at the end it is the insertion's own last digit.
    QCOMPARE(buffer.at(buffer.size() - 1), expected.back());
}

void TestFieldText::readsAsParseNumberDoes_data() {
    QTest::addColumn<QString>("text");

    // 1,048,576 zeros: enough that the digits that matter stand far from the sign or the start.
    const QString megabyte(1 << 20, u'0');
    QTest::newRow("short") << QStringLiteral("  -42");
    QTest::newRow("a megabyte of nines") << QString(1 << 20, u'9');
    QTest::newRow("zeros, then seven") << megabyte + QStringLiteral("7");
    QTest::newRow("zeros only") << megabyte;
    // The digits after the zeros are 2^31: with a minus the smallest 32-bit number, with the plus
    // of the next row one more than the largest, 2,147,483,647.
    QTest::newRow("a sign, zeros, the smallest number")
        << QStringLiteral("-") + megabyte + QStringLiteral("2147483648");
    QTest::newRow("a sign, zeros, past the largest")
        << QStringLiteral("+") + megabyte + QStringLiteral("2147483648");
    QTest::newRow("spaces, then a number") << QString(1 << 20, u' ') + QStringLiteral("-42");
    QTest::newRow("spaces, then a long number")
        << QString(100, u' ') + QStringLiteral("-") + megabyte + QStringLiteral("12");
    QTest::newRow("a space at the very end") << QStringLiteral("5") + megabyte + u' ';
    QTest::newRow("a second line far down") << QStringLiteral("5") + megabyte + u'\n';
    QTest::newRow("two signs") << QStringLiteral("--") + megabyte;
    QTest::newRow("a dollar and many digits") << QStringLiteral("$") + megabyte;
    QTest::newRow("spaces, then hex") << QString(100, u' ') + QStringLiteral("$FFFFFFFF");
}

void TestFieldText::readsAsParseNumberDoes() {
    QFETCH(QString, text);

    FieldText model;
    model.setText(text);
    // parseNumber on the plain string is the measure throughout; the rows carry no expected number
    // of their own.
    QCOMPARE(model.number(), ui::parseNumber(text));
    // After edits too, which keep their counts.
    model.replace(text.size() / 2, text.size() / 2 + 1, QStringLiteral("x"),
                  FieldText::Edit::Typing);
    QString edited = text;
    // QString takes a length here where the model takes an end position. For "  -42" both replace
    // index 2, the sign, and give "  x42".
    edited.replace(text.size() / 2, 1, QStringLiteral("x"));
    QCOMPARE(model.number(), ui::parseNumber(edited));
    // Undo is an edit too: the reading must come back to that of the first text, with the x no
    // longer counted.
    model.undo();
    QCOMPARE(model.number(), ui::parseNumber(text));
    // An insertion at 0 puts a digit ahead of any leading spaces, sign or zeros: "  -42" becomes
    // "7  -42".
    model.replace(0, 0, QStringLiteral("7"), FieldText::Edit::Typing);
    QCOMPARE(model.number(), ui::parseNumber(QStringLiteral("7") + text));
}

void TestFieldText::editsAndUndoAsQtsDocument_data() {
    // The rows give no expected results: Qt's document supplies them after every step. The start
    // is the cursor's place before the first step, and steps are parted by " | ", with the spaces.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("steps");

    // The three accented letters fill units 2 to 7 and the two emoji, each with its skin tone, 8
    // to 15. Five Deletes from 2 therefore leave "12 34 ".
    const QString marks =
        QStringLiteral("12e\u0301e\u0301e\u0301\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD 34 ");
    QTest::newRow("typing merges") << "abcd" << 2 << "t:567 | z | y";
    QTest::newRow("typing over a selection joins the typing after it")
        << "abcd" << 2 << "sel:2,1 | t:78 | z | y";
    QTest::newRow("Backspaces merge") << "abcdef" << 5 << "bs | bs | bs | z | y";
    QTest::newRow("Deletes merge") << "abcdef" << 1 << "del | del | del | z | y";
    // The steps take c, d, b and e in turn and leave "af", with the cursor at 1.
    QTest::newRow("Backspaces and Deletes at one place merge")
        << "abcdef" << 3 << "bs | del | bs | del | z";
    // The Backspaces take c, the line break, b and a, and leave "d".
    QTest::newRow("Backspace over a line break is a step of its own")
        << "ab\ncd" << 4 << "bs | bs | bs | bs | z | z | z | y";
    QTest::newRow("Delete over a line break is a step of its own")
        << "ab\ncd" << 1 << "del | del | del | z | z | z";
    // The move to 1 makes the first Backspace take the a; the second finds the cursor at 0 and has
    // nothing to take.
    QTest::newRow("Backspace over text typed at other times")
        << "abcd" << 2 << "t:7 | sel:1,1 | bs | bs | z | z";
    QTest::newRow("Backspace over typed and given text")
        << "abcd" << 4 << "t:78 | bs | bs | bs | bs | z | z";
    QTest::newRow("Backspace over typed and given lines")
        << "ab\ncd" << 5 << "t:78 | bs | bs | bs | z | z";
    QTest::newRow("Deletes of combining marks and emoji undo as one")
        << marks << 2 << "del | del | del | del | del | z";
    // From 17 the Backspaces take the space, then a skin tone, its thumb and the other skin tone:
    // one code point at a time, so the first thumb stays.
    QTest::newRow("Backspaces of emoji undo as one") << marks << 17 << "bs | bs | bs | bs | z";
    QTest::newRow("typing joins a paste") << "abcd" << 2 << "paste:6 | t:55 | z | y";
    QTest::newRow("typing joins a paste after a move")
        << "abcd" << 2 << "paste:6 | sel:2,2 | sel:3,3 | t:5 | z | z";
    QTest::newRow("a paste at the very start") << "abcd" << 0 << "paste:X | z | y";
    QTest::newRow("a paste at the very start of lines") << "ab\ncd" << 0 << "paste:X | z | y";
    QTest::newRow("a paste of lines at the very start") << "ab\ncd" << 0 << "paste:1\\n2 | z | y";
    QTest::newRow("a paste starting with a line break at the very start")
        << "ab\ncd" << 0 << "paste:\\n2 | z | y | z";
    QTest::newRow("a paste of a line break at the start of an empty first line")
        << "\nab" << 0 << "paste:\\n | z | y";
    QTest::newRow("a paste at the start, then typing") << "abcd" << 0 << "paste:X | t:5 | z";
    QTest::newRow("a paste over a selection at the start")
        << "abcd" << 1 << "sel:1,0 | paste:X | z";
    QTest::newRow("a paste at a later line's start") << "ab\ncd" << 3 << "paste:X | z";
    QTest::newRow("a paste of lines, then typing")
        << "abcd" << 2 << "paste:1\\n2\\n | t:3 | z | z | y | y";
    QTest::newRow("a paste of lines ending in text, then typing")
        << "abcd" << 2 << "paste:1\\n2 | t:3 | z | y";
    QTest::newRow("an empty paste over a selection") << "abcd" << 2 << "sel:2,1 | paste: | z";
    QTest::newRow("a cut, then typing") << "abcdef" << 2 << "sel:1,4 | cut | t:9 | z | z";
    QTest::newRow("select all, type, undo") << "ab\ncd\nef" << 2 << "sel:0,8 | t:9 | z | y";
    QTest::newRow("typing a line break") << "abcd" << 2 << "t:5\n6 | z | z | y | y";
    // There are two edits, the typed 5 and the cut, so the third undo and the third redo find
    // nothing to do.
    QTest::newRow("undo past the start, redo past the end")
        << "abcd" << 2 << "t:5 | sel:0,1 | cut | z | z | z | y | y | y";
    QTest::newRow("typing after an undone paste, where the paste took the store's places")
        << "abcd" << 2 << "t:5 | sel:1,1 | paste:X | z | sel:3,3 | t:6 | z | z | y | y";
    // The first redo comes after a new edit and must find nothing; the text stays "ab6cd". The
    // last one follows an undo and brings the 6 back.
    QTest::newRow("an edit after undo drops the redo")
        << "abcd" << 2 << "t:5 | z | t:6 | y | z | y";
    // The single deletions take 17 to 22 of the text, three on each side of the cursor; the two
    // selections after them run backwards and go whole.
    QTest::newRow("mixed deletions undone three times")
        << QStringLiteral("11 22 33 44 55 66 77 88 99") << 20
        << "bs | bs | bs | del | del | del | sel:12,5 | bs | sel:5,0 | del | z | z | z";
}

void TestFieldText::editsAndUndoAsQtsDocument() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(QString, steps);

    FieldText model;
    model.setText(text);
    model.select(start, start);
    QTextDocument document;
    // setPlainText also empties the document's undo history, so both sides begin with nothing to
    // undo.
    document.setPlainText(text);
    QTextCursor cursor(&document);
    cursor.setPosition(start);

    QStringList done;
    for (const QString& step : steps.split(QStringLiteral(" | "))) {
        // The steps so far go into the message, so a failure shows the shortest run of the row
        // that leads to it.
        done += step;
        act(step, model, document, cursor);
        const QString where = QStringLiteral(" after ") + done.join(QStringLiteral(" | "));
        QVERIFY2(model.toString() == documentText(document),
                 qPrintable(QStringLiteral("text '%1', not '%2'")
                                .arg(model.toString(), documentText(document)) +
                            where));
        // The anchor is compared as well, so a selection left standing, or lost, shows even where
        // the text agrees.
        QVERIFY2(model.cursor() == cursor.position() && model.anchor() == cursor.anchor(),
                 qPrintable(QStringLiteral("cursor %1 (anchor %2), not %3 (%4)")
                                .arg(model.cursor())
                                .arg(model.anchor())
                                .arg(cursor.position())
                                .arg(cursor.anchor()) +
                            where));
        // This catches a step recorded for an edit that changed nothing, or a redo kept too long,
        // before any later undo would show it in the text.
        QCOMPARE(model.canUndo(), document.isUndoAvailable());
        QCOMPARE(model.canRedo(), document.isRedoAvailable());
    }
}

void TestFieldText::undoKeepsAtMostItsCap() {
    // A cap of 1 MiB and pastes of 100 KiB, each followed by a move so that
    // none merges: the oldest go, the newest stay.
    constexpr qsizetype cap = qsizetype{1} << 20;
    FieldText model(cap);
    model.setText(QStringLiteral("1"));
    const QString chunk(50 * 1024, u'7'); // 100 KiB of text
    for (int i = 0; i < 40; ++i) {
        // With everything selected, each paste replaces the one before, and its undo step has to
        // keep those 100 KiB.
        model.select(0, model.size());
        model.replaceSelection(chunk + QString::number(i), FieldText::Edit::Paste);
        QVERIFY2(model.history().bytes() <= cap,
                 qPrintable(QString::number(model.history().bytes())));
    }
    int undone = 0;
    while (model.undo())
        ++undone;
    // Each paste over the last keeps the text it replaced: about nine fit.
    QVERIFY2(undone >= 5 && undone < 40, qPrintable(QString::number(undone)));
    // The number at the end tells the pastes apart. The last is 39 and every undo goes back one:
    // after nine, say, the text must end in 30.
    QCOMPARE(model.toString(), chunk + QString::number(39 - undone));
    // Redo brings back the newest.
    while (model.redo()) {
    }
    QCOMPARE(model.toString(), chunk + QStringLiteral("39"));

    // A step larger than the cap is kept while it is the newest.
    const QString big(cap, u'5');
    // The text has as many characters as the cap has bytes, so it takes 2 MiB, twice the cap.
    model.select(0, model.size());
    model.replaceSelection(big, FieldText::Edit::Paste);
    model.select(0, model.size());
    // The removal's step must hold all 2 MiB by itself. Dropping it for its size would leave the
    // last edit without an undo, which the next check would show.
    model.replaceSelection({}, FieldText::Edit::Command);
    QVERIFY(model.undo());
    QCOMPARE(model.toString(), big);
}

void TestFieldText::undoCountsItsCapInBytes() {
    // Two removals of 20,000 characters: 40,000 bytes each, which a cap of
    // 64 KiB holds one of.
    FieldText model(qsizetype{64} << 10);
    model.setText(QString(40000, u'7'));
    model.select(0, 20000);
    model.replaceSelection({}, FieldText::Edit::Command);
    // 20,000 characters counted as characters would stay below this bound.
    QVERIFY2(model.history().bytes() >= 40000, qPrintable(QString::number(model.history().bytes())));
    // The second removal brings the total to 80,000 bytes, over the 65,536 of the cap, so the
    // first has to go. Counted in characters, 40,000 would fit and both would stay.
    model.select(0, 20000);
    model.replaceSelection({}, FieldText::Edit::Command);
    QVERIFY(model.undo());
    // The second removal emptied the text; taking it back returns its 20,000 characters, and the
    // first removal can no longer be undone.
    QCOMPARE(model.size(), 20000);
    QVERIFY(!model.undo());
}

void TestFieldText::roundsOfPasteAndUndoKeepNothing() {
    // A paste keeps no copy of its text until it is taken back, and the next
    // paste drops what was taken back.
    FieldText model;
    model.setText(QStringLiteral("1"));
    // 2^19 characters of two bytes each make the megabyte.
    const QString megabyte(1 << 19, u'3');
    for (int i = 0; i < 200; ++i) {
        model.replaceSelection(megabyte, FieldText::Edit::Paste);
        // The pasted text is in the buffer now, so the history may hold little more than its
        // bookkeeping.
        QVERIFY(model.history().bytes() < 4096);
        QVERIFY(model.undo());
        QCOMPARE(model.toString(), QStringLiteral("1"));
        // Taken back, the text moves to the history for a redo: one copy of it, not one for each
        // round so far.
        QVERIFY(model.history().bytes() < (1 << 20) + 4096);
        // Even rounds go through a redo as well, odd ones do not. Either way the round ends in an
        // undo, so the next paste meets a redo it has to drop.
        if (i % 2 == 0) {
            // Done again, the text is the document's alone once more.
            QVERIFY(model.redo());
            QVERIFY(model.history().bytes() < 4096);
            QVERIFY(model.undo());
        }
    }
    // The buffer held a megabyte in every round; with one character left it must have given that
    // room back.
    QVERIFY(model.buffer().capacityBytes() < 64 * 1024);
}

void TestFieldText::aNewTextCannotBeUndone() {
    FieldText model;
    model.setText(QStringLiteral("12"));
    // This leaves a step to undo, without which the checks below would prove nothing.
    model.replaceSelection(QStringLiteral("3"), FieldText::Edit::Typing);
    model.setText(QStringLiteral("45"));
    QVERIFY(!model.canUndo());
    QVERIFY(!model.undo());
    QCOMPARE(model.toString(), QStringLiteral("45"));
    // The cursor goes to the end of the new text, not to where the typing had left it.
    QCOMPARE(model.cursor(), 2);
}

// Supplies main with an application object. The moc output is included after it because the
// Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestFieldText)
#include "test_field_text.moc"
