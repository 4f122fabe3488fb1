#include "ui/field/qt_rules.h"

#include "ui/field/line_layout.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

namespace ui::qtrules {

namespace {

// Pairs that kern in most Latin faces, tried in turn.
constexpr std::array<const char16_t*, 8> kKernedPairs{u"AV", u"VA", u"To", u"AT",
                                                      u"LT", u"Yo", u"WA", u"Te"};
// How far a measurement lays a run out: first just past the item length
// read, then, if no cut is seen there, past twice that.
constexpr qsizetype kFirstReach = kItemLengthRead + 64;
constexpr qsizetype kLastReach = 2 * kItemLengthRead + 64;

struct KernedPair {
    QString text;
    bool bothWays = false; // kerned in the other order too
};

// A pair the font kerns, or nothing.
std::optional<KernedPair> kernedPair(const QFont& font) {
    const auto kerned = [&font](const QString& text) {
        QTextLayout both;
        QTextLayout first;
        QTextLayout second;
        layOut(both, text, font);
        layOut(first, text.left(1), font);
        layOut(second, text.right(1), font);
        return fixedX(both, 2) != fixedX(first, 1) + fixedX(second, 1);
    };
    for (const char16_t* pair : kKernedPairs) {
        const QString text = QString::fromUtf16(pair, 2);
        if (kerned(text))
            return KernedPair{text, kerned(QString(text[1]) + text[0])};
    }
    return std::nullopt;
}

// The first place of `prefix` and then a run of `pair` over and over where
// Qt's layout leaves a pair of the run unkerned: the first cut between
// items within the run, found with a run in each of the two phases (so that
// a cut between the pair's two characters is seen, which kern; one phase
// when the pair kerns both ways). Counted from the start of the text; -1 when
// none is seen up to `reach`.
qsizetype firstCut(const QFont& font, const KernedPair& kerned, const QString& prefix,
                   qsizetype reach) {
    const QString& pair = kerned.text;
    qsizetype found = -1;
    for (const bool shifted : {false, true}) {
        if (shifted && kerned.bothWays)
            break;
        QString text = prefix;
        if (shifted)
            text += pair[1];
        const qsizetype start = text.size(); // the run of whole pairs
        while (text.size() < reach)
            text += pair;
        QTextLayout layout;
        layOut(layout, text, font);
        // Within the first item x grows by the same each pair: where it
        // first does not, the run was cut. Its error only grows after that.
        const std::int64_t origin = fixedX(layout, start);
        const std::int64_t period = fixedX(layout, start + 4) - fixedX(layout, start + 2);
        const std::int64_t half = fixedX(layout, start + 3) - fixedX(layout, start + 2);
        const auto expected = [&](qsizetype p) {
            const qsizetype pairs = (p - start) / 2;
            return origin + pairs * period + ((p - start) % 2 != 0 ? half : 0);
        };
        qsizetype low = start + 4;
        qsizetype high = text.size();
        if (fixedX(layout, high) == expected(high))
            continue;
        while (low < high) { // the first place off what the pattern gives
            const qsizetype middle = low + (high - low) / 2;
            if (fixedX(layout, middle) != expected(middle))
                high = middle;
            else
                low = middle + 1;
        }
        // The place just after the first glyph that lost its kerning: where
        // the next item starts.
        if (found < 0 || low < found)
            found = low;
    }
    return found;
}

struct ItemFacts {
    qsizetype length = kItemLengthRead;
    QChar separator = QChar(kItemSeparatorRead);
};

// Qt's itemizer is the same for every font: measured once, with the first
// font that asks.
struct ItemMeasure {
    explicit ItemMeasure(const QFont& measured)
        : font(measured)
        , pair(kernedPair(measured)) {
        if (!pair)
            return;
        qsizetype cut = firstCut(font, *pair, {}, kFirstReach);
        if (cut < 0)
            cut = firstCut(font, *pair, {}, kLastReach);
        if (cut > 0)
            facts.length = cut;
    }
    QChar separator() {
        if (!separatorKnown && pair) {
            separatorKnown = true;
            for (const QChar candidate : {QChar(u'\t'), QChar(0xfffc)}) {
                const QString prefix = QString(pair->text[0]) + candidate;
                const qsizetype expected = prefix.size() + facts.length;
                if (firstCut(font, *pair, prefix, expected + 8) == expected) {
                    facts.separator = candidate;
                    break;
                }
            }
        }
        return facts.separator;
    }

    QFont font;
    std::optional<KernedPair> pair;
    ItemFacts facts;
    bool separatorKnown = false;
};

ItemMeasure& itemMeasure(const QFont& font) {
    static ItemMeasure measure(font);
    return measure;
}

} // namespace

qsizetype itemLength(const QFont& font) {
    return itemMeasure(font).facts.length;
}

QChar itemSeparator(const QFont& font, qsizetype length) {
    // A piece that stays short of the item length, counted from the letter
    // before it, is laid out as one item after either.
    if (length + 2 < kItemLengthAtLeast)
        return QChar(kItemSeparatorRead);
    return itemMeasure(font).separator();
}

qreal shrunkLineSlack() {
    static const qreal slack = [] {
        QTextDocument document;
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        document.setDocumentMargin(2);
        document.setPlainText(QStringLiteral("MMMMMMMM"));
        QAbstractTextDocumentLayout* layout = document.documentLayout();
        layout->documentSize(); // laid out
        QTextCursor cursor(&document);
        cursor.movePosition(QTextCursor::End);
        cursor.deletePreviousChar();
        const qreal width = layout->documentSize().width();
        const QTextBlock block = document.firstBlock();
        if (block.layout() == nullptr || block.layout()->lineCount() == 0)
            return kShrunkLineSlackRead;
        return width - block.layout()->lineAt(0).naturalTextWidth();
    }();
    return slack;
}

bool isWordSeparator(QChar c) {
    switch (c.unicode()) {
    case u'.':
    case u',':
    case u'?':
    case u'!':
    case u'@':
    case u'#':
    case u'$':
    case u':':
    case u';':
    case u'-':
    case u'<':
    case u'>':
    case u'[':
    case u']':
    case u'(':
    case u')':
    case u'{':
    case u'}':
    case u'=':
    case u'/':
    case u'+':
    case u'%':
    case u'&':
    case u'^':
    case u'*':
    case u'\'':
    case u'"':
    case u'`':
    case u'~':
    case u'|':
    case u'\\':
        return true;
    default:
        return false;
    }
}

} // namespace ui::qtrules
