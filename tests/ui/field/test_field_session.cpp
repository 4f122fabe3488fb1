// A seeded random session of keys, clicks, selections, pastes, undo and redo
// on the numeric field, step for step against a bare QPlainTextEdit holding
// the whole text, over texts of many kinds and of lengths on both sides of the
// stretch the field's box is given (some 2,048 characters around the cursor)
// and of the length from which it is given one (4,096). After every step the
// text, the cursor, the anchor, the clipboard and the primary selection must
// be Qt's box's; pixels are test_long_text's. A failure names the row, the
// seed and the steps up to it; FIVECHARTS_SESSION_SEED runs another seed.

#include "tests/ui/field/field_steps.h"
#include "tests/ui/field/reference_box.h"
#include "tests/ui/field/shown_fields.h"
#include "ui/field/beep.h"
#include "ui/field/number_field.h"
#include "ui/field/qt_rules.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <random>

using fieldtest::act;
using fieldtest::Form;
using fieldtest::setUpLikeTheField;
using fieldtest::textOf;
using ui::NumberField;

namespace {

constexpr int kSteps = 60;

// `piece` over and over to `length` code units, never cutting a pair.
QString repeated(const QString& piece, qsizetype length) {
    QString text;
    while (text.size() + piece.size() <= length)
        text += piece;
    return text;
}

QString latinWithHebrew(qsizetype length) {
    QString text;
    while (text.size() < length)
        text += text.size() % 100 == 96 ? QStringLiteral("\u05E9\u05DC ")
                                        : QStringLiteral("ab1 ").left(1 + text.size() % 3);
    return text.left(length);
}

// What the steps put in and take: digits and signs, a line break, and texts
// of the row's kind.
const char* const kKeySteps[] = {
    "Left",         "Right",           "Shift+Left",       "Shift+Right", "Home",
    "End",          "Shift+Home",      "Shift+End",        "Ctrl+Home",   "Ctrl+End",
    "Ctrl+Shift+Home", "Ctrl+Shift+End", "Ctrl+Left",      "Ctrl+Right",  "Ctrl+Shift+Left",
    "Ctrl+Shift+Right", "PgUp",        "PgDown",           "Shift+PgUp",  "Shift+PgDown",
    "Backspace",    "Del",             "Ctrl+Backspace",   "Ctrl+Del",    "Ctrl+K",
    "Ctrl+A",       "Ctrl+Z",          "Ctrl+Shift+Z",     "Ctrl+C",      "Ctrl+X",
    "Ctrl+V",       "t:5",             "t:-",
};

// How the field's text, cursor, selection, clipboard and primary selection
// differ from the reference box's; empty when they agree.
QString differenceFrom(const QPlainTextEdit& reference, const NumberField& field,
                       const QString& fieldClipboard, const QString& fieldPrimary, bool primary) {
    if (const QString difference = fieldtest::differenceFrom(reference, field);
        !difference.isEmpty())
        return difference;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (fieldClipboard != clipboard->text())
        return QStringLiteral("the clipboard differs");
    if (primary && fieldPrimary != clipboard->text(QClipboard::Selection))
        return QStringLiteral("the primary selection differs");
    return {};
}

// Where Qt's own box put a click where the field, which puts it where the
// pointer is, does not follow: empty when it did not. Its hit test may put a
// click far from the pointer, at the edge of an item (on a line of emoji
// longer than 4,096 units a click near its start goes there), at the end of
// a line with combining marks (a click on the right half of such a letter),
// or inside a character (a cluster of Devanagari, a click in the selection
// taken as the start of a drag that did not come). The session cannot go on
// from there.
QString qtsOwnSlip(const QPlainTextEdit& reference, const QString& action, qreal clickedX,
                   qsizetype pasted) {
    if (!action.startsWith(QLatin1String("click:")) && !action.startsWith(QLatin1String("middle:")))
        return {};
    const QTextCursor put = reference.textCursor();
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, put.block().text());
    characters.setPosition(put.positionInBlock());
    if (put.positionInBlock() > 0 && put.positionInBlock() < put.block().length() - 1 &&
        !characters.isAtBoundary())
        return QStringLiteral("Qt's box put a click inside a character, at %1").arg(put.position());
    QTextCursor at = put;
    if (action.startsWith(QLatin1String("middle:"))) // where the paste went in
        at.setPosition(at.position() - int(pasted));
    const QTextLine line = at.block().layout()->lineForTextPosition(at.positionInBlock());
    const qreal drawnX = line.isValid() ? line.cursorToX(at.positionInBlock()) +
                                              reference.document()->documentMargin()
                                        : clickedX;
    // Qt 6.4's hit test puts a click on the right half of a letter with
    // combining marks (of most of them on a line) at the line's end.
    const QString lineText = at.block().text();
    const bool marked = std::any_of(lineText.cbegin(), lineText.cend(), [](QChar c) {
        return c.category() == QChar::Mark_NonSpacing;
    });
    if (marked && put.atBlockEnd() && std::abs(drawnX - clickedX) > 8)
        return QStringLiteral("Qt's box put a click at %1 px at its line's end, %2 px from it")
            .arg(clickedX)
            .arg(drawnX - clickedX);
    const qsizetype item = ui::qtrules::itemLength(reference.font());
    if (at.positionInBlock() > 0 && at.positionInBlock() % item == 0 &&
        std::abs(drawnX - clickedX) > 40)
        return QStringLiteral("Qt's box put a click at %1 px at an item's edge, %2 px from it")
            .arg(clickedX)
            .arg(drawnX - clickedX);
    return {};
}

