// A pasted text read a slice at a time (PastedText) against the whole read
// at once, as a paste of it made in one piece reads it; and a paste landed
// from the room it was written into (PasteInsertion, FieldText::landPaste)
// against the same paste made at once with FieldText::replace, in its text,
// cursor and undo.

#include "ui/field/field_text.h"
#include "ui/field/paste_insertion.h"
#include "ui/field/pasted_text.h"
#include "ui/field/selection_offer.h"
#include "ui/field/selection_text.h"
#include "ui/field/text_navigation.h"

#include <QtTest>

#include <random>

using ui::FieldText;
using ui::PastedText;
using ui::SelectionFormat;

namespace {

// Every slice of about `length` in turn, as PasteInsertion writes them,
// dropping the bytes read as it goes.
QString bySlices(PastedText pasted, qsizetype length) {
    QString text;
    bool afterReturn = false;
    for (qsizetype from = 0; from < pasted.sourceLength();) {
        const qsizetype to = pasted.sliceEnd(from, length);
        if (to <= from)
            return QStringLiteral("a slice ended where it began, at %1").arg(from);
        std::vector<char16_t> room(std::size_t(to - from));
        qsizetype decoded = 0;
        const qsizetype written = pasted.write(from, to, room.data(), afterReturn, &decoded);
        if (decoded > to - from)
            return QStringLiteral("a slice wrote past its room, at %1").arg(from);
        text += QStringView(room.data(), written);
        from = to;
        pasted.dropBefore(from);
    }
    return text;
}

} // namespace

class TestPastedText : public QObject {
    Q_OBJECT

private slots:
    void bytesReadInSlicesAsTheWhole_data();
    void bytesReadInSlicesAsTheWhole();
    void ownTextReadInSlicesAsTheWhole();
    void offeredTextReadInSlicesAsTheWhole();
    void landedPasteIsThePasteMadeAtOnce_data();
    void landedPasteIsThePasteMadeAtOnce();
    void aChangeUnderThePasteGivesItUp();
};

void TestPastedText::bytesReadInSlicesAsTheWhole_data() {
    QTest::addColumn<SelectionFormat>("format");
    QTest::newRow("UTF-8") << SelectionFormat::Utf8String;
    QTest::newRow("text/plain, read as UTF-8") << SelectionFormat::PlainMime;
    QTest::newRow("Latin-1") << SelectionFormat::Latin1;
}

void TestPastedText::bytesReadInSlicesAsTheWhole() {
    QFETCH(SelectionFormat, format);
    // Bytes of every kind a sequence is made of, broken ones too, line
    // breaks of every form and a byte-order mark; come in parts of any
    // size, kept in blocks of a few bytes, and read in slices of a few.
    const char pool[] = {'a',    '7',    '\r',   '\n',   '\xEF', '\xBB', '\xBF', '\xE2',
                         '\x82', '\xAC', '\xF0', '\x9F', '\x98', '\x80', '\xC3', '\xA9',
                         '\xFF', '\xC0', '\xED', '\xA0', '\xF4', '\x90', '\0',   '\xE2'};
    std::mt19937 random(20270103);
    for (int round = 0; round < 20000; ++round) {
        QByteArray whole;
        const int size = std::uniform_int_distribution<int>(1, 60)(random);
        for (int i = 0; i < size; ++i)
            whole += pool[std::uniform_int_distribution<std::size_t>(0, sizeof pool - 1)(random)];
        const qsizetype blockBytes = std::uniform_int_distribution<qsizetype>(1, 24)(random);
        QList<QByteArray> blocks;
        for (qsizetype from = 0; from < whole.size();) {
            const qsizetype part = std::uniform_int_distribution<qsizetype>(1, 12)(random);
            PastedText::appendPart(blocks, whole.mid(from, part), blockBytes);
            from += part;
        }
        const PastedText pasted(format, blocks);
        QCOMPARE(pasted.toString(), ui::selectionText(format, whole));
        const qsizetype slice = std::uniform_int_distribution<qsizetype>(8, 20)(random);
        const QString expected = ui::documentText(ui::selectionText(format, whole));
        if (bySlices(pasted, slice) != expected)
            QFAIL(qPrintable(QStringLiteral("%1 in blocks of %2, slices of %3")
                                 .arg(QString::fromLatin1(whole.toHex()))
                                 .arg(blockBytes)
                                 .arg(slice)));
    }
}

void TestPastedText::ownTextReadInSlicesAsTheWhole() {
    // Surrogate pairs are never parted, so what counts characters written
    // right to left sees each whole.
    const char16_t pool[] = {u'1', u'\r', u'\n', 0x2029, 0xFDD0, 0xD83D, 0xDE00, 0x05D0, 0xFEFF};
    std::mt19937 random(3);
    for (int round = 0; round < 20000; ++round) {
        QString whole;
        const int size = std::uniform_int_distribution<int>(1, 60)(random);
        for (int i = 0; i < size; ++i)
            whole += QChar(
                pool[std::uniform_int_distribution<std::size_t>(0, std::size(pool) - 1)(random)]);
        const PastedText pasted(whole);
        const qsizetype slice = std::uniform_int_distribution<qsizetype>(8, 20)(random);
        for (qsizetype from = 0; from < whole.size();) {
            const qsizetype to = pasted.sliceEnd(from, slice);
            QVERIFY(to > from);
            QVERIFY2(to == whole.size() || !whole[to - 1].isHighSurrogate() ||
                         !whole[to].isLowSurrogate(),
                     "a slice parted a surrogate pair");
            from = to;
        }
        QCOMPARE(bySlices(pasted, slice), ui::documentText(whole));
    }
}

