// TextWidths against Qt's own layout of the whole line: every width, every
// place found and every line's width must be the very number QTextLayout
// gives (QTextLine::cursorToX differences), bit for bit, for texts of digits,
// every ASCII and Latin-1 pair, Cyrillic, zero-width spaces, combining marks,
// emoji, ligatures, Hebrew after Latin and lines far longer than one of Qt's
// layout items. Run under the system's fontconfig (slight hinting:
// fractional advances) and again under full hinting (whole-pixel advances).
#include "ui/field/text_buffer.h"
#include "ui/field/text_widths.h"
#include "ui/fonts.h"
#include "ui/window_layout.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QRandomGenerator>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

using ui::TextBuffer;
using ui::TextWidths;

namespace {

QFont fieldFont() {
    // The font the window gives its fields.
    const ui::WindowLayout layout;
    return ui::layoutFont(layout.fontFamily, layout.fontHeight);
}

QString repeated(QStringView piece, qsizetype length) {
    QString text;
    text.reserve(length + piece.size());
    while (text.size() < length)
        text += piece;
    text.truncate(length);
    return text;
}

QString every(char16_t first, char16_t last, QStringView before = {}) {
    QString text;
    for (char16_t c = first; c <= last; ++c) {
        text += before;
        text += QChar(c);
    }
    return text;
}

// Each pair of `first`..`last` as neighbours: a line for each first one.
QString everyPair(char16_t first, char16_t last) {
    QStringList lines;
    for (char16_t a = first; a <= last; ++a)
        if (QChar(a).isPrint())
            lines << every(first, last, QString(QChar(a)));
    return lines.join(u'\n');
}

// Qt's layout of one line, as the field's edit box lays it out.
struct Reference {
    explicit Reference(const QString& line) {
        layout.setText(line);
        layout.setFont(fieldFont());
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        // The direction Qt would find for itself, found once: Qt looks for it
        // over the whole line at every cursorToX of a line without letters.
        option.setTextDirection(line.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
    }
    qreal x(qsizetype position) const { return layout.lineAt(0).cursorToX(int(position)); }
    bool between(qsizetype position) const { return layout.isValidCursorPosition(int(position)); }
    QTextLayout layout;
};

} // namespace

class TestTextWidths : public QObject {
    Q_OBJECT

private slots:
    void hintingAsConfigured();
    void matchesQtsLayout_data();
    void matchesQtsLayout();
    void tablesBoundedOverManyCharacters();
    void measuredAnewAfterAnEdit();
    void shortLinesKeptByTheirText();
    void boundedOnlyWhereQtsLayoutIsShort_data();
    void boundedOnlyWhereQtsLayoutIsShort();

private:
    void checkLine(const TextWidths& widths, const TextBuffer& text, qsizetype start, qsizetype end,
                   QRandomGenerator& random);
};

void TestTextWidths::hintingAsConfigured() {
    // The second run must really see whole-pixel advances, or it proves
    // nothing more than the first.
    const QString expected = qEnvironmentVariable("FIVECHARTS_EXPECT_HINTING");
    const qreal digit = QFontMetricsF(fieldFont()).horizontalAdvance(u'1');
    QCOMPARE(QFontInfo(fieldFont()).family(), QStringLiteral("DejaVu Sans"));
    if (expected == u"full")
        QCOMPARE(digit, qreal(qRound(digit)));
    else
        QVERIFY2(digit != qreal(qRound(digit)), qPrintable(QString::number(digit)));
}

void TestTextWidths::matchesQtsLayout_data() {
    QTest::addColumn<QString>("text");
    const QString digits = QStringLiteral("123 45-6 ");
    QTest::newRow("digits and spaces") << QStringLiteral("0123456789 00 11 9.5 -7 +3,1");
    QTest::newRow("123 45-6 runs") << repeated(digits, 2000);
    QTest::newRow("123 45-6, 100,000 characters") << repeated(digits, 100000);
    QTest::newRow("every printable ASCII pair") << everyPair(0x20, 0x7e);
    QTest::newRow("every Latin-1 pair") << everyPair(0xa0, 0xff);
    QTest::newRow("Latin-1 letters after ASCII ones")
        << QStringLiteral("Àvec Ÿ-Tà «AV» Ýou 'Ţ' ñ,ÿ.") + every(0xc0, 0xff, u"V") +
               every(0xc0, 0xff, u"T");
    QTest::newRow("Cyrillic")
        << QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю. ГГ-Г.") +
               every(0x410, 0x44f, u"Г") + every(0x410, 0x44f, u"у");
    QTest::newRow("Cyrillic pairs") << everyPair(0x410, 0x44f);
    QTest::newRow("Latin, Cyrillic and Greek runs")
        << QStringLiteral("AV-Я-AV. Я.A 1-A Г.V AVΓΑ-V \"V\" Ω.A 12 AV ЯV, TЯ");
    QTest::newRow("digits before a letter")
        << QStringLiteral("12 34 -. AV") + repeated(digits, 9000) + QStringLiteral("Ж-AV");
    QTest::newRow("kerned pairs over many items") << repeated(u"AV", 20000);
    QTest::newRow("kerned pairs after a tab")
        << QStringLiteral("AV\t") + repeated(u"T.AVA-", 9000) + QStringLiteral("\tVA");
    QTest::newRow("kerned pairs after a Cyrillic run")
        << repeated(u"Я-", 1001) + repeated(u"AV", 6000) + repeated(u"Г.", 3000) +
               repeated(u"-A", 3000);
    QTest::newRow("ligatures") << QStringLiteral("office ffi fl ff fi fffi -f- fifififi") +
                                      repeated(u"ffl AV f", 6000);
    QTest::newRow("zero-width spaces") << QStringLiteral("1") + QString(5000, QChar(0x200b)) +
                                              QStringLiteral("2 A\u200bV 1\u200b2 T\u200b\u200b.");
    QTest::newRow("zero-width spaces in a long line")
        << repeated(digits, 50000) + QString(5000, QChar(0x200b)) + repeated(u"AV\u200b", 3000);
    QTest::newRow("format characters")
        << QStringLiteral("A\u00adV 1\u200d2 A\u2060V \u200e12 T\u200c.") +
               repeated(u"A\u00ad", 500);
    QTest::newRow("combining marks")
        << QStringLiteral("e\u0301 A\u0300V 5\u0301\u0302\u0303 T\u0323. a\u20dd") +
               repeated(u"o\u0308V", 3000);
    QTest::newRow("a cluster of 3,000 marks in 100,000 characters")
        << repeated(digits, 50000) + QStringLiteral("5") + QString(3000, QChar(0x0301)) +
               QStringLiteral("7") + repeated(digits, 46998);
    QTest::newRow("emoji with skin tones")
        << QStringLiteral(
               "👍🏽 1 👋🏿 2 AV👍🏽VA 🇺🇦 👩‍👩‍👧 ✌️ 1️⃣") +
               repeated(u"12👍🏽", 2000);
    QTest::newRow("the benchmark's mixed text")
        << repeated(u"12 e\u0301 AV\u200b7 👍🏽 fi Ж ", 20000);
    QTest::newRow("the benchmark's kerned words")
        << repeated(u"AVATAR Привет, мир. Tw-yo 12.5 ", 20000);
    QTest::newRow("other scripts")
        << QStringLiteral("漢字12AV ไทย 12 हिन्दी 3 ქართ ნ-V Հայ 4 𝐀𝐁 ℕ") + repeated(u"字.1", 3000);
    QTest::newRow("Hebrew after Latin") << QStringLiteral("abc שלום 123 עולם def 45-6 (AV) ש.");
    QTest::newRow("Hebrew first") << QStringLiteral("שלום abc 123 AV. עולם");
    QTest::newRow("Latin then Hebrew words, 100,000 characters")
        << repeated(u"AV 12 ", 90000) + repeated(u"שלום עולם ", 1000);
    QTest::newRow("Arabic") << QStringLiteral("12 مرحبا 34 AV");
    QTest::newRow("lines ending in overhanging glyphs, soft hyphens and spaces")
        << QStringLiteral("AVf\nff\n1f\nA\u00ad\n12\u00ad\u00ad\n12345   \nf \nf\u200b\n"
                          "\u0444f\nfi\nj\n1\t\n\t\n\u00ad\n\n7");
    QTest::newRow("tabs and control characters")
        << QStringLiteral("1\t2 AV\tVA\t\t3\u0001A\u007fV \u0085 \u00a0AV\u2003V");
    QTest::newRow("lines of different lengths") << repeated(u"A", 96999) + u'\n' +
                                                       repeated(u"B", 3000) + u'\n' + u'\n' +
                                                       QStringLiteral("AV");
}

void TestTextWidths::matchesQtsLayout() {
    QFETCH(QString, text);
    TextBuffer buffer(text);
    // With the buffer's gap inside the text, as after an edit there.
    const qsizetype middle = text.size() / 2;
    buffer.replace(middle, 1, QStringView(text).sliced(middle, 1));
    QCOMPARE(buffer.toString(), text);
    const TextWidths widths(fieldFont());
    QRandomGenerator random(19);
    qsizetype start = 0;
    for (;;) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        checkLine(widths, buffer, start, end, random);
        if (QTest::currentTestFailed() || end == text.size())
            return;
        start = end + 1;
    }
}

