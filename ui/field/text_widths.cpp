#include "ui/field/text_widths.h"

#include "ui/field/qt_rules.h"
#include "ui/field/text_navigation.h"

#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ui {

namespace {

// Qt's QTextEngine cuts a run of one script into items of at most
// qtrules::itemLength() code units, and shapes (and kerns) each item by itself.

// What a bounded measurement may give Qt's layout at most: code units in
// all (a line laid out whole counting four times, as another script's
// layout looks for fonts: 4 Ki units of CJK take Qt some 6 ms), and
// combining marks in a row.
constexpr qsizetype kBoundedLayout = 16384;
constexpr qsizetype kWholeLineWeight = 4;
constexpr qsizetype kBoundedMarks = kMarksGivenToLayout;
// And how far it walks along a line item by item (7 ns a unit of kerned
// words, 20 of tabs; the sum of plain characters, 4 ns, has no bound of its
// own), and looks ahead for the letter whose script a run takes.
constexpr qsizetype kBoundedWalk = qsizetype{1} << 21;
constexpr qsizetype kBoundedLookAhead = qsizetype{1} << 16;

// A code unit's advance in 1/64 px, or what it is when it has none to add.
constexpr std::int32_t kUnknown = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kComplex = -1;   // laid out by Qt with its item
constexpr std::int32_t kWholeLine = -2; // right to left or another script: the line goes to Qt

// A pair's kerning (added to the first one's advance) in 1/64 px, or what it is.
constexpr std::int16_t kUnmeasured = std::numeric_limits<std::int16_t>::min();
constexpr std::int16_t kUnmodelable = kUnmeasured + 1;     // a ligature: laid out by Qt
constexpr std::int16_t kScriptDependent = kUnmeasured + 2; // differs with the item's script

// The scripts whose letters lay out as a sum of advances and kerning; any
// other script's letters go to Qt. Common covers digits, spaces and
// punctuation, which take the script of the letters around them.
constexpr std::array<QChar::Script, 4> kScripts{QChar::Script_Common, QChar::Script_Latin,
                                                QChar::Script_Greek, QChar::Script_Cyrillic};
// A letter of each, to give a pair of punctuation its item's script.
constexpr std::array<char16_t, 4> kScriptLetters{0, u'n', u'\u03c0', u'\u043f'};
constexpr int kScriptCount = int(kScripts.size());

using qtrules::breaksItems;
using qtrules::runScriptOf;

bool isRightToLeft(QChar::Direction direction) {
    switch (direction) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirPDF:
    case QChar::DirRLI:
    case QChar::DirLRI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

QTextLayout* layOut(QTextLayout& layout, const QString& text, const QFont& font) {
    layout.setText(text);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // The direction Qt finds for itself, found once: Qt would look for it at
    // every cursorToX, over the whole text up to its first letter.
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return &layout;
}

std::int64_t fixedX(const QTextLayout& layout, qsizetype position) {
    // Qt's x is a whole number of 1/64 px held in a qreal: exact both ways.
    return std::llround(layout.lineAt(0).cursorToX(int(position)) * 64);
}

int glyphCount(const QTextLayout& layout) {
    int count = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        count += int(run.glyphIndexes().size());
    return count;
}

// Whether any code unit of `view` is U+0300 or above: below that every
// character is Latin or Common and written left to right.
bool mayHoldRightToLeft(QStringView view) {
    const char16_t* at = view.utf16();
    const char16_t* const end = at + view.size();
#ifdef __SSE2__
    const __m128i below = _mm_set1_epi16(0x02ff);
    for (; end - at >= 8; at += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i over = _mm_subs_epu16(units, below);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(over, _mm_setzero_si128())) != 0xffff)
            return true;
    }
#endif
    for (; at < end; ++at)
        if (*at > 0x02ff)
            return true;
    return false;
}

} // namespace

// A line looked over: its ends and whether it goes to Qt whole (-1: not yet
// known), for the text of one revision (TextBuffer::revision).
struct LineFacts {
    quint64 revision = 0;
    qsizetype start = -1;
    qsizetype end = -1;
    int wholeLine = -1;
};

struct TextWidthTables {
    explicit TextWidthTables(const QFont& font);

    // The advance of BMP code unit `c`, or kComplex / kWholeLine.
    std::int32_t advance(char16_t c) {
        const std::int32_t known = advances[c];
        return known != kUnknown ? known : classify(c);
    }
    std::int32_t classify(char16_t c);
    // The kerning of simple characters a, b in an item of script class
    // `script` (an index into kScripts).
    std::int16_t pair(int script, char16_t a, char16_t b);
    // The kerning of a, b whatever their item's script, when it does not
    // depend on it (two letters of different scripts are never kerned).
    std::int16_t naturalPair(char16_t a, char16_t b);
    std::int16_t measurePair(int script, char16_t a, char16_t b);
    int smallIndex(char16_t c);
    // runScriptOf(c), from the tables for a simple character.
    int runScript(char32_t c) {
        if (c < 0x10000 && advance(char16_t(c)) >= 0)
            return classes[c] == 0 ? -1 : int(kScripts[classes[c]]);
        return runScriptOf(c);
    }

