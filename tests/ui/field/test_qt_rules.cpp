// The rules of Qt's private code that the numeric field follows (qt_rules.h),
// each checked against the Qt this runs on, a row a rule: a Qt that changes
// one fails here by the rule's name. A rule measured at run time is checked
// for being measured right, by another text than the one it was measured
// with; a rule kept as read is checked against what Qt's classes do.

#include "tests/ui/field/shown_fields.h"
#include "ui/field/field_paste.h"
#include "ui/field/number_field.h"
#include "ui/field/field_text.h"
#include "ui/field/qt_rules.h"
#include "ui/field/text_buffer.h"
#include "ui/field/text_navigation.h"
#include "ui/fonts.h"
#include "ui/window_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include <cmath>
#include <array>
#include <functional>
#include <memory>

namespace qtrules = ui::qtrules;

namespace {

QFont fieldFont() {
    const ui::WindowLayout layout;
    return ui::layoutFont(layout.fontFamily, layout.fontHeight);
}

// Qt's layout of one line, as the field's edit box lays a line out.
struct Line {
    explicit Line(const QString& text) {
        layout.setText(text);
        layout.setFont(fieldFont());
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
    }
    qreal x(qsizetype position) const { return layout.lineAt(0).cursorToX(int(position)); }
    QTextLayout layout;
};

// Whether Qt lays `text` out as two items cut at `cut` (no kerning across):
// the x of every place tried is then that of the two pieces laid out alone.
bool cutAt(const QString& text, qsizetype cut, qsizetype from = 0) {
    const Line whole(text);
    const Line head(text.mid(from, cut - from));
    const Line tail(text.mid(cut));
    for (qsizetype p = cut - 3; p <= cut + 3; ++p) {
        const qreal alone = p <= cut ? head.x(p - from) : head.x(cut - from) + tail.x(p - cut);
        if (whole.x(p) - whole.x(from) != alone)
            return false;
    }
    return true;
}

QString kernedRun(qsizetype length) {
    return QStringLiteral("AV").repeated(length / 2 + 1).left(length);
}

// The document's width beside its one line in a box set up as the field's.
qreal slackBeside(QPlainTextEdit& box) {
    const qreal width = box.document()->documentLayout()->documentSize().width();
    return width - box.document()->firstBlock().layout()->lineAt(0).naturalTextWidth();
}

QString boxText(const QPlainTextEdit& box) {
    QStringList lines;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        lines += block.text();
    return lines.join(u'\n');
}

// A box that records the offer a paste hands it.
class RecordingBox : public QPlainTextEdit {
public:
    const QMimeData* offered = nullptr;

protected:
    void insertFromMimeData(const QMimeData* source) override { offered = source; }
};

void itemLength() {
    const qsizetype length = qtrules::itemLength(fieldFont());
    if (length != qtrules::kItemLengthRead)
        qInfo("Qt %s cuts items at %lld units, Qt %s at %lld", qVersion(),
              static_cast<long long>(length), qtrules::kReadFrom,
              static_cast<long long>(qtrules::kItemLengthRead));
    // Never so short that a line shorter than kItemLengthAtLeast is cut.
    QVERIFY(length >= qtrules::kItemLengthAtLeast);
    // A run of kerned pairs is cut there and at twice that, and nowhere near.
    const QString run = kernedRun(3 * length);
    QVERIFY(cutAt(run, length));
    QVERIFY(cutAt(run, 2 * length));
    QVERIFY(!cutAt(run, length - 2));
    QVERIFY(!cutAt(run, length + 2));
}

void itemSeparator() {
    // After the separator the count starts afresh: the next cut lies an
    // item length after it, as Qt lays out the piece after it alone.
    const qsizetype length = qtrules::itemLength(fieldFont());
    const QChar separator = qtrules::itemSeparator(fieldFont(), 2 * length);
    const QString text = u'A' + QString(separator) + kernedRun(2 * length);
    QVERIFY2(cutAt(text, 2 + length, 2),
             qPrintable(QStringLiteral("no cut %1 units after U+%2")
                            .arg(length)
                            .arg(separator.unicode(), 4, 16, QLatin1Char('0'))));
    QVERIFY(!cutAt(text, length, 2));
}

void itemizer() {
    // A tab and an object are items of their own, among kerned pairs; digits
    // and marks continue a run of Latin (the cut comes an item length from
    // the line's start), and a Cyrillic letter starts a run of its own.
    for (const char16_t c : {u'\t', char16_t(0xfffc)}) {
        QVERIFY(qtrules::breaksItems(c));
        // The pairs on either side are laid out as alone (a tab's own width
        // depends on where it stands).
        const Line whole(QStringLiteral("VA") + QChar(c) + QStringLiteral("VA"));
        const Line pair(QStringLiteral("VA"));
        QVERIFY2(whole.x(2) == pair.x(2) && whole.x(5) - whole.x(3) == pair.x(2),
                 qPrintable(QStringLiteral("U+%1").arg(int(c), 4, 16, QLatin1Char('0'))));
    }
    const qsizetype length = qtrules::itemLength(fieldFont());
    QCOMPARE(qtrules::runScriptOf(u'1'), -1);
    QCOMPARE(qtrules::runScriptOf(0x0301), -1);
    const QString run = QStringLiteral("12\u0301 ") + kernedRun(2 * length);
    QVERIFY(cutAt(run, length));
    QVERIFY(qtrules::runScriptOf(u'\u042f') != qtrules::runScriptOf(u'A'));
    const QString scripts = QStringLiteral("AV\u042f\u0410V");
    QVERIFY(cutAt(scripts, 2));
}

void shrunkLineSlack() {
    // A box of one line as the field's: while the line grows the document
    // is the line and the margins; once it shrank, the line and the slack,
    // with either margin.
    for (const int margin : {2, 4}) {
        QPlainTextEdit box;
        box.setLineWrapMode(QPlainTextEdit::NoWrap);
        box.setFont(fieldFont());
        box.document()->setDocumentMargin(margin);
        box.setPlainText(QStringLiteral("12345 6789"));
        QTextCursor cursor(box.document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("0"));
        QCOMPARE(slackBeside(box), qreal(2 * margin));
        cursor.deletePreviousChar();
        QCOMPARE(slackBeside(box), qtrules::shrunkLineSlack());
    }
    if (qtrules::shrunkLineSlack() != qtrules::kShrunkLineSlackRead)
        qInfo("Qt %s leaves %g pixels beside a shrunk line, Qt %s %g", qVersion(),
              qtrules::shrunkLineSlack(), qtrules::kReadFrom, qtrules::kShrunkLineSlackRead);
}

void pageDownSteps() {
    // A bare box the size of the field's text area, of many short lines:
    // runs of Page Down from the first line and from a line at the view's
    // top go as pageDownLines says, from where the cursor stood in the view
    // at the run's start; Page Up goes one line back.
    fieldtest::Form form;
    QVERIFY(form.activate());
    QPlainTextEdit box(&form.window);
    box.setLineWrapMode(QPlainTextEdit::NoWrap);
    box.setFont(form.field->font());
    box.document()->setDocumentMargin(2);
    box.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box.resize(form.field->textArea()->size() + QSize(2, 2) * box.frameWidth());
    box.show();
    box.setPlainText(QStringLiteral("12\n").repeated(40));
    for (const int from : {0, 7}) {
        QTextCursor cursor = box.textCursor();
        cursor.setPosition(box.document()->findBlockByNumber(from).position());
        box.setTextCursor(cursor);
        const QRect shown = box.cursorRect();
        const qsizetype lines = qtrules::pageDownLines(shown.top(), shown.height());
        qsizetype line = from;
        for (int key = 0; key < 3; ++key) {
            QTest::keyClick(&box, Qt::Key_PageDown);
            line += lines;
            QVERIFY2(box.textCursor().blockNumber() == line,
                     qPrintable(QStringLiteral("Page Down %1 from line %2 (drawn at %3): line %4, "
                                               "not %5")
                                    .arg(key + 1)
                                    .arg(from)
                                    .arg(shown.top())
                                    .arg(box.textCursor().blockNumber())
                                    .arg(line)));
        }
        QTest::keyClick(&box, Qt::Key_PageUp);
        QCOMPARE(box.textCursor().blockNumber(), line - 1);
    }
}

void wordSeparators() {
    // Ctrl+Right and Ctrl+Left over "a", one character and "a", in Qt's
    // layout and in the field's, for every character of the BMP that is
    // neither a line break nor half a surrogate pair.
    for (char32_t c = 0x20; c < 0x10000; ++c) {
        const QChar ch(static_cast<char16_t>(c));
        if (ch.isSurrogate() || c == 0x2028 || c == 0x2029 || c == 0x85 || c == 0xfdd0 ||
            c == 0xfdd1 || ch.category() == QChar::Mark_NonSpacing ||
            ch.category() == QChar::Mark_SpacingCombining ||
            ch.category() == QChar::Mark_Enclosing)
            continue;
        const QString text = QStringLiteral("a") + ch + QStringLiteral("a");
        QTextLayout layout(text);
        const ui::TextBuffer buffer(text);
        const int qtNext = layout.nextCursorPosition(0, QTextLayout::SkipWords);
        const int qtPrevious = layout.previousCursorPosition(3, QTextLayout::SkipWords);
        if (ui::nextWordPosition(buffer, 0) != qtNext ||
            ui::previousWordPosition(buffer, 3) != qtPrevious)
            QFAIL(qPrintable(
                QStringLiteral("U+%1: Qt goes to %2 and %3, the field to %4 and %5")
                    .arg(c, 4, 16, QLatin1Char('0'))
                    .arg(qtNext)
                    .arg(qtPrevious)
                    .arg(ui::nextWordPosition(buffer, 0))
                    .arg(ui::previousWordPosition(buffer, 3))));
    }
}

void undoMerges() {
    // Keys in Qt's box and the same edits in the field's text, undone step
    // by step: typed characters merge, Backspaces merge, a line break stands
    // alone, typing joins a paste.
    QPlainTextEdit box;
    ui::FieldText text;
    box.setPlainText(QStringLiteral("abcd"));
    text.setText(QStringLiteral("abcd"));
    box.moveCursor(QTextCursor::End);
    using Edit = ui::FieldText::Edit;
    const auto type = [&](const QString& typed) {
        QTest::keyClicks(&box, typed);
        for (const QChar c : typed)
            text.replaceSelection(QString(c), Edit::Typing);
    };
    type(QStringLiteral("12"));
    QTest::keyClick(&box, Qt::Key_Return);
    text.replaceSelection(u"\n", Edit::Typing);
    type(QStringLiteral("34"));
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&box, Qt::Key_Backspace);
        text.replace(text.cursor() - 1, text.cursor(), {}, Edit::Backspace);
    }
    box.insertPlainText(QStringLiteral("56"));
    text.replaceSelection(u"56", Edit::Paste);
    type(QStringLiteral("7"));
    QCOMPARE(text.toString(), boxText(box));
    for (int step = 1; box.document()->isUndoAvailable(); ++step) {
        box.undo();
        QVERIFY2(text.undo(), qPrintable(QStringLiteral("no step %1 to undo").arg(step)));
        QVERIFY2(text.toString() == boxText(box),
                 qPrintable(QStringLiteral("after %1 undos: \"%2\", Qt's box: \"%3\"")
                                .arg(step)
                                .arg(text.toString(), boxText(box))));
        QCOMPARE(text.cursor(), box.textCursor().position());
    }
    QVERIFY(!text.canUndo());
}

