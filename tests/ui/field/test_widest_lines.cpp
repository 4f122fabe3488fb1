// The widest lines of a text, kept through edits within one line, against
// measuring every line again after each edit.

#include "ui/field/text_navigation.h"
#include "ui/field/widest_lines.h"

#include <QtTest>

#include <random>

using ui::TextBuffer;
using ui::WidestLines;

namespace {

// A line's width: its length, each "W" counting three.
qreal widthOf(const TextBuffer& text, qsizetype from, qsizetype to) {
    qreal width = 0;
    for (qsizetype at = from; at < to; ++at)
        width += text.at(at) == u'W' ? 3 : 1;
    return width;
}

qreal widestBut(const TextBuffer& text, qsizetype except) {
    qreal widest = 0;
    for (qsizetype start = 0; start <= text.size();) {
        const qsizetype stop = ui::lineEnd(text, start);
        if (start != except)
            widest = std::max(widest, widthOf(text, start, stop));
        start = stop + 1;
    }
    return widest;
}

} // namespace

class TestWidestLines : public QObject {
    Q_OBJECT

private slots:
    void keptThroughEditsInOneLine_data();
    void keptThroughEditsInOneLine();
    void keptThroughEditsOfLines_data();
    void keptThroughEditsOfLines();
    void foundAgainWhenEveryKeptLineIsEditedAway();
};

void TestWidestLines::keptThroughEditsInOneLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("seed");
    QTest::newRow("the widest line edited")
        << QStringLiteral("aaaa\nWWWW\nbb\nWWW\n\nccc") << quint64{1};
    QTest::newRow("lines of one width") << QStringLiteral("aaa\nbbb\nccc\nddd") << quint64{2};
    QTest::newRow("one line") << QStringLiteral("aWaWa") << quint64{3};
    QTest::newRow("many lines") << QStringLiteral("ab\nWa\nabc\n\nWWa\nb\n").repeated(20)
                                << quint64{4};
}

void TestWidestLines::keptThroughEditsInOneLine() {
    // Edits come in runs within one line (inserting or removing "a" and
    // "W", shrinking and growing it past the others), run after run in
    // other lines; between runs the text may change in any way (a line
    // break put in or taken out), and then the revision moves on without a
    // word.
    QFETCH(QString, text);
    QFETCH(quint64, seed);
    TextBuffer buffer(text);
    WidestLines widest;
    quint64 revision = 0;
    const WidestLines::Measure measure = [&](qsizetype from, qsizetype to) {
        return widthOf(buffer, from, to);
    };
    std::mt19937_64 random(seed);
    const auto pick = [&](qsizetype from, qsizetype to) {
        return std::uniform_int_distribution<qsizetype>(from, to)(random);
    };
    for (int run = 0; run < 60; ++run) {
        const qsizetype line = ui::lineStart(buffer, pick(0, buffer.size()));
        for (int edit = 0; edit < 8; ++edit) {
            const qsizetype end = ui::lineEnd(buffer, line);
            const qsizetype at = pick(line, end);
            qsizetype growth = 1;
            if (pick(0, 2) == 0 && at < end) {
                buffer.replace(at, 1, {});
                growth = -1;
            } else {
                buffer.replace(at, 0, pick(0, 1) == 0 ? u"W" : u"a");
            }
            widest.changedWithin(line, growth, ++revision);
            for (const qsizetype except :
                 {line, qsizetype{0}, ui::lineStart(buffer, buffer.size())})
                QCOMPARE(widest.widestBut(buffer, revision, except, measure),
                         widestBut(buffer, except));
        }
        // Now and then something else: a line break put in or taken out.
        if (pick(0, 1) == 0)
            continue;
        const qsizetype at = pick(0, buffer.size());
        if (at < buffer.size() && buffer.at(at) == u'\n')
            buffer.replace(at, 1, {});
        else
            buffer.replace(at, 0, u"\n");
        ++revision;
        QCOMPARE(widest.widestBut(buffer, revision, -1, measure), widestBut(buffer, -1));
    }
}

void TestWidestLines::keptThroughEditsOfLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("seed");

    // More lines than are kept, of one width: the widest edited away and
    // back, lines joined and split (an undo of a Delete that joined two).
    QTest::newRow("many lines of one width") << QStringLiteral("1\n").repeated(200) << quint64{1};
    QTest::newRow("lines of every width")
        << QStringLiteral("ab\nWa\nabc\n\nWWa\nb\nWWWWWW\n").repeated(12) << quint64{2};
    // More wide lines than are kept, edited narrower one by one.
    QTest::newRow("many wide lines")
        << QStringLiteral("WWWWWWWW\n").repeated(20) + u'a' << quint64{4};
    QTest::newRow("a few lines") << QStringLiteral("aW\nWWW\na") << quint64{3};
}

void TestWidestLines::keptThroughEditsOfLines() {
    // Edits anywhere, putting in and taking out line breaks and runs of
    // lines, each told of as it is made, several between two questions.
    QFETCH(QString, text);
    QFETCH(quint64, seed);
    TextBuffer buffer(text);
    WidestLines widest;
    quint64 revision = 0;
    const WidestLines::Measure measure = [&](qsizetype from, qsizetype to) {
        return widthOf(buffer, from, to);
    };
    std::mt19937_64 random(seed);
    const auto pick = [&](qsizetype from, qsizetype to) {
        return std::uniform_int_distribution<qsizetype>(from, to)(random);
    };
    const QString pieces[] = {QStringLiteral("\n"), QStringLiteral("W"), QStringLiteral("aa\nWWWW"),
                              QStringLiteral("WWWWWWWW\nW\n"), QStringLiteral("a")};
    QCOMPARE(widest.widestBut(buffer, revision, -1, measure), widestBut(buffer, -1));
    for (int round = 0; round < 300; ++round) {
        for (qsizetype edit = pick(1, 3); edit > 0; --edit) {
            const qsizetype at = pick(0, buffer.size());
            const qsizetype removed =
                pick(0, 1) == 0 ? pick(0, std::min<qsizetype>(12, buffer.size() - at)) : 0;
            const QString& added = removed > 0 && pick(0, 1) == 0 ? QString() : pieces[pick(0, 4)];
            buffer.replace(at, removed, added);
            widest.changed(at, removed, added.size(), ++revision);
        }
        const qsizetype except = ui::lineStart(buffer, pick(0, buffer.size()));
        QCOMPARE(widest.widestBut(buffer, revision, except, measure), widestBut(buffer, except));
    }
}

void TestWidestLines::foundAgainWhenEveryKeptLineIsEditedAway() {
    // Twenty lines as wide as each other: some are kept, the rest not. Each
    // kept one made narrower, the widest is one of the rest.
    TextBuffer buffer(QStringLiteral("WWWW\n").repeated(20));
    WidestLines widest;
    quint64 revision = 0;
    const WidestLines::Measure measure = [&](qsizetype from, qsizetype to) {
        return widthOf(buffer, from, to);
    };
    QCOMPARE(widest.widestBut(buffer, revision, -1, measure), 12.0);
    for (qsizetype line = 0; line < 19; ++line) {
        buffer.replace(line * 4, 1, {}); // each line now one W shorter
        widest.changed(line * 4, 1, 0, ++revision);
        QCOMPARE(widest.widestBut(buffer, revision, -1, measure), 12.0);
    }
    buffer.replace(19 * 4, 1, {});
    widest.changed(19 * 4, 1, 0, ++revision);
    QCOMPARE(widest.widestBut(buffer, revision, -1, measure), 9.0);
}

QTEST_MAIN(TestWidestLines)
#include "test_widest_lines.moc"