    QFont font;
    QRawFont raw;
    std::unique_ptr<std::int32_t[]> advances;
    std::unique_ptr<std::uint8_t[]> classes; // a simple unit's script class
    // The pair tables: the first 255 simple units met get a small index.
    std::unique_ptr<std::uint8_t[]> indexes;
    int indexesGiven = 0;
    std::array<std::unique_ptr<std::int16_t[]>, kScriptCount> pairs;
    std::unique_ptr<std::int16_t[]> naturalPairs;
    QHash<quint64, std::int16_t> otherPairs; // of units without a small index
    std::int64_t tabStop = 0;                // Qt's distance between tab stops, in 1/64 px
    // The last line laid out whole: found again by its text, so never stale.
    // And the last item laid out (with what comes before it), for the same
    // item measured again: a piece of a line, then the place in it.
    QTextLayout lastLine;
    QTextLayout lastItem;
    LineFacts knownLine; // the line last measured in
    const QTextLayout& wholeLine(const QString& line) { return cached(lastLine, line); }
    const QTextLayout& item(const QString& text) { return cached(lastItem, text); }
    const QTextLayout& cached(QTextLayout& layout, const QString& text) {
        if (layout.text() != text || layout.lineCount() == 0)
            layOut(layout, text, font);
        return layout;
    }
    // What Qt's width of a line ending in `tail` adds to the x of its end,
    // the last one kept: lines of a text often end alike.
    std::int64_t tailOverhang(const QString& tail) {
        if (tail != lastTail || lastTail.isEmpty()) {
            const QTextLayout& layout = item(tail);
            lastTailOverhang = std::llround(layout.lineAt(0).naturalTextWidth() * 64) -
                               fixedX(layout, tail.size());
            lastTail = tail;
        }
        return lastTailOverhang;
    }
    QString lastTail;
    std::int64_t lastTailOverhang = 0;
    // The widths of short lines by their text: its length and up to seven
    // code units, three in the first number, four in the second.
    using ShortLine = QPair<quint64, quint64>;
    static constexpr qsizetype kShortLine = 7;
    static constexpr qsizetype kShortLinesBound = 1 << 16;
    QHash<ShortLine, std::int64_t> shortLines;
    static constexpr qsizetype kOtherPairsBound = 1 << 16;
};

TextWidthTables::TextWidthTables(const QFont& f)
    : font(f)
    , raw(QRawFont::fromFont(f))
    , advances(std::make_unique<std::int32_t[]>(0x10000))
    , classes(std::make_unique<std::uint8_t[]>(0x10000))
    , indexes(std::make_unique<std::uint8_t[]>(0x10000)) {
    std::fill_n(advances.get(), 0x10000, kUnknown);
    QTextLayout tab;
    layOut(tab, QStringLiteral("\t"), font);
    tabStop = std::max<std::int64_t>(1, fixedX(tab, 1));
}

std::int32_t TextWidthTables::classify(char16_t c) {
    const QChar ch(c);
    std::int32_t result = kComplex;
    const int scriptClass =
        int(std::find(kScripts.begin(), kScripts.end(), ch.script()) - kScripts.begin());
    if (isRightToLeft(ch.direction()) ||
        (scriptClass == kScriptCount && ch.script() > QChar::Script_Common && !ch.isMark())) {
        result = kWholeLine;
    } else if (ch.isSurrogate() || c == u'\n' || breaksItems(c) || ch.isMark() ||
               ch.category() == QChar::Other_Control || ch.category() == QChar::Other_Format ||
               ch.category() == QChar::Other_PrivateUse ||
               ch.category() == QChar::Other_NotAssigned || scriptClass == kScriptCount ||
               !raw.supportsCharacter(ch)) {
        result = kComplex;
    } else {
        // Measured as Qt lays the character out alone: one glyph of the font's own.
        QTextLayout layout;
        layOut(layout, QString(ch), font);
        if (glyphCount(layout) == 1)
            result = std::int32_t(fixedX(layout, 1));
        classes[c] = std::uint8_t(scriptClass);
    }
    advances[c] = result;
    return result;
}

int TextWidthTables::smallIndex(char16_t c) {
    if (indexes[c] == 0 && indexesGiven < 255)
        indexes[c] = std::uint8_t(++indexesGiven);
    return indexes[c];
}

