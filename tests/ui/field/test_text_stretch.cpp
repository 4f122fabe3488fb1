// The stretch of a long text that the field's edit box holds (TextStretch),
// at its edges: which texts go to the box whole, and that every place of the
// text the box holds maps to the place where the box holds its character,
// and back, at both ends of the stretch and of the next line's piece; an
// edit made in the box from the stretch's end into the next line's piece.
// The stretch is given the field's own edit box, as the field gives it.

#include "ui/field/field_box.h"
#include "ui/field/field_text.h"
#include "ui/field/text_stretch.h"

#include <QApplication>
#include <QtTest>

using ui::FieldText;
using ui::TextStretch;

namespace {

// Digits and letters, so that a character out of place shows.
QString lineOf(qsizetype length, char16_t first) {
    QString line(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        line[i] = QChar(char16_t(first + i % 26));
    return line;
}

// A field's edit box given `text` through its stretch, the box in a widget
// of its own as in the field.
struct Shown {
    explicit Shown(const QString& text) { stretch.setText(text); }
    QWidget field;
    ui::FieldBox edit{&field, 0};
    FieldText model;
    TextStretch stretch{&edit, model};
};

} // namespace

class TestTextStretch : public QObject {
    Q_OBJECT

private slots:
    void shortTextsGoWhole_data();
    void shortTextsGoWhole();
    void placesMapBothWays_data();
    void placesMapBothWays();
    void anEditFromTheStretchsEndIntoTheNextLine_data();
    void anEditFromTheStretchsEndIntoTheNextLine();
};

void TestTextStretch::shortTextsGoWhole_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");

    QTest::newRow("4,095 characters") << lineOf(4095, u'a') << true;
    QTest::newRow("4,096 characters") << lineOf(4096, u'a') << true;
    QTest::newRow("4,097 characters") << lineOf(4097, u'a') << false;
    QTest::newRow("4,096 characters in lines")
        << lineOf(2047, u'a') + u'\n' + lineOf(2048, u'A') << true;
    QTest::newRow("4,097 characters in lines")
        << lineOf(2048, u'a') + u'\n' + lineOf(2048, u'A') << false;
}

void TestTextStretch::shortTextsGoWhole() {
    QFETCH(QString, text);
    QFETCH(bool, whole);

    Shown shown(text);
    ui::FieldBox& edit = shown.edit;
    TextStretch& stretch = shown.stretch;
    for (const qsizetype at : {qsizetype(0), text.size() / 2, text.size()}) {
        stretch.select(at, at);
        QCOMPARE(stretch.holdsWholeText(), whole);
        QCOMPARE(edit.toPlainText() == text, whole);
    }
}

void TestTextStretch::placesMapBothWays_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");

    const QString longLine = lineOf(20000, u'a');
    const QString shortLine = lineOf(300, u'A');
    QTest::newRow("a long line, in its middle") << longLine << 10000;
    QTest::newRow("a long line, near its start") << longLine << 10;
    QTest::newRow("a long line, near its end") << longLine << 19990;
    QTest::newRow("a long line, a short one after, near the long one's start")
        << longLine + u'\n' + shortLine << 100;
    QTest::newRow("a long line, a long one after, in the first's middle")
        << longLine + u'\n' + longLine << 10000;
    QTest::newRow("a short line, a long one after") << shortLine + u'\n' + longLine << 150;
    QTest::newRow("lines, on the last") << longLine + u'\n' + shortLine + u'\n' + longLine
                                         << 20000 + 1 + 300 + 1 + 500;
}

void TestTextStretch::placesMapBothWays() {
    QFETCH(QString, text);
    QFETCH(int, cursor);

    Shown shown(text);
    ui::FieldBox& edit = shown.edit;
    TextStretch& stretch = shown.stretch;
    stretch.select(cursor, cursor);
    QVERIFY(!stretch.holdsWholeText());
    const QString box = edit.toPlainText();
    // Every place of the stretch, its ends too, is where the box holds it,
    // and that place in the box stands for it.
    const qsizetype start = stretch.stretchStart();
    const qsizetype stop = start + stretch.stretchLength();
    for (qsizetype at = start; at <= stop; ++at) {
        const int inBox = stretch.boxPosition(at);
        QCOMPARE(stretch.boxPlace(at), inBox);
        QCOMPARE(stretch.textPosition(inBox), at);
        if (at < stop)
            QCOMPARE(box.at(inBox), text.at(at));
    }
    // Past the stretch: each place of the box maps to a place of the text,
    // and that place back to the same place of the box wherever the box
    // holds that character.
    for (int inBox = stretch.boxPlace(stop); inBox <= box.size(); ++inBox) {
        const qsizetype at = stretch.textPosition(inBox);
        QVERIFY(at >= stop && at <= text.size());
        if (at > stop && at < text.size() && stretch.boxPlace(at) == inBox &&
            inBox < box.size())
            QCOMPARE(box.at(inBox), text.at(at));
    }
}

void TestTextStretch::anEditFromTheStretchsEndIntoTheNextLine_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("typed");
    QTest::newRow("typed over") << int(FieldText::Edit::Typing) << QStringLiteral("x");
    QTest::newRow("Backspace") << int(FieldText::Edit::Backspace) << QString();
    QTest::newRow("cut") << int(FieldText::Edit::Command) << QString();
}

void TestTextStretch::anEditFromTheStretchsEndIntoTheNextLine() {
    // A long line cut at the stretch's end, and the next line's piece below
    // it: a selection made in the box from that end into the piece (a drag)
    // and then replaced takes all the text it stands for, the rest of the
    // long line the box never held included, as in Qt's box holding it all.
    QFETCH(int, source);
    QFETCH(QString, typed);
    const QString longLine = lineOf(20000, u'a');
    const QString text = longLine + u'\n' + longLine;
    Shown shown(text);
    ui::FieldBox& edit = shown.edit;
    FieldText& model = shown.model;
    TextStretch& stretch = shown.stretch;
    stretch.select(10000, 10000);
    const qsizetype stop = stretch.stretchStart() + stretch.stretchLength();
    QVERIFY(stop < longLine.size());
    const int end = stretch.boxPosition(stop);
    const int inNext = end + (int(edit.toPlainText().size()) - end) / 2;
    const qsizetype to = stretch.textPosition(inNext);
    QVERIFY(to > longLine.size());
    {
        TextStretch::EditScope scope(stretch, static_cast<FieldText::Edit>(source));
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(end);
        cursor.setPosition(inNext, QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
        QCOMPARE(model.anchor(), stop);
        QCOMPARE(model.cursor(), to);
        if (typed.isEmpty())
            cursor.removeSelectedText();
        else
            cursor.insertText(typed);
    }
    const QString expected = text.left(stop) + typed + text.mid(to);
    QCOMPARE(model.toString(), expected);
    QCOMPARE(model.cursor(), stop + typed.size());
    QCOMPARE(model.anchor(), model.cursor());
    // One step undoes it all.
    stretch.undo();
    QCOMPARE(model.toString(), text);
}

QTEST_MAIN(TestTextStretch)
#include "test_text_stretch.moc"
