/*
 * Measures single characters and neighbouring pairs with Qt's own layout, and keeps the results in
 * tables so that each costs a layout only once while it stays stored. Characters are sorted first:
 * classify() stores either an advance or a marker for those that one number cannot describe, along
 * with a script class. The pair functions then hold what the first character's width gains or
 * loses before the second, and measureNaturalPair() relies on those script classes to pick the
 * script. The tables fill on demand and belong to one font.
 */
#include "ui/field/text_width_tables.h"

#include <QGlyphRun>
#include <QTextOption>

#include <algorithm>

namespace ui {

namespace {

using qtrules::breaksItems;

int glyphCount(const QTextLayout& layout) {
    int count = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        count += int(run.glyphIndexes().size());
    return count;
}

} // namespace

// Wider than its name: left-to-right embeddings, overrides and isolates count too, as do the marks
// that close them.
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

TextWidthTables::TextWidthTables(const QFont& f)
    : font(f)
    , raw(QRawFont::fromFont(f))
    , advances(std::make_unique<std::int32_t[]>(0x10000))
    , classes(std::make_unique<std::uint8_t[]>(0x10000))
    , indexes(std::make_unique<std::uint8_t[]>(0x10000)) {
    // Only the advances need a marker for "not yet known"; the other two arrays start zeroed, and
    // index 0 means that none was given.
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
    // Tested before the complex cases, so a right-to-left control character gets kWholeLine, not
    // kComplex. Marks of an unlisted script fall through to kComplex.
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
        // With any other number of glyphs the result stays kComplex.
        if (glyphCount(layout) == 1)
            result = std::int32_t(fixedX(layout, 1));
        classes[c] = std::uint8_t(scriptClass);
    }
    advances[c] = result;
    return result;
}

// The first 255 different characters asked for get indexes 1 to 255 for good; later ones get 0,
// and their pairs go to the hash.
int TextWidthTables::smallIndex(char16_t c) {
    if (indexes[c] == 0 && indexesGiven < 255)
        indexes[c] = std::uint8_t(++indexesGiven);
    return indexes[c];
}

std::int16_t TextWidthTables::measurePair(int script, char16_t a, char16_t b) {
    QString text;
    // A letter of the script in front makes characters shared between scripts take that script's
    // shaping; offset skips it when measuring.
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
    // If a is 640 wide alone and 600 before b, the kerning is -40.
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
    // Emptied whole to bound its memory; pairs still needed are measured again.
    if (otherPairs.size() >= kOtherPairsBound)
        otherPairs.clear();
    const std::int16_t value = measurePair(script, a, b);
    otherPairs.insert(key, value);
    return value;
}

std::int16_t TextWidthTables::measureNaturalPair(char16_t a, char16_t b) {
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
    // Both characters must have been classified by now: an unclassified one reads as class 0.
    const int ca = classes[a];
    const int cb = classes[b];
    std::int16_t value;
    if (ca != 0 && cb != 0 && ca != cb) {
        value = 0; // different scripts: different items
    } else if (ca != 0 || cb != 0) {
        // Class 0 takes its neighbour's script: classes 0 and 2 are measured as 2.
        value = pair(std::max(ca, cb), a, b);
    } else {
        // Neither character settles the script, so the value stands only if every class agrees:
        // -40 in one and 0 in another gives kScriptDependent.
        value = pair(0, a, b);
        for (int script = 1; script < kScriptCount && value != kScriptDependent; ++script)
            if (pair(script, a, b) != value)
                value = kScriptDependent;
    }
    if (entry != nullptr)
        *entry = value;
    return value;
}

} // namespace ui