void TestPastedText::offeredTextReadInSlicesAsTheWhole() {
    // A field's offer, its text split into pieces by the edits after it,
    // read a slice at a time: what the offer gives made whole, then read as
    // any text of this program's is.
    const char16_t pool[] = {u'1',    u'\r',   u'\n',   0x2028, 0x2029, 0xFDD0,
                             0x00A0, 0xD83D, 0xDE00, 0x05D0, u' '};
    std::mt19937 random(5);
    const auto below = [&random](qsizetype n) {
        return std::uniform_int_distribution<qsizetype>(0, n - 1)(random);
    };
    const auto some = [&](int most) {
        QString text;
        for (qsizetype i = below(most) + 1; i > 0; --i)
            text += QChar(pool[below(qsizetype(std::size(pool)))]);
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        FieldText field;
        field.setText(some(80));
        const qsizetype start = below(field.size());
        const ui::SelectionOffer offer(field, start, start + 1 + below(field.size() - start));
        for (qsizetype edits = below(12); edits > 0; --edits) {
            const qsizetype from = below(field.size() + 1);
            const qsizetype to = from + below(field.size() - from + 1);
            field.replace(from, to, below(3) == 0 ? QString() : some(6), FieldText::Edit::Command);
        }
        const QString whole = offer.text();
        const qsizetype slice = 8 + below(13);
        QCOMPARE(bySlices(PastedText(offer.kept()), slice), ui::documentText(whole));
        QCOMPARE(PastedText(offer.kept()).toString(), whole);
        const qsizetype from = below(whole.size() + 1);
        const qsizetype to = from + below(whole.size() - from + 1);
        std::vector<char16_t> part(std::size_t(to - from));
        offer.kept()->write(from, to, part.data());
        ui::SelectionOffer::asOffered(part.data(), to - from);
        QCOMPARE(QStringView(part.data(), to - from), QStringView(whole).sliced(from, to - from));
    }
}

void TestPastedText::landedPasteIsThePasteMadeAtOnce_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("pasted");
    const QString lines = QStringLiteral("12\r\n34\n5");
    QTest::newRow("at the end") << QStringLiteral("123") << 3 << 3 << QStringLiteral("456");
    QTest::newRow("at the start") << QStringLiteral("123") << 0 << 0 << QStringLiteral("45");
    QTest::newRow("at the start, a line break first")
        << QStringLiteral("123") << 0 << 0 << QStringLiteral("\n45");
    QTest::newRow("over a selection in lines") << QStringLiteral("1\n2\n3") << 1 << 4 << lines;
    QTest::newRow("over all") << QStringLiteral("99") << 0 << 2 << lines;
    // What is left is far smaller than the room was: the text is made anew.
    QTest::newRow("a short paste over a long selection")
        << QString(100000, u'7') << 0 << 99990 << QStringLiteral("1");
    QTest::newRow("nothing to paste")
        << QStringLiteral("123") << 1 << 2 << QStringLiteral("\xFEFF");
}

void TestPastedText::landedPasteIsThePasteMadeAtOnce() {
    QFETCH(QString, before);
    QFETCH(int, anchor);
    QFETCH(int, cursor);
    QFETCH(QString, pasted);
    FieldText atOnce;
    atOnce.setText(before);
    atOnce.select(anchor, cursor);
    // As the field pastes a text of its own at once.
    const QString text = ui::documentText(QString::fromUtf8(pasted.toUtf8()));
    if (!text.isEmpty())
        atOnce.replaceSelection(text, FieldText::Edit::Paste);

    FieldText landed;
    landed.setText(before);
    landed.select(anchor, cursor);
    ui::PasteInsertion insertion(landed, [&](qsizetype start, qsizetype stop, qsizetype length,
                                             const FieldText::Counts& counts) {
        landed.landPaste(start, stop, length, counts);
    });
    insertion.start(PastedText(SelectionFormat::Utf8String, pasted.toUtf8()));
    QVERIFY(!insertion.underWay());

    const auto same = [&] {
        QCOMPARE(landed.toString(), atOnce.toString());
        QCOMPARE(landed.cursor(), atOnce.cursor());
        QCOMPARE(landed.anchor(), atOnce.anchor());
        QCOMPARE(landed.lineBreaks(), atOnce.lineBreaks());
        QCOMPARE(landed.buffer().lineBreaks(), atOnce.buffer().lineBreaks());
        QCOMPARE(landed.number(), atOnce.number());
    };
    same();
    // Typing after it joins it in one undo step, which takes it all back.
    for (FieldText* field : {&atOnce, &landed})
        field->replaceSelection(QStringLiteral("8"), FieldText::Edit::Typing);
    same();
    QCOMPARE(landed.undo(), atOnce.undo());
    same();
    QCOMPARE(landed.undo(), atOnce.undo());
    same();
    QCOMPARE(landed.redo(), atOnce.redo());
    same();
}

void TestPastedText::aChangeUnderThePasteGivesItUp() {
    // A change that comes anyway while a paste is under way moves what the
    // paste was to go over: the paste is given up rather than put in where
    // the selection no longer is.
    FieldText text;
    text.setText(QStringLiteral("12"));
    int landings = 0;
    ui::PasteInsertion insertion(
        text, [&](qsizetype, qsizetype, qsizetype, const FieldText::Counts&) { ++landings; });
    QSignalSpy ended(&insertion, &ui::PasteInsertion::landed);
    insertion.start(PastedText(QString(ui::PasteInsertion::SliceLength * 3, u'5')));
    QVERIFY(insertion.underWay());
    text.replace(0, 0, QStringLiteral("3"), FieldText::Edit::Typing);
    insertion.finish();
    QVERIFY(!insertion.underWay());
    QCOMPARE(landings, 0);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(text.toString(), QStringLiteral("312"));
}

QTEST_MAIN(TestPastedText)
#include "test_pasted_text.moc"