// Keys struck several times in a row, whose edits undo merges.
const char* const kRepeatedSteps[] = {"Backspace", "Del", "t:5", "t:-", "Ctrl+Z", "Ctrl+Shift+Z"};

} // namespace

class TestFieldSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setCursorFlashTime(0); }
    void init() { ui::setBeepHandler([] {}); }
    void cleanup() { ui::setBeepHandler({}); }
    void sessionAsInQtsBox_data();
    void sessionAsInQtsBox();
};

void TestFieldSession::sessionAsInQtsBox_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pasted"); // a piece of the kind, for the clipboard
    QTest::addColumn<quint64>("seed");

    struct Kind {
        const char* name;
        std::function<QString(qsizetype)> make;
        QString pasted;
    };
    const Kind kinds[] = {
        {"digits", [](qsizetype n) { return repeated(QStringLiteral("123 45-6 "), n); },
         QStringLiteral("78")},
        {"CJK", [](qsizetype n) { return repeated(QStringLiteral("漢字12 "), n); },
         QStringLiteral("字")},
        {"Arabic", [](qsizetype n) { return repeated(QStringLiteral("مرحبا 12 "), n); },
         QStringLiteral("حب")},
        {"Latin with Hebrew every 100 characters", &latinWithHebrew, QStringLiteral("a\u05E9")},
        {"Devanagari", [](qsizetype n) { return repeated(QStringLiteral("हिन्दी 3 "), n); },
         QStringLiteral("न्दी")},
        {"emoji with ZWJ sequences",
         [](qsizetype n) { return repeated(QStringLiteral("👩‍👩‍👧 1 👍🏽"), n); },
         QStringLiteral("👨‍👩‍👦")},
        {"one letter and many combining marks",
         [](qsizetype n) { return u'e' + QString(n - 1, QChar(0x0301)); },
         QStringLiteral("\u0301")},
        {"many one-digit lines", [](qsizetype n) { return repeated(QStringLiteral("7\n"), n); },
         QStringLiteral("1\n2")},
        {"tabs", [](qsizetype n) { return repeated(QStringLiteral("1\t23\t\t-4 "), n); },
         QStringLiteral("\t5")},
    };
    // Shorter than the stretch, longer than it but held whole, and past both.
    const qsizetype lengths[] = {1500, 4000, 9000};
    quint64 seed = qgetenv("FIVECHARTS_SESSION_SEED").toULongLong();
    for (const Kind& kind : kinds)
        for (const qsizetype length : lengths)
            QTest::addRow("%s, %lld", kind.name, static_cast<long long>(length))
                << kind.make(length) << kind.pasted << ++seed;
}

