#include "ui/field/cut_letter.h"

#include "ui/field/text_navigation.h"
#include "ui/field/text_stretch.h"
#include "ui/field/text_widths.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <utility>
#include <vector>

namespace ui {

namespace {

// A piece of a line, from `from` on to `to` or its line's end, with no run
// of marks longer than TextWidths measures: each run cut to its first
// kMarksGivenToLayout (marks take no room), and where each place of the
// piece lies in the text.
// At most 4 Ki code units are kept, out of at most 256 Ki looked at.
struct Condensed {
    TextBuffer text;
    std::vector<qsizetype> places;
};

Condensed condensed(const TextBuffer& text, qsizetype from, qsizetype to) {
    to = std::min({to, text.size(), from + (qsizetype{1} << 18)});
    QString piece;
    std::vector<qsizetype> places;
    qsizetype marks = 0;
    qsizetype at = from;
    for (; at < to && text.at(at) != u'\n' && piece.size() < 4096; ++at) {
        marks = text.at(at).isMark() ? marks + 1 : 0;
        if (marks > kMarksGivenToLayout)
            continue;
        piece += text.at(at);
        places.push_back(at);
    }
    places.push_back(at);
    return {TextBuffer(piece), std::move(places)};
}

} // namespace

std::optional<qsizetype> placeOnCutLetter(const TextStretch& stretch, const QPlainTextEdit& edit,
                                          QPoint at, const TextWidths& widths) {
    const TextBuffer& text = stretch.text().buffer();
    const qsizetype start = stretch.stretchStart();
    const qsizetype end = start + stretch.stretchLength();
    const int hit = edit.cursorForPosition(at).position();
    if (hit > stretch.boxPosition(end))
        return std::nullopt; // in the next line's piece
    const qsizetype hitText = stretch.textPosition(hit);
    // The run of marks around `cut`, where the box's piece cuts it, not past
    // a stretch's reach either way; where the box put the press on it (or
    // before the piece, on its line), the letter they are on is the press's.
    constexpr qsizetype reach = qsizetype{1} << 16;
    qsizetype cut = -1;
    qsizetype base = 0;
    qsizetype letterEnd = 0;
    for (const qsizetype edge : {end, start}) {
        if (edge == 0 || edge >= text.size() || !text.at(edge).isMark() ||
            edit.document()->findBlock(hit) !=
                edit.document()->findBlock(stretch.boxPosition(edge)))
            continue;
        letterEnd = edge;
        while (letterEnd < text.size() && text.at(letterEnd).isMark())
            if (++letterEnd - edge > reach)
                return std::nullopt;
        base = edge;
        while (base > 0 && text.at(base - 1).isMark())
            if (edge - --base > reach)
                return std::nullopt;
        if (hitText >= base && (hitText < letterEnd || letterEnd > end)) {
            cut = edge;
            break;
        }
    }
    if (cut < 0)
        return std::nullopt;
    qsizetype letterStart = base;
    if (letterStart > 0 && text.at(letterStart - 1) != u'\n')
        letterStart -= letterStart > 1 && text.at(letterStart - 1).isLowSurrogate() &&
                               text.at(letterStart - 2).isHighSurrogate()
                           ? 2
                           : 1;
    // The marks take no room: where the box draws the cut, Qt's box draws
    // the letter's end.
    QTextCursor drawn(edit.document());
    drawn.setPosition(stretch.boxPosition(cut));
    const qreal x = at.x() - edit.cursorRect(drawn).left();
    if (x >= 0) {
        if (letterEnd <= end)
            return letterEnd;
        const Condensed rest = condensed(text, letterEnd, text.size());
        const std::optional<qsizetype> place =
            widths.boundedNearestTo(rest.text, 0, rest.text.size(), x);
        if (!place)
            return std::nullopt;
        return rest.places[std::size_t(*place)];
    }
    const qreal letter =
        QFontMetricsF(stretch.font()).horizontalAdvance(text.mid(letterStart, base - letterStart));
    if (x >= -letter / 2)
        return letterEnd;
    if (x >= -letter || letterStart >= start)
        return letterStart;
    // Left of the letter, on what comes before it in its line.
    qsizetype from = letterStart;
    for (qsizetype letters = 0;
         from > 0 && text.at(from - 1) != u'\n' && letterStart - from < 2 * reach && letters < 1024;
         --from)
        letters += text.at(from - 1).isMark() ? 0 : 1;
    const Condensed before = condensed(text, from, letterStart);
    const qsizetype size = before.text.size();
    const std::optional<qreal> width = widths.boundedWidth(before.text, 0, size);
    if (!width || before.places.back() != letterStart)
        return std::nullopt;
    const std::optional<qsizetype> place =
        widths.boundedNearestTo(before.text, 0, size, std::max<qreal>(0, *width + letter + x));
    if (!place)
        return std::nullopt;
    return before.places[std::size_t(*place)];
}

} // namespace ui