std::int16_t TextWidthTables::measurePair(int script, char16_t a, char16_t b) {
    QString text;
    if (kScriptLetters[std::size_t(script)] != 0)
        text += QChar(kScriptLetters[std::size_t(script)]);
    const qsizetype offset = text.size();
    text += QChar(a);
    text += QChar(b);
    QTextLayout layout;
    layOut(layout, text, font);
    const std::int64_t first = fixedX(layout, offset + 1) - fixedX(layout, offset);
    const std::int64_t second = fixedX(layout, offset + 2) - fixedX(layout, offset + 1);
    // A ligature, or kerning that moves the second glyph too: not a sum.
    if (glyphCount(layout) != int(text.size()) || second != advance(b))
        return kUnmodelable;
    const std::int64_t kerning = first - advance(a);
    return kerning > -0x4000 && kerning < 0x4000 ? std::int16_t(kerning) : kUnmodelable;
}

std::int16_t TextWidthTables::pair(int script, char16_t a, char16_t b) {
    const int ia = smallIndex(a);
    const int ib = smallIndex(b);
    if (ia != 0 && ib != 0) {
        auto& table = pairs[std::size_t(script)];
        if (!table) {
            table = std::make_unique<std::int16_t[]>(256 * 256);
            std::fill_n(table.get(), 256 * 256, kUnmeasured);
        }
        std::int16_t& entry = table[std::size_t(ia * 256 + ib)];
        if (entry == kUnmeasured)
            entry = measurePair(script, a, b);
        return entry;
    }
    const quint64 key = (quint64(script) << 32) | (quint64(a) << 16) | b;
    const auto found = otherPairs.constFind(key);
    if (found != otherPairs.constEnd())
        return *found;
    if (otherPairs.size() >= kOtherPairsBound)
        otherPairs.clear();
    const std::int16_t value = measurePair(script, a, b);
    otherPairs.insert(key, value);
    return value;
}

std::int16_t TextWidthTables::naturalPair(char16_t a, char16_t b) {
    const int ia = smallIndex(a);
    const int ib = smallIndex(b);
    std::int16_t* entry = nullptr;
    if (ia != 0 && ib != 0) {
        if (!naturalPairs) {
            naturalPairs = std::make_unique<std::int16_t[]>(256 * 256);
            std::fill_n(naturalPairs.get(), 256 * 256, kUnmeasured);
        }
        entry = &naturalPairs[std::size_t(ia * 256 + ib)];
        if (*entry != kUnmeasured)
            return *entry;
    }
    const int ca = classes[a];
    const int cb = classes[b];
    std::int16_t value;
    if (ca != 0 && cb != 0 && ca != cb) {
        value = 0; // different scripts: different items
    } else if (ca != 0 || cb != 0) {
        value = pair(std::max(ca, cb), a, b);
    } else {
        value = pair(0, a, b);
        for (int script = 1; script < kScriptCount && value != kScriptDependent; ++script)
            if (pair(script, a, b) != value)
                value = kScriptDependent;
    }
    if (entry != nullptr)
        *entry = value;
    return value;
}

TextWidths::TextWidths(const QFont& font)
    : m_font(font)
    , m_tables(std::make_unique<TextWidthTables>(font)) {}

TextWidths::~TextWidths() = default;

namespace {

// A measurement: the sum so far, and for positionAt the width to reach.
struct Goal {
    std::int64_t target; // in 1/64 px; max for none
    qsizetype found = -1;
};

std::int64_t toFixed(qreal x) {
    // The smallest whole number of 1/64 px that reaches x.
    if (!(x > -1e15))
        return std::numeric_limits<std::int64_t>::min() / 2;
    if (!(x < 1e15))
        return std::numeric_limits<std::int64_t>::max() / 2;
    return std::int64_t(std::ceil(x * 64));
}

// The character (one or two code units) at `position`.
char32_t codePointAt(const TextBuffer& text, qsizetype position, qsizetype end) {
    const QChar c = text.at(position);
    if (c.isHighSurrogate() && position + 1 < end && text.at(position + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(position + 1));
    return c.unicode();
}

} // namespace

// How Qt's itemizer stands before a position of a line, and its walk over
// the characters from there: where the current item began, the script of
// the run, and whether the last character was one that stands alone.
class ItemWalk {
public:
    // Looks back from `from` no further than `lookBack` code units: where
    // that does not tell, the walk's state is unknown().
    ItemWalk(TextWidthTables& tables, const TextBuffer& text, qsizetype lineStart,
             qsizetype lineEnd, qsizetype from,
             qsizetype lookBack = std::numeric_limits<qsizetype>::max())
        : m_tables(tables)
        , m_text(text)
        , m_lineStart(lineStart)
        , m_lineEnd(lineEnd)
        , m_lookBack(lookBack) {
        stateBefore(from);
    }
    bool unknown() const { return m_unknown; }

