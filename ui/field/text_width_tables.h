#pragma once

#include "ui/field/line_layout.h"
#include "ui/field/qt_rules.h"

#include <QChar>
#include <QFont>
#include <QHash>
#include <QPair>
#include <QRawFont>
#include <QString>
#include <QTextLayout>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

// What TextWidths knows of its font, measured from Qt once a character or a
// pair is first met: each BMP code unit's advance in 1/64 px (QFixed) or
// why it has none to add (it goes to Qt's layout with its item, or its whole
// line does), the script class of each simple character, and the kerning of
// each pair in an item of each script summed (or that the pair is a
// ligature). Beside them, the last layouts Qt made (a line laid out whole,
// an item, a line's last characters) and the widths of short lines, each
// kept one deep or under a fixed bound. Private to the measuring
// (text_widths.cpp, line_measure.cpp, item_walk.cpp, item_layout.cpp).
namespace ui {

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

// Whether a character of this direction makes its line Qt's to lay out whole.
bool isRightToLeft(QChar::Direction direction);

// A line looked over: its ends and whether it goes to Qt whole (-1: not yet
// known), for the text of one revision (TextBuffer::revision).
struct LineFacts {
    quint64 revision = 0;
    qsizetype start = -1;
    qsizetype end = -1;
    int wholeLine = -1;
};

// The tables, filled lazily; one TextWidths's, so one thread's.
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
    // Asked of every pair a sum of plain characters holds (some 5 Mi for a
    // key at the middle of a line of 10 Mi digits): a pair already in the
    // table is read here, without a call.
    std::int16_t naturalPair(char16_t a, char16_t b) {
        const int ia = indexes[a];
        const int ib = indexes[b];
        if (ia != 0 && ib != 0 && naturalPairs) {
            const std::int16_t known = naturalPairs[std::size_t(ia * 256 + ib)];
            if (known != kUnmeasured)
                return known;
        }
        return measureNaturalPair(a, b);
    }
    std::int16_t measureNaturalPair(char16_t a, char16_t b);
    std::int16_t measurePair(int script, char16_t a, char16_t b);
    int smallIndex(char16_t c);
    // qtrules::runScriptOf(c), from the tables for a simple character.
    int runScript(char32_t c) {
        if (c < 0x10000 && advance(char16_t(c)) >= 0)
            return classes[c] == 0 ? -1 : int(kScripts[classes[c]]);
        return qtrules::runScriptOf(c);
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

} // namespace ui
