// What the field's edit box is given of a text for a cursor (StretchPlanner),
// on the text alone: a short text held whole; a long line cut either side,
// after a space, with the blank before it as wide as Qt draws the text left
// out; the line break before a cut line leading; a stretch from its line's
// start taking the line break before it; the next line's piece, from its
// start or from under the cut; and what was measured across a line kept
// only while the text before it stays.

#include "ui/field/field_text.h"
#include "ui/field/line_layout.h"
#include "ui/field/stretch_planner.h"
#include "ui/fonts.h"
#include "ui/window_layout.h"

#include <QTextLayout>
#include <QtTest>

#include <cmath>

using ui::FieldText;
using ui::StretchPlanner;
using Arrangement = StretchPlanner::Arrangement;

namespace {

QFont fieldFont() {
    // The font the window gives its fields.
    const ui::WindowLayout layout;
    return ui::layoutFont(layout.fontFamily, layout.fontHeight);
}

// Words of seven digits, each after a space: a piece may start after one.
QString words(qsizetype length) {
    QString line(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        line[i] = i % 8 == 7 ? QChar(u' ') : QChar(char16_t(u'0' + i % 8));
    return line;
}

// Where Qt draws `position` of `line`, laid out whole as the box lays it out.
qreal qtX(const QString& line, const QFont& font, qsizetype position) {
    QTextLayout layout;
    return ui::layOut(layout, line, font)->lineAt(0).cursorToX(int(position));
}

const QString kLong = words(10000);
const QString kFirst = QStringLiteral("first");
const QString kLast = QStringLiteral("second line");

} // namespace

Q_DECLARE_METATYPE(Arrangement)

class TestStretchPlanner : public QObject {
    Q_OBJECT

private slots:
    void arrangement_data();
    void arrangement();
};

void TestStretchPlanner::arrangement_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<Arrangement>("expected");
    // Where in its line (laid out alone) the stretch starts, for its blank
    // and the text left out left of the box; -1 for none.
    QTest::addColumn<qsizetype>("drawnFrom");
    // And the next line's piece, from under the cut: -1 for none.
    QTest::addColumn<qsizetype>("nextDrawnFrom");

    const auto arrangement = [](qsizetype start, qsizetype stop, qsizetype lineStart) {
        Arrangement a;
        a.start = start;
        a.stop = stop;
        a.lineStart = lineStart;
        return a;
    };

    QTest::newRow("a short text, held whole")
        << QStringLiteral("12 345\n67") << qsizetype{8} << arrangement(0, 9, 7) << qsizetype{-1}
        << qsizetype{-1};

    // 1,024 characters that take room either side, back to just after a
    // space (3,976 follows one).
    Arrangement cut = arrangement(3976, 5003 + 1024, 0);
    cut.cutStart = true;
    cut.cutEnd = true;
    QTest::newRow("a long line, cut after a space with its blank")
        << kLong << qsizetype{5003} << cut << qsizetype{3976} << qsizetype{-1};

    const qsizetype second = kFirst.size() + 1;
    Arrangement led = cut;
    led.start += second;
    led.stop += second;
    led.lineStart = second;
    led.lead = true;
    QTest::newRow("a cut line after another: the box's own line break leads")
        << kFirst + u'\n' + kLong << second + 5003 << led << qsizetype{3976} << qsizetype{-1};

    // From its line's start: from the line break before it, on past the
    // cursor; the line is cut, and the next one's piece follows from its
    // start, as long as what is held of the line (the rest of it is short).
    Arrangement fromStart = arrangement(second - 1, second + 100 + 1024, second);
    fromStart.cutEnd = true;
    const qsizetype third = second + kLong.size() + 1;
    fromStart.next = Arrangement::Next{third, third + kLast.size(), true, {}};
    QTest::newRow("from its line's start, the next line's piece from its own")
        << kFirst + u'\n' + kLong + u'\n' + kLast << second + 100 << fromStart << qsizetype{-1}
        << qsizetype{-1};

    // Cut within its line: the next line's piece starts where it is drawn
    // past the box's left, after a space, as far across as the stretch and
    // the margin.
    Arrangement under = cut;
    const qsizetype next = kLong.size() + 1;
    under.next = Arrangement::Next{next + 3976, next + 3976 + (6027 - 3976) + 256, true, {}};
    QTest::newRow("cut within its line, the next line's piece under it")
        << kLong + u'\n' + kLong << qsizetype{5003} << under << qsizetype{3976} << qsizetype{3976};

    // Near the end of its line: the stretch takes the line break, and the
    // next line's piece starts the box's next line, to that line's end.
    Arrangement toEnd = arrangement(8472, next, 0);
    toEnd.cutStart = true;
    toEnd.next = Arrangement::Next{next + 8472, 2 * next - 1, false, {}};
    QTest::newRow("cut near its line's end, with its line break")
        << kLong + u'\n' + kLong << qsizetype{9500} << toEnd << qsizetype{8472} << qsizetype{8472};
}

void TestStretchPlanner::arrangement() {
    QFETCH(QString, text);
    QFETCH(qsizetype, position);
    QFETCH(Arrangement, expected);
    QFETCH(qsizetype, drawnFrom);
    QFETCH(qsizetype, nextDrawnFrom);

    const QFont font = fieldFont();
    if (drawnFrom >= 0) {
        const qreal x = qtX(kLong, font, drawnFrom);
        expected.left = std::floor(x);
        expected.indent = x - expected.left;
    }
    if (nextDrawnFrom >= 0)
        expected.next->indent = qtX(kLong, font, nextDrawnFrom) - expected.left;

    FieldText whole;
    whole.setText(text);
    StretchPlanner planner;
    const Arrangement a = planner.arrange(whole, font, position, whole.takeFirstChange());
    QCOMPARE(a.start, expected.start);
    QCOMPARE(a.stop, expected.stop);
    QCOMPARE(a.lineStart, expected.lineStart);
    QCOMPARE(a.lead, expected.lead);
    QCOMPARE(a.cutStart, expected.cutStart);
    QCOMPARE(a.cutEnd, expected.cutEnd);
    QCOMPARE(a.indent.has_value(), expected.indent.has_value());
    if (a.indent)
        QCOMPARE(*a.indent, *expected.indent);
    QCOMPARE(a.left, expected.left);
    QCOMPARE(a.next.has_value(), expected.next.has_value());
    if (a.next) {
        QCOMPARE(a.next->start, expected.next->start);
        QCOMPARE(a.next->stop, expected.next->stop);
        QCOMPARE(a.next->separator, expected.next->separator);
        QCOMPARE(a.next->indent.has_value(), expected.next->indent.has_value());
        if (a.next->indent)
            QCOMPARE(*a.next->indent, *expected.next->indent);
    }
    // The same again, the text as it was: what was measured is kept.
    QVERIFY(planner.arrange(whole, font, position, StretchPlanner::kUnchanged) == a);
    // After a change before it, not: as measured afresh.
    whole.replace(0, 0, u"1", FieldText::Edit::Typing);
    StretchPlanner fresh;
    QVERIFY(planner.arrange(whole, font, position + 1, whole.takeFirstChange()) ==
            fresh.arrange(whole, font, position + 1, FieldText().takeFirstChange()));
}

QTEST_MAIN(TestStretchPlanner)
#include "test_stretch_planner.moc"