    // Takes in the code unit at `position` (the next one after the last);
    // true when it starts an item.
    bool take(qsizetype position) {
        const QChar unit = m_text.at(position);
        bool starts =
            position == m_lineStart || m_lastBroke ||
            qtrules::reachesItemLength(position - m_itemStart, m_tables.font);
        const char32_t c = unit.isLowSurrogate() && position > m_lineStart &&
                                   m_text.at(position - 1).isHighSurrogate()
                               ? char32_t(0) // the pair's second half continues it
                               : codePointAt(m_text, position, m_lineEnd);
        const bool alone = breaksItems(c);
        starts = starts || alone;
        const int script = c == 0 ? -1 : m_tables.runScript(c);
        if (script >= 0 && script != m_script) {
            if (m_script >= 0)
                starts = true;
            m_script = script;
            m_strongAt = position;
        }
        m_lastBroke = alone;
        if (starts)
            m_itemStart = position;
        return starts;
    }

    qsizetype itemStart() const { return m_itemStart; }
    // The script of the run the current item is in, and one of its letters
    // (-1 when no letter came before in the line: the run takes the script of
    // the first one after).
    int script() const { return m_script; }
    qsizetype letterAt() const { return m_strongAt; }

private:
    void stateBefore(qsizetype from);

    TextWidthTables& m_tables;
    const TextBuffer& m_text;
    qsizetype m_lineStart;
    qsizetype m_lineEnd;
    qsizetype m_itemStart = 0;
    bool m_lastBroke = false;
    int m_script = -1;
    qsizetype m_strongAt = -1;
    qsizetype m_lookBack;
    bool m_unknown = false;
};

void ItemWalk::stateBefore(qsizetype from) {
    m_itemStart = from;
    if (from <= m_lineStart)
        return;
    // Back to the nearest item start that does not depend on length: a
    // character standing alone or the start of the run of one script (or of
    // the line); items run from there in lengths of qtrules::itemLength().
    qsizetype alone = -1;
    qsizetype runStart = -1;
    qsizetype firstLetter = -1;
    for (qsizetype j = from - 1; j >= m_lineStart; --j) {
        if (from - j > m_lookBack) {
            m_unknown = true;
            break;
        }
        char32_t c = m_text.at(j).unicode();
        if (QChar::isLowSurrogate(c) && j > m_lineStart && m_text.at(j - 1).isHighSurrogate()) {
            --j;
            c = QChar::surrogateToUcs4(m_text.at(j), QChar(char16_t(c)));
        }
        if (alone < 0 && breaksItems(c)) {
            alone = j;
            if (m_script >= 0)
                break;
            continue;
        }
        const int script = m_tables.runScript(c);
        if (script < 0)
            continue;
        if (m_script < 0) {
            m_script = script;
            m_strongAt = j;
            firstLetter = j;
            if (alone >= 0)
                break;
        } else if (alone < 0) {
            if (script == m_script) {
                firstLetter = j;
            } else {
                runStart = firstLetter;
                break;
            }
        }
    }
    m_lastBroke = alone == from - 1;
    if (m_lastBroke) {
        m_itemStart = alone;
        return;
    }
    const qsizetype base = alone >= 0 ? alone + 1 : runStart >= 0 ? runStart : m_lineStart;
    m_itemStart = base + qtrules::itemStartAt(from - 1 - base, m_tables.font);
}

namespace {

// The x of positions of one item as Qt lays it out in its line: the item
// alone, after a letter of its run's script and a separator that keeps that
// letter an item of its own.
class ItemLayout {
public:
    ItemLayout(TextWidthTables& tables, const TextBuffer& text, qsizetype itemStart,
               qsizetype itemEnd, qsizetype letterAt, qsizetype lineEnd)
        : m_itemStart(itemStart) {
        QString line;
        if (letterAt >= 0) {
            const bool pair = text.at(letterAt).isHighSurrogate() && letterAt + 1 < lineEnd;
            line = text.mid(letterAt, pair ? 2 : 1);
            line += qtrules::itemSeparator(tables.font, itemEnd - itemStart);
        }
        m_offset = line.size();
        line += text.mid(itemStart, itemEnd - itemStart);
        m_layout = &tables.item(line);
        m_origin = fixedX(*m_layout, m_offset);
    }
    std::int64_t x(qsizetype position) const {
        return fixedX(*m_layout, m_offset + position - m_itemStart) - m_origin;
    }

private:
    const QTextLayout* m_layout; // the tables' last item, while this lives
    qsizetype m_itemStart;
    qsizetype m_offset;
    std::int64_t m_origin;
};

} // namespace

// The measuring itself, on one line; all in 1/64 px.
class LineMeasure {
public:
    LineMeasure(TextWidthTables& tables, const TextBuffer& text, qsizetype from,
                qsizetype budget = std::numeric_limits<qsizetype>::max())
        : m_tables(tables)
        , m_text(text)
        , m_budget(budget) {
        LineFacts& known = tables.knownLine;
        if (known.revision != text.revision() || from < known.start || from > known.end)
            known = {text.revision(), lineStart(text, from), lineEnd(text, from), -1};
        m_lineStart = known.start;
        m_lineEnd = known.end;
    }