void TestTextWidths::checkLine(const TextWidths& widths, const TextBuffer& text, qsizetype start,
                               qsizetype end, QRandomGenerator& random) {
    const Reference reference(text.mid(start, end - start));
    // The places checked: every one in a short line; in a long one, those
    // around the edges of Qt's items (4096 units), around every character
    // that is not a plain one, and a thousand at random.
    std::vector<qsizetype> places;
    const qsizetype length = end - start;
    const auto add = [&](qsizetype offset) {
        for (qsizetype p = offset; p < offset + 3 && p <= length; ++p)
            if (p >= 0 && reference.between(p))
                places.push_back(start + p);
    };
    if (length <= 3000) {
        for (qsizetype p = 0; p <= length; ++p)
            add(p);
    } else {
        add(0);
        add(length - 2);
        for (qsizetype p = 4096; p < length; p += 4096)
            add(p - 2);
        for (qsizetype p = 1; p < length; ++p) {
            const QChar c = text.at(start + p);
            if (c.unicode() > 0x7e && (p < 100 || text.at(start + p - 1).unicode() <= 0x7e))
                add(p - 2);
        }
        for (int i = 0; i < 1000; ++i)
            add(qsizetype(random.bounded(quint64(length))));
    }
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    // Qt's x of the places of the line, as they are needed.
    std::vector<qreal> xs(std::size_t(length + 1));
    std::vector<bool> known(std::size_t(length + 1));
    const auto x = [&](qsizetype position) {
        const auto at = std::size_t(position - start);
        if (!known[at]) {
            xs[at] = reference.x(position - start);
            known[at] = true;
        }
        return xs[at];
    };

    // Qt's width of the line, which its box's scroll range follows.
    QCOMPARE(widths.lineWidth(text, start, end), reference.layout.lineAt(0).naturalTextWidth());
    // From the line's start, to the bit.
    for (const qsizetype p : places) {
        const qreal measured = widths.width(text, start, p);
        if (measured != x(p) - x(start))
            QFAIL(qPrintable(QStringLiteral("width(%1, %2) = %3, Qt: %4 (line %5..%6)")
                                 .arg(start)
                                 .arg(p)
                                 .arg(measured, 0, 'f', 6)
                                 .arg(x(p) - x(start), 0, 'f', 6)
                                 .arg(start)
                                 .arg(end)));
    }
    // Between places within the line, and where a piece reaching a width begins.
    // In a long line mostly nearby places, as a piece shown; a few far apart.
    const int count = int(places.size());
    const int pairs = std::min(count, 400);
    for (int i = 0; i < pairs; ++i) {
        const int first = random.bounded(count);
        const bool far = count <= 400 || i % 20 == 0;
        qsizetype from = places[std::size_t(first)];
        qsizetype to = places[std::size_t(far ? random.bounded(count) : first)];
        if (from > to)
            std::swap(from, to);
        if (!far) { // up to 60 characters on, as a piece shown
            for (int step = random.bounded(60);
                 to < end && (step > 0 || !reference.between(to - start)); --step)
                ++to;
        }
        const qreal expected = x(to) - x(from);
        const qreal measured = widths.width(text, from, to);
        if (measured != expected)
            QFAIL(qPrintable(QStringLiteral("width(%1, %2) = %3, Qt: %4")
                                 .arg(from)
                                 .arg(to)
                                 .arg(measured, 0, 'f', 6)
                                 .arg(expected, 0, 'f', 6)));
        if (far && length > 3000)
            continue; // Qt's answer alone would take too long
        // A width reached at a place, just short of it and just past it.
        qsizetype target = from + qsizetype(random.bounded(quint64(to - from + 1)));
        while (!reference.between(target - start))
            ++target;
        const qreal reach = x(target) - x(from);
        for (const qreal goal : {reach, reach - 1.0 / 64, reach + 1.0 / 64}) {
            // Qt's answer: the first place between characters that reaches it.
            qsizetype answer = to;
            for (qsizetype p = from; p < to; ++p)
                if (reference.between(p - start) && x(p) - x(from) >= goal) {
                    answer = p;
                    break;
                }
            const qsizetype found = widths.positionAt(text, from, to, goal);
            if (found != answer)
                QFAIL(qPrintable(QStringLiteral("positionAt(%1, %2, %3) = %4, Qt: %5")
                                     .arg(from)
                                     .arg(to)
                                     .arg(goal, 0, 'f', 6)
                                     .arg(found)
                                     .arg(answer)));
        }
    }
}

