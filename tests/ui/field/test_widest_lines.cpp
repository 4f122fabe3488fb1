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

QTEST_MAIN(TestWidestLines)
#include "test_widest_lines.moc"