    // The width from..to, or with a goal the first place it reaches that.
    std::int64_t measure(qsizetype from, qsizetype to, Goal& goal);
    // The whole line's width, as Qt's QTextLine::naturalTextWidth.
    std::int64_t naturalWidth(qsizetype from, qsizetype to);
    // Whether the measuring would have given Qt's layout more than its
    // budget: what it returned then means nothing.
    bool overBudget() const { return m_overBudget; }

private:
    // Whether the line is one that Qt's layout takes whole (right-to-left
    // text, another script), kept for the line until the text changes.
    bool rightToLeftLine();
    bool lookOverLine();
    std::int64_t wholeLine(qsizetype from, qsizetype to, Goal& goal);
    bool plainSum(qsizetype from, qsizetype to, Goal& goal, std::int64_t& sum);
    std::int64_t walk(qsizetype from, qsizetype to, Goal& goal);
    int laterScript(qsizetype from, qsizetype& letterAt);
    // Whether `position` lies inside a ligature, whose advance Qt shares out
    // among its characters.
    bool startsInLigature(qsizetype position) {
        if (position <= m_lineStart)
            return false;
        const char16_t before = m_text.at(position - 1).unicode();
        const char16_t after = m_text.at(position).unicode();
        return m_tables.advance(before) >= 0 && m_tables.advance(after) >= 0 &&
               m_tables.naturalPair(before, after) == kUnmodelable;
    }
    qsizetype searchItem(const ItemLayout& layout, qsizetype from, qsizetype to, std::int64_t base,
                         std::int64_t target);
    // Takes `length` code units from the budget for Qt's layout; false when
    // they are more than what is left, or when they hold a cluster longer
    // than Qt shapes quickly (each of its marks is placed against all those
    // before it: some 12 µs a mark).
    bool spend(qsizetype from, qsizetype length, qsizetype weight = 1);
    // How far a walk may look back for where its item starts.
    qsizetype lookBack() const {
        return m_budget == std::numeric_limits<qsizetype>::max()
                   ? std::numeric_limits<qsizetype>::max()
                   : kBoundedWalk;
    }