void TestTextWidths::tablesBoundedOverManyCharacters() {
    // More distinct characters than the pair tables hold: the others are
    // measured all the same.
    QString text;
    for (char16_t c = 0x100; c < 0x250; ++c)
        text += QChar(c);
    text += every(0x410, 0x44f, u"V") + every(0x3b1, 0x3c9, u"T") + every(0x20, 0x7e, u"Ŵ");
    const TextBuffer buffer(text);
    const TextWidths widths(fieldFont());
    const Reference reference(text);
    for (qsizetype p = 0; p <= text.size(); ++p)
        if (reference.between(p))
            QCOMPARE(widths.width(buffer, 0, p), reference.x(p));
}

void TestTextWidths::measuredAnewAfterAnEdit() {
    // What is kept of the line last measured in is of that text only: after
    // a line break, a Hebrew word or a tab goes in, the lines are Qt's again.
    TextBuffer text(repeated(u"AV 12 ", 6000));
    const TextWidths widths(fieldFont());
    const auto check = [&] {
        const QString whole = text.toString();
        qsizetype start = 0;
        for (const QString& line : whole.split(u'\n')) {
            const Reference reference(line);
            const qsizetype end = start + line.size();
            QCOMPARE(widths.lineWidth(text, start, end),
                     reference.layout.lineAt(0).naturalTextWidth());
            for (qsizetype p = start; p <= end; p += 997)
                QCOMPARE(widths.width(text, start, p), reference.x(p - start));
            QCOMPARE(widths.width(text, start + 1, end), reference.x(line.size()) - reference.x(1));
            start = end + 1;
        }
    };
    check();
    text.replace(3000, 0, u"\n");
    check();
    text.replace(10, 0, u"\u05e9\u05dc\u05d5\u05dd ");
    check();
    text.replace(10, 5, u"\t");
    check();
    text.replace(3000, 1, u"");
    check();
}

