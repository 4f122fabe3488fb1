#pragma once

#include "ui/field/text_buffer.h"

#include <QtGlobal>

#include <optional>

namespace ui {

// Where the text the numeric field's edit box holds lies in the whole text,
// and back: the stretch, the box's own characters before it (a line break,
// a blank, a mark of the way its line runs), and the next line's piece after
// it. The box's places count from the start of its document; the text's, in
// the whole text. TextStretch's parts share it: the view sets it when it
// gives the box a stretch, the mirror moves it with the box's edits.
struct StretchMap {
    qsizetype start = 0;         // where the box's stretch starts in the text
    qsizetype length = 0;        // and how long it is
    qsizetype shownLength = 0;   // how long it was when last shown
    int head = 0;                // the box's own characters before the stretch
    int tail = 0;                // and everything after it (the next line's piece)
    qsizetype lineStart = 0;     // of the line the stretch was chosen for
    qsizetype nextStart = 0;     // where the next line's piece starts in the text
    int nextHead = 0;            // the box's own characters before that piece
    qsizetype nextLength = -1;   // and how long it is; -1 for none
    bool closing = false;        // a line break of the box's own closes it
    bool cutStart = false;       // the stretch starts within its line
    bool cutEnd = false;         // and stops within a line
    std::optional<qreal> indent; // the blank before the stretch
    qreal left = 0;              // what Qt's box draws left of the box's own left

    qsizetype end() const { return start + length; }
    // Whether the box holds all of a text of `size`, and nothing of its own.
    bool holdsWhole(qsizetype size) const {
        return start == 0 && length == size && head == 0 && tail == 0;
    }
    // Where `position` lies in the box, or -1 if past its stretch.
    int boxPosition(qsizetype position) const;
    // Which position of the text a place in the box stands for.
    qsizetype textPosition(int boxPosition) const;
    // The place in the box nearest to `position`: where the box draws it,
    // or the edge of what it holds past which it lies.
    int boxPlace(qsizetype position) const;
    // Whether the box can take the cursor to `position` of a text of `size`
    // by itself: within the stretch, and not at an edge past which the text
    // goes on.
    bool reachable(qsizetype position, qsizetype size) const;
    // Whether the last line the box holds (a piece of) is the text's last.
    bool holdsLastLine(const TextBuffer& text) const;
    // The start of the line that `position`, in the stretch, is on, as far
    // as the stretch tells it; -1 when it does not.
    qsizetype lineStartOf(const TextBuffer& text, qsizetype position) const;
};

} // namespace ui