    TextWidthTables& m_tables;
    const TextBuffer& m_text;
    qsizetype m_lineStart;
    qsizetype m_lineEnd;
    // What laterScript() found last: no letter from m_laterFrom to m_laterAt.
    qsizetype m_laterFrom = -1;
    qsizetype m_laterAt = -1;
    int m_laterScript = -1;
    qsizetype m_budget;
    bool m_overBudget = false;
};

bool LineMeasure::spend(qsizetype from, qsizetype length, qsizetype weight) {
    if (m_budget == std::numeric_limits<qsizetype>::max())
        return true;
    if (m_overBudget || length > m_budget / weight) {
        m_overBudget = true;
        return false;
    }
    m_budget -= length * weight;
    qsizetype marks = 0;
    for (qsizetype i = from; i < from + length; ++i) {
        marks = m_text.at(i).isMark() ? marks + 1 : 0;
        if (marks > kBoundedMarks) {
            m_overBudget = true;
            return false;
        }
    }
    return true;
}

bool LineMeasure::rightToLeftLine() {
    LineFacts& known = m_tables.knownLine;
    if (known.revision == m_text.revision() && known.start == m_lineStart &&
        known.end == m_lineEnd && known.wholeLine >= 0)
        return known.wholeLine != 0;
    const bool whole = lookOverLine();
    known = {m_text.revision(), m_lineStart, m_lineEnd, whole ? 1 : 0};
    return whole;
}

bool LineMeasure::lookOverLine() {
    const auto [before, after] = m_text.parts();
    const qsizetype split = before.size();
    const auto check = [&](QStringView view, qsizetype base) {
        if (!mayHoldRightToLeft(view))
            return false;
        for (qsizetype i = 0; i < view.size(); ++i) {
            const char16_t c = view[i].unicode();
            if (c < 0x0300)
                continue;
            if (QChar::isHighSurrogate(c)) {
                const char32_t u = codePointAt(m_text, base + i, m_lineEnd);
                if (u > 0xffff &&
                    (isRightToLeft(QChar::direction(u)) ||
                     (runScriptOf(u) >= 0 && std::find(kScripts.begin(), kScripts.end(),
                                                       QChar::script(u)) == kScripts.end())))
                    return true;
            } else if (m_tables.advance(c) == kWholeLine) {
                return true;
            }
        }
        return false;
    };
    if (m_lineStart < split &&
        check(before.sliced(m_lineStart, std::min(m_lineEnd, split) - m_lineStart), m_lineStart))
        return true;
    if (m_lineEnd > split) {
        const qsizetype start = std::max(m_lineStart, split);
        return check(after.sliced(start - split, m_lineEnd - start), start);
    }
    return false;
}

std::int64_t LineMeasure::wholeLine(qsizetype from, qsizetype to, Goal& goal) {
    if (!spend(m_lineStart, m_lineEnd - m_lineStart, kWholeLineWeight)) {
        goal.found = to;
        return 0;
    }
    const QTextLayout& layout =
        m_tables.wholeLine(m_text.mid(m_lineStart, m_lineEnd - m_lineStart));
    const std::int64_t origin = fixedX(layout, from - m_lineStart);
    if (goal.target == std::numeric_limits<std::int64_t>::max())
        return fixedX(layout, to - m_lineStart) - origin;
    for (qsizetype p = from; p < to; p = clusterEnd(m_text, p + 1)) {
        if (fixedX(layout, p - m_lineStart) - origin >= goal.target) {
            goal.found = p;
            return 0;
        }
    }
    goal.found = to;
    return 0;
}

bool LineMeasure::plainSum(qsizetype from, qsizetype to, Goal& goal, std::int64_t& sum) {
    // Characters of the font's own with no kerning between them: a sum. Any
    // other character, a ligature or a kerned pair sends the whole to walk().
    sum = 0;
    const auto [before, after] = m_text.parts();
    const qsizetype split = before.size();
    const char16_t* const parts[2] = {before.utf16(), after.utf16()};
    char16_t c = m_text.at(from).unicode();
    std::int32_t advance = m_tables.advance(c);
    if (advance < 0 || startsInLigature(from))
        return false;
    for (qsizetype i = from; i < to; ++i) {
        // The next unit, which the kerning of this one depends on.
        const bool hasNext = i + 1 < m_lineEnd;
        const char16_t next =
            hasNext ? (i + 1 < split ? parts[0][i + 1] : parts[1][i + 1 - split]) : char16_t(0);
        std::int32_t nextAdvance = 0;
        if (hasNext) {
            nextAdvance = m_tables.advance(next);
            if (nextAdvance < 0 || m_tables.naturalPair(c, next) != 0)
                return false;
        }
        sum += advance;
        if (sum >= goal.target) {
            goal.found = i + 1;
            return true;
        }
        c = next;
        advance = nextAdvance;
    }
    return true;
}

int LineMeasure::laterScript(qsizetype from, qsizetype& letterAt) {
    // The first letter on from `from`; kept, for the items before it ask too.
    if (m_laterFrom < 0 || from < m_laterFrom || (m_laterAt >= 0 && from > m_laterAt)) {
        m_laterFrom = from;
        m_laterAt = -1;
        m_laterScript = -1;
        // (A bounded measurement looks only so far ahead.)
        const qsizetype ahead = m_budget == std::numeric_limits<qsizetype>::max()
                                    ? m_lineEnd
                                    : std::min(m_lineEnd, from + kBoundedLookAhead);
        for (qsizetype j = from; j < ahead; ++j) {
            const int script = m_tables.runScript(codePointAt(m_text, j, m_lineEnd));
            if (script >= 0) {
                m_laterAt = j;
                m_laterScript = script;
                break;
            }
        }
        if (m_laterAt < 0 && ahead < m_lineEnd) {
            m_laterFrom = -1; // unknown, so not kept
            m_overBudget = true;
        }
    }
    letterAt = m_laterAt;
    return m_laterScript;
}

qsizetype LineMeasure::searchItem(const ItemLayout& layout, qsizetype from, qsizetype to,
                                  std::int64_t base, std::int64_t target) {
    // An item of a left-to-right line: x grows along it. The first unit that
    // reaches the target, then the end of the character it lies in.
    qsizetype low = from + 1;
    qsizetype high = to;
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (base + layout.x(middle) >= target)
            high = middle;
        else
            low = middle + 1;
    }
    return std::min(to, clusterEnd(m_text, low));
}