void contentsChange() {
    // An edit of the box tells exactly what changed; a new text tells of
    // the whole new text and the document's closing separator after it.
    QPlainTextEdit box;
    box.setPlainText(QStringLiteral("12345"));
    QList<std::array<int, 3>> told;
    QObject::connect(box.document(), &QTextDocument::contentsChange, &box,
                     [&](int position, int removed, int added) {
                         told.append({position, removed, added});
                     });
    const auto check = [&](const std::function<void()>& edit, std::array<int, 3> expected) {
        told.clear();
        edit();
        QVERIFY(!told.isEmpty());
        QCOMPARE(told.last(), expected);
    };
    check([&] { box.selectAll(); box.insertPlainText(QStringLiteral("9")); }, {0, 5, 1});
    check([&] { box.moveCursor(QTextCursor::End); box.insertPlainText(QStringLiteral("1\n2")); },
          {1, 0, 3});
    check([&] { QTest::keyClick(&box, Qt::Key_Backspace); }, {3, 1, 0});
    check([&] { box.setPlainText(QStringLiteral("1\n2")); }, {0, 0, 4});
}

void menuNames() {
    QPlainTextEdit box;
    box.setPlainText(QStringLiteral("12"));
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    for (const char* name :
         {qtrules::kUndoAction, qtrules::kRedoAction, qtrules::kCutAction, qtrules::kCopyAction,
          qtrules::kPasteAction, qtrules::kDeleteAction, qtrules::kSelectAllAction})
        QVERIFY2(menu->findChild<QAction*>(QLatin1String(name)) != nullptr, name);
}

