#pragma once

#include "ui/field/field_text.h"
#include "ui/field/text_widths.h"

#include <QFont>
#include <QtGlobal>

#include <limits>
#include <optional>

namespace ui {

// What the numeric field's edit box is given of a long text for a cursor at
// a position: the stretch around it, what comes before it in the box, and
// the piece of the next line after it. Worked out on the text alone, without
// the box, and measured in the box's font as Qt's box would draw the whole
// text.
//
// The box shows the cursor's line at the top, without the margin that only
// the first line has, and below it the top of the next line, each glyph where
// it would be. So the stretch starts at the line break before the cursor's
// line (the lines before it are never in view), or, within a long line, after
// a blank (BoxIndent) as wide as the text left out, to a pixel's fraction;
// where the stretch stops within its line, the part of the next line below
// it follows, after its own blank. Sides are counted in characters that take
// room, so that zero-width ones never crowd out what is drawn.
//
// It keeps what it last measured across a line, and whether the text fits the
// box whole, for as long as the text before them stays as it was.
class StretchPlanner {
public:
    // What the box is given: the stretch, what comes before it in the box,
    // and the piece of the next line after it.
    struct Arrangement {
        qsizetype start = 0;
        qsizetype stop = 0;
        qsizetype lineStart = 0;     // of the line the stretch was chosen for
        bool lead = false;           // a line break of the box's own comes first
        bool cutStart = false;       // the stretch starts within its line
        bool cutEnd = false;         // and stops within a line
        std::optional<qreal> indent; // the blank before the stretch
        qreal left = 0;              // what Qt's box draws left of the box's own left
        struct Next {
            qsizetype start = 0;
            qsizetype stop = 0;
            bool separator = false; // the box's own line break comes first
            std::optional<qreal> indent;
            bool operator==(const Next&) const = default;
        };
        std::optional<Next> next;
        bool operator==(const Arrangement&) const = default;
    };

    // Texts up to this long go to the box whole (see fitsWhole()).
    static constexpr qsizetype kWholeText = 4096;
    // The cursor stays at least this many characters that take room from an
    // edge of the stretch that is not an end of the text.
    static constexpr qsizetype kMargin = 256;
    // No first change: the text is as it was at the last arrangement.
    static constexpr qsizetype kUnchanged = std::numeric_limits<qsizetype>::max();

    // The arrangement for a cursor at `position`. `firstChange` is the first
    // position any change of the text since the last call touched
    // (FieldText::takeFirstChange()).
    Arrangement arrange(const FieldText& text, const QFont& font, qsizetype position,
                        qsizetype firstChange);
    // Whether the box is to hold the whole text: one it lays out within a
    // frame, at every key and blink.
    bool fitsWhole(const FieldText& text) const;
    // Measures text in `font`; made anew only when the font changes.
    const TextWidths& widths(const QFont& font);

    // Whether `c` takes room on its line: not a combining mark, a format
    // character or the second half of a surrogate pair.
    static bool takesRoom(QChar c);
    // How many characters that take room lie in from..to, counted up to
    // `enough`.
    static qsizetype roomBetween(const TextBuffer& text, qsizetype from, qsizetype to,
                                 qsizetype enough);

private:
    // How far across its line, in Qt's box, `position` is drawn from the
    // line's start; none when that would take too long to measure.
    std::optional<qreal> drawnFromLineStart(const TextBuffer& text, const QFont& font,
                                            qsizetype lineStart, qsizetype position);

    // Where a line's start and a place on it lie apart across the line, last
    // measured: measured on from there while nothing before it changed.
    struct LinePlace {
        qsizetype lineStart;
        qsizetype position;
        qreal x;
    };

    std::optional<LinePlace> m_place;
    std::optional<LinePlace> m_unmeasured; // too costly to measure from the line's start to here
    qsizetype m_firstChange = kUnchanged;  // since the places above were last looked at
    std::optional<TextWidths> m_widths;
    mutable bool m_fits = true; // fitsWhole(), for the text of
    mutable quint64 m_fitsRevision = ~quint64{0};
};

} // namespace ui