void TestTextWidths::shortLinesKeptByTheirText() {
    // Short lines alike are measured once; each is Qt's width of its own
    // text, also where the same text stands as a part of a longer line.
    const QString whole = QStringLiteral("AV\nAf\nAV\nf\n1\n\nAVAVAVA\nAVAiiii\n12345678\nxAV\nAV");
    const TextBuffer text(whole);
    const TextWidths widths(fieldFont());
    for (int round = 0; round < 2; ++round) {
        qsizetype start = 0;
        for (const QString& line : whole.split(u'\n')) {
            const qsizetype end = start + line.size();
            const Reference reference(line);
            QCOMPARE(widths.boundedLineWidth(text, start, end).value_or(-1),
                     reference.layout.lineAt(0).naturalTextWidth());
            start = end + 1;
        }
    }
}

void TestTextWidths::boundedOnlyWhereQtsLayoutIsShort_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("known"); // whether the bounded measures answer
    // and whether the line's width is known too, which looks back from its
    // end for where Qt's item there starts
    QTest::addColumn<bool>("wholeKnown");

    QTest::newRow("a long line of digits") << repeated(u"123 45-6 ", 1 << 20) << true << true;
    QTest::newRow("digits, longer than is looked back over for an item")
        << repeated(u"123 45-6 ", 3 << 20) << true << false;
    QTest::newRow("kerned words, longer than is walked")
        << repeated(u"AVATAR Привет Tw-yo ", 3 << 20) << false << false;
    QTest::newRow("kerned words") << repeated(u"AVATAR Привет Tw-yo ", 1 << 20) << true << true;
    QTest::newRow("a short line of CJK") << repeated(u"漢字かな", 1000) << true << true;
    QTest::newRow("a long line of CJK") << repeated(u"漢字かな", 100000) << false << false;
    QTest::newRow("a long line of Arabic") << repeated(u"مرحبا بالعالم ", 100000) << false << false;
    QTest::newRow("a long line of emoji")
        << repeated(u"👩‍👩‍👧‍👦 👍🏽 ", 100000) << false << false;
    QTest::newRow("a letter with 60 marks")
        << u'5' + QString(60, QChar(0x301)) + u'7' << true << true;
    QTest::newRow("a letter with 3,000 marks")
        << u'5' + QString(3000, QChar(0x301)) + u'7' << false << false;
    QTest::newRow("zero-width spaces now and then")
        << repeated(u"12 \u200b34 ", 30000) << false << false; // an item of Qt's every 8 units
    QTest::newRow("a few zero-width spaces") << repeated(u"12 \u200b34 ", 3000) << true << true;
}