std::int64_t LineMeasure::walk(qsizetype from, qsizetype to, Goal& goal) {
    ItemWalk items(m_tables, m_text, m_lineStart, m_lineEnd, from, lookBack());
    if (items.unknown()) {
        m_overBudget = true;
        goal.found = to;
        return 0;
    }
    std::int64_t sum = 0;
    std::int64_t lineX = -1; // the x of `from` in its line, once a tab needs it
    qsizetype position = from;
    items.take(position);
    while (position < to) {
        // A bounded measurement walks so far at most (some 20 ns a unit).
        if (m_budget != std::numeric_limits<qsizetype>::max() && position - from > kBoundedWalk)
            m_overBudget = true;
        // One item's part: [position, partEnd) of the item [itemStart, itemEnd).
        const qsizetype itemStart = items.itemStart();
        int script = items.script();
        qsizetype letterAt = items.letterAt();
        if (script < 0 && !m_overBudget)
            script = laterScript(position, letterAt);
        if (m_overBudget) {
            goal.found = to;
            return 0;
        }
        // The item's script among those summed (a line with letters of any
        // other script is laid out whole).
        int scriptClass = 0;
        for (int i = 1; i < kScriptCount; ++i)
            if (script == int(kScripts[std::size_t(i)]))
                scriptClass = i;
        std::int64_t partSum = 0;
        bool complex = false;
        qsizetype j = position;
        qsizetype itemEnd = m_lineEnd;
        char16_t c = m_text.at(j).unicode();
        std::int32_t advance = m_tables.advance(c);
        complex = advance < 0 || (position == from && startsInLigature(from));
        for (;;) {
            const qsizetype next = j + 1;
            if (next >= m_lineEnd) {
                itemEnd = m_lineEnd;
                if (!complex)
                    partSum += advance;
                break;
            }
            if (items.take(next)) {
                itemEnd = next;
                if (!complex && j < to)
                    partSum += advance;
                break;
            }
            if (!complex) {
                const char16_t n = m_text.at(next).unicode();
                const std::int32_t nextAdvance = m_tables.advance(n);
                if (nextAdvance < 0 && next <= to) {
                    complex = true;
                } else if (j < to) {
                    std::int16_t kerning =
                        nextAdvance < 0 ? std::int16_t(0) : m_tables.pair(scriptClass, c, n);
                    if (kerning == kUnmodelable) {
                        complex = true;
                    } else {
                        partSum += advance + kerning;
                        if (sum + partSum >= goal.target) {
                            goal.found = next;
                            return 0;
                        }
                    }
                }
                c = n;
                advance = nextAdvance;
            }
            j = next;
            if (!complex && j >= to) {
                // Past the range with nothing to lay out: the item's end is
                // of no concern.
                itemEnd = -1;
                break;
            }
        }
        const qsizetype partEnd = itemEnd < 0 ? to : std::min(itemEnd, to);
        if (!complex) {
            if (sum + partSum >= goal.target) {
                goal.found = partEnd;
                return 0;
            }
            sum += partSum;
        } else if (itemEnd == itemStart + 1 && m_text.at(itemStart) == u'\t') {
            // A tab reaches to the next tab stop from where it stands in its line.
            if (lineX < 0) {
                Goal none{std::numeric_limits<std::int64_t>::max()};
                LineMeasure before(*this);
                lineX = from == m_lineStart ? 0 : before.measure(m_lineStart, from, none);
                if (before.overBudget()) {
                    m_overBudget = true;
                    goal.found = to;
                    return 0;
                }
            }
            const std::int64_t x = lineX + sum;
            const std::int64_t tab = (x / m_tables.tabStop + 1) * m_tables.tabStop - x;
            if (sum + tab >= goal.target) {
                goal.found = partEnd;
                return 0;
            }
            sum += tab;
        } else {
            if (!spend(itemStart, itemEnd - itemStart)) {
                goal.found = to;
                return 0;
            }
            const ItemLayout layout(m_tables, m_text, itemStart, itemEnd, letterAt, m_lineEnd);
            const std::int64_t start = layout.x(position);
            if (sum + layout.x(partEnd) - start >= goal.target) {
                goal.found = searchItem(layout, position, partEnd, sum - start, goal.target);
                return 0;
            }
            sum += layout.x(partEnd) - start;
        }
        position = partEnd;
    }
    goal.found = to;
    return sum;
}

std::int64_t LineMeasure::measure(qsizetype from, qsizetype to, Goal& goal) {
    if (from >= to || goal.target <= 0) {
        goal.found = from;
        return 0;
    }
    if (rightToLeftLine())
        return wholeLine(from, to, goal);
    std::int64_t sum = 0;
    if (plainSum(from, to, goal, sum)) {
        if (goal.found < 0)
            goal.found = to;
        return sum;
    }
    goal.found = -1;
    return walk(from, to, goal);
}

std::int64_t LineMeasure::naturalWidth(qsizetype from, qsizetype to) {
    if (rightToLeftLine()) {
        if (!spend(m_lineStart, m_lineEnd - m_lineStart, kWholeLineWeight))
            return 0;
        const QTextLayout& layout =
            m_tables.wholeLine(m_text.mid(m_lineStart, m_lineEnd - m_lineStart));
        return std::llround(layout.lineAt(0).naturalTextWidth() * 64);
    }
    Goal none{std::numeric_limits<std::int64_t>::max()};
    const std::int64_t end = measure(from, to, none);
    if (to <= from)
        return end;
    // Qt's width of a line is the x of its end and what its last glyph
    // overhangs it by (a final "f"), or the hyphen a final soft hyphen shows:
    // taken from Qt's layout of the line's last characters, from the start
    // of their item when it is near (so that the item is Qt's own), in their
    // run's script.
    const ItemWalk items(m_tables, m_text, m_lineStart, m_lineEnd, to, lookBack());
    if (items.unknown()) {
        m_overBudget = true;
        return 0;
    }
    const qsizetype tailStart =
        std::max(items.itemStart(), clusterStart(m_text, std::max(from, to - 16)));
    QString tail;
    if (items.letterAt() >= 0) {
        const qsizetype letter = items.letterAt();
        tail = m_text.mid(letter, m_text.at(letter).isHighSurrogate() ? 2 : 1);
        tail += QChar(0xfffc);
    }
    tail += m_text.mid(tailStart, to - tailStart);
    return end + m_tables.tailOverhang(tail);
}