void pasteOffer() {
    // The box hands a paste the clipboard's own offer, by which the field
    // knows it; of nothing on the clipboard, too.
    QGuiApplication::clipboard()->setText(QStringLiteral("42"));
    RecordingBox box;
    box.paste();
    QVERIFY(box.offered != nullptr);
    QCOMPARE(box.offered, QGuiApplication::clipboard()->mimeData());
    QCOMPARE(ui::FieldPaste::selectionOf(box.offered), QClipboard::Clipboard);
}

void documentLineBreaks() {
    // What the box's document makes of a text put in: its lines as the field
    // keeps them (documentText).
    const QString text = QStringLiteral("1\r\n2\r3\n4\u20295\ufdd06\ufdd17\u2028" "8\t9");
    QPlainTextEdit box;
    box.setPlainText(text);
    QCOMPARE(boxText(box), ui::documentText(text));
    box.clear();
    box.insertPlainText(text);
    QCOMPARE(boxText(box), ui::documentText(text));
}

} // namespace

class TestQtRules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qInfo("Qt %s; the rules were read from Qt %s", qVersion(), qtrules::kReadFrom); }
    void holdsOnThisQt_data();
    void holdsOnThisQt();
};

using Check = void (*)();
Q_DECLARE_METATYPE(Check)

void TestQtRules::holdsOnThisQt_data() {
    QTest::addColumn<Check>("check");
    QTest::newRow("the item length") << Check(&itemLength);
    QTest::newRow("the item separator") << Check(&itemSeparator);
    QTest::newRow("the itemizer") << Check(&itemizer);
    QTest::newRow("the slack of a shrunk line") << Check(&shrunkLineSlack);
    QTest::newRow("the page step") << Check(&pageDownSteps);
    QTest::newRow("the word separators") << Check(&wordSeparators);
    QTest::newRow("the undo merge rule") << Check(&undoMerges);
    QTest::newRow("contentsChange's count of the closing separator") << Check(&contentsChange);
    QTest::newRow("the context menu's object names") << Check(&menuNames);
    QTest::newRow("the paste's offer") << Check(&pasteOffer);
    QTest::newRow("the document's line breaks") << Check(&documentLineBreaks);
}

void TestQtRules::holdsOnThisQt() {
    QFETCH(Check, check);
    check();
}

QTEST_MAIN(TestQtRules)
#include "test_qt_rules.moc"