void TestTextWidths::boundedOnlyWhereQtsLayoutIsShort() {
    // Where the bounded measures answer, it is the answer; where they do not,
    // the line would give Qt's layout more than a bounded piece.
    QFETCH(QString, line);
    QFETCH(bool, known);
    QFETCH(bool, wholeKnown);
    const TextBuffer text(line);
    const TextWidths widths(fieldFont());
    const qsizetype end = line.size();
    const std::optional<qreal> width = widths.boundedWidth(text, 0, end);
    const std::optional<qreal> natural = widths.boundedLineWidth(text, 0, end);
    // (A place near the start needs only the start of a line not laid out
    // whole; one past the end, all of it.)
    const std::optional<qsizetype> place = widths.boundedPositionAt(text, 0, end, 300);
    QCOMPARE(width.has_value(), known);
    QCOMPARE(natural.has_value(), wholeKnown);
    QCOMPARE(widths.boundedPositionAt(text, 0, end, 1e9).has_value(), known);
    if (!known)
        return;
    QVERIFY(place.has_value());
    QCOMPARE(*width, widths.width(text, 0, end));
    if (natural)
        QCOMPARE(*natural, widths.lineWidth(text, 0, end));
    QCOMPARE(*place, widths.positionAt(text, 0, end, 300));
    QCOMPARE(widths.boundedNearestTo(text, 0, end, 300).value_or(-1),
             widths.nearestTo(text, 0, end, 300));
}

QTEST_MAIN(TestTextWidths)
#include "test_text_widths.moc"