qreal TextWidths::width(const TextBuffer& text, qsizetype from, qsizetype to) const {
    if (from >= to)
        return 0;
    Goal goal{std::numeric_limits<std::int64_t>::max()};
    return qreal(LineMeasure(*m_tables, text, from).measure(from, to, goal)) / 64;
}

qreal TextWidths::lineWidth(const TextBuffer& text, qsizetype lineStart, qsizetype lineEnd) const {
    LineMeasure line(*m_tables, text, lineStart);
    return qreal(line.naturalWidth(lineStart, lineEnd)) / 64;
}

qsizetype TextWidths::positionAt(const TextBuffer& text, qsizetype from, qsizetype to,
                                 qreal x) const {
    if (from >= to)
        return from;
    Goal goal{toFixed(x)};
    LineMeasure(*m_tables, text, from).measure(from, to, goal);
    return goal.found;
}

std::optional<qreal> TextWidths::boundedWidth(const TextBuffer& text, qsizetype from,
                                              qsizetype to) const {
    if (from >= to)
        return 0;
    Goal goal{std::numeric_limits<std::int64_t>::max()};
    LineMeasure line(*m_tables, text, from, kBoundedLayout);
    const std::int64_t width = line.measure(from, to, goal);
    return line.overBudget() ? std::nullopt : std::optional<qreal>(qreal(width) / 64);
}

std::optional<qreal> TextWidths::boundedLineWidth(const TextBuffer& text, qsizetype lineStart,
                                                  qsizetype lineEnd) const {
    // A short line's width is its text's: kept by its text, as a text of
    // millions of short lines has few different ones.
    const qsizetype length = lineEnd - lineStart;
    std::optional<TextWidthTables::ShortLine> key;
    const bool wholeLine = (lineStart == 0 || text.at(lineStart - 1) == u'\n') &&
                           (lineEnd == text.size() || text.at(lineEnd) == u'\n');
    if (wholeLine && length <= TextWidthTables::kShortLine) {
        key.emplace(quint64(length) << 48, 0);
        for (qsizetype i = 0; i < length; ++i) {
            const quint64 unit = text.at(lineStart + i).unicode();
            if (i < 3)
                key->first |= unit << (16 * i);
            else
                key->second |= unit << (16 * (i - 3));
        }
        const auto found = m_tables->shortLines.constFind(*key);
        if (found != m_tables->shortLines.constEnd())
            return qreal(*found) / 64;
    }
    LineMeasure line(*m_tables, text, lineStart, kBoundedLayout);
    const std::int64_t width = line.naturalWidth(lineStart, lineEnd);
    if (line.overBudget())
        return std::nullopt;
    if (key) {
        if (m_tables->shortLines.size() >= TextWidthTables::kShortLinesBound)
            m_tables->shortLines.clear();
        m_tables->shortLines.insert(*key, width);
    }
    return qreal(width) / 64;
}

std::optional<qsizetype> TextWidths::boundedPositionAt(const TextBuffer& text, qsizetype from,
                                                       qsizetype to, qreal x) const {
    if (from >= to)
        return from;
    Goal goal{toFixed(x)};
    LineMeasure line(*m_tables, text, from, kBoundedLayout);
    line.measure(from, to, goal);
    return line.overBudget() ? std::nullopt : std::optional<qsizetype>(goal.found);
}

std::optional<qsizetype> TextWidths::boundedNearestTo(const TextBuffer& text, qsizetype from,
                                                      qsizetype to, qreal x) const {
    const std::optional<qsizetype> reached = boundedPositionAt(text, from, to, x);
    if (!reached || *reached <= from)
        return reached;
    const qsizetype before = clusterStart(text, *reached - 1);
    const std::optional<qreal> left = boundedWidth(text, from, before);
    const std::optional<qreal> right = boundedWidth(text, from, *reached);
    if (!left || !right)
        return std::nullopt;
    return *right >= x && x - *left <= *right - x ? before : *reached;
}

qsizetype TextWidths::nearestTo(const TextBuffer& text, qsizetype from, qsizetype to,
                                qreal x) const {
    const qsizetype reached = positionAt(text, from, to, x);
    if (reached <= from)
        return from;
    const qsizetype before = clusterStart(text, reached - 1);
    const qreal left = width(text, from, before);
    const qreal right = width(text, from, reached);
    return right >= x && x - left <= right - x ? before : reached;
}

} // namespace ui
