/*
 * Converts between positions in the whole text and places in the edit box by offsets over the
 * head, the stretch, the next line's blank and its piece, in that order. Positions the box does
 * not hold go to an edge, so a trip there and back may not return the same position. The line
 * queries also read the buffer, which the map must match.
 */
#include "ui/field/stretch_map.h"

#include "ui/field/text_navigation.h"

#include <algorithm>

namespace ui {

int StretchMap::boxPosition(qsizetype position) const {
    const qsizetype inBox = position - start;
    return inBox < 0 || inBox > length ? -1 : static_cast<int>(head + inBox);
}

int StretchMap::boxPlace(qsizetype at) const {
    if (at <= start)
        return head;
    if (at <= end())
        return head + static_cast<int>(at - start);
    // With start 100, length 50, head 2, nextStart 200, nextHead 1 and nextLength 10, position 205
    // gives 52 + 1 + 5 = 58; 180, in neither piece, gives 52.
    const int stretchEnd = head + static_cast<int>(length);
    const bool inNext = nextLength >= 0 && at >= nextStart;
    if (inNext && at <= nextStart + nextLength)
        return stretchEnd + nextHead + static_cast<int>(at - nextStart);
    // Past all the box holds: after the box's own closing line break, out of
    // view; else at the edge it lies past.
    if (closing && at > (nextLength >= 0 ? nextStart + nextLength : end()))
        return head + static_cast<int>(length) + tail;
    return inNext ? stretchEnd + nextHead + static_cast<int>(nextLength) : stretchEnd;
}

qsizetype StretchMap::textPosition(int boxPosition) const {
    const qsizetype inStretch = boxPosition - head;
    if (inStretch <= 0)
        return start;
    if (inStretch <= length || nextLength < 0)
        return start + std::min(inStretch, length);
    // In the next line's piece, its blank counting as its start.
    return nextStart + std::clamp<qsizetype>(inStretch - length - nextHead, 0, nextLength);
}

bool StretchMap::reachable(qsizetype position, qsizetype size) const {
    return (position > start || position == 0) && (position < end() || position == size) &&
           position >= start && position <= end();
}

bool StretchMap::holdsLastLine(const TextBuffer& text) const {
    const qsizetype held = nextLength >= 0 ? nextStart + nextLength : end();
    return !closing && ui::lineEnd(text, held) == text.size();
}

qsizetype StretchMap::lineStartOf(const TextBuffer& text, qsizetype position) const {
    // A stretch that begins with the line break before its line finds that break at start + 1.
    for (qsizetype at = std::min(position, end()); at > start; --at) {
        if (text.at(at - 1) == u'\n')
            return at;
    }
    if (cutStart)
        return lineStart;
    // StretchMirror::mirror() takes -1 as changed lines.
    return start == 0 ? 0 : -1;
}

} // namespace ui