void TestFieldSession::sessionAsInQtsBox() {
    QFETCH(QString, text);
    QFETCH(QString, pasted);
    QFETCH(quint64, seed);

    Form form;
    QVERIFY(form.activate());
    NumberField* field = form.field;
    QPlainTextEdit reference;
    setUpLikeTheField(reference, form);
    std::mt19937_64 random(seed);
    const auto below = [&random](qsizetype n) {
        return std::uniform_int_distribution<qsizetype>(0, n - 1)(random);
    };

    reference.setPlainText(text);
    field->setText(text);
    const qsizetype start = below(text.size() + 1);
    field->select(start, start);
    QTextCursor cursor = reference.textCursor();
    cursor.setPosition(static_cast<int>(start));
    reference.setTextCursor(cursor);
    // Both read the cursor where it stands: a cluster's inside is no place.
    QCOMPARE(field->cursorPosition(), reference.textCursor().position());

    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool primary = clipboard->supportsSelection();
    clipboard->setText(pasted);
    if (primary)
        clipboard->setText(pasted, QClipboard::Selection);

    QStringList done;
    QString first; // the first difference
    QString repeated;  // a key struck again and again, as undo merges them
    int repeats = 0;
    for (int step = 1; step <= kSteps; ++step) {
        QString action;
        if (repeats > 0) {
            --repeats;
            action = repeated;
        } else if (below(7) == 0) {
            repeated = QString::fromLatin1(kRepeatedSteps[below(qsizetype(std::size(kRepeatedSteps)))]);
            repeats = int(below(4)) + 1;
            action = repeated;
        } else switch (below(6)) {
        case 0:
        case 1: {
            // A click at the cursor's height, where a user can click: in the
            // text area of both (Select All and a double click leave the
            // cursor wherever it went, out of view too).
            const qsizetype dx = below(121) - 60;
            const QPoint fieldAt =
                field->cursorRect().translated(field->textArea()->mapFrom(field, QPoint())).center() +
                QPoint(int(dx), 0);
            const QPoint referenceAt = reference.cursorRect().center() + QPoint(int(dx), 0);
            if (!field->textArea()->rect().contains(fieldAt) ||
                !reference.viewport()->rect().contains(referenceAt)) {
                action = QStringLiteral("Left");
                break;
            }
            action = below(2) == 0 || !primary ? QStringLiteral("click:%1").arg(dx)
                                               : QStringLiteral("middle:%1").arg(dx);
            break;
        }
        default:
            action = QString::fromLatin1(kKeySteps[below(qsizetype(std::size(kKeySteps)))]);
        }
        done += action;
        const QString where = QStringLiteral("(seed %1, step %2: %3)")
                                  .arg(seed)
                                  .arg(step)
                                  .arg(done.mid(std::max<qsizetype>(0, done.size() - 10))
                                           .join(QStringLiteral(" | ")));
        // Each from the same clipboard and primary selection.
        const QString clipboardBefore = clipboard->text();
        const QString primaryBefore = primary ? clipboard->text(QClipboard::Selection) : QString();
        if (qEnvironmentVariableIsSet("TRACE"))
            qInfo("  cursors drawn at %d and %d",
                  field->cursorRect()
                      .translated(field->textArea()->mapFrom(field, QPoint()))
                      .center()
                      .x(),
                  reference.cursorRect().center().x());
        act(field, action);
        const QString fieldClipboard = clipboard->text();
        const QString fieldPrimary = primary ? clipboard->text(QClipboard::Selection) : QString();
        clipboard->setText(clipboardBefore);
        if (primary)
            clipboard->setText(primaryBefore, QClipboard::Selection);
        // Where the click is, in the reference's line.
        const qreal clickedX = reference.cursorRect().center().x() +
                               action.section(u':', 1).toInt() +
                               reference.horizontalScrollBar()->value();
        act(&reference, action);
        const QString slip = qtsOwnSlip(reference, action, clickedX, primaryBefore.size());

        if (qEnvironmentVariableIsSet("TRACE")) {
            auto* box = qobject_cast<QPlainTextEdit*>(field->textArea()->parentWidget());
            qInfo("%d %s: field %lld (%lld..%lld) view %d,%d shown %lld+%lld; box %d (%d..%d) "
                  "view %d,%d",
                  step, qPrintable(action), static_cast<long long>(field->cursorPosition()),
                  static_cast<long long>(field->selectionStart()),
                  static_cast<long long>(field->selectionEnd()), box->horizontalScrollBar()->value(),
                  box->verticalScrollBar()->value(), static_cast<long long>(field->shownStart()),
                  static_cast<long long>(field->shownLength()), reference.textCursor().position(),
                  reference.textCursor().selectionStart(), reference.textCursor().selectionEnd(),
                  reference.horizontalScrollBar()->value(), reference.verticalScrollBar()->value());
        }
        const QString difference = differenceFrom(reference, *field, fieldClipboard,
                                                  fieldPrimary, primary);
        if (!difference.isEmpty() && !slip.isEmpty())
            QSKIP(qPrintable(slip + u' ' + where));
        if (!difference.isEmpty()) {
            first = difference + u' ' + where;
            break;
        }
    }
    QVERIFY2(first.isEmpty(), qPrintable(first));
}

QTEST_MAIN(TestFieldSession)
#include "test_field_session.moc"
