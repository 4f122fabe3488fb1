#pragma once

#include <QtGlobal>

#include <vector>

namespace ui {

// Where each character of a field's text came from, as Qt's edit box keeps
// it: its document appends every text put in to one store and keeps only
// where in the store each stretch of the text lies. Two removals (or two
// insertions) merge into one undo step only if their characters lie next to
// each other there as well as in the text: Backspace over characters typed
// at different times takes as many steps back as there were stretches. This
// keeps those places as runs of numbers, and none of the characters.
class TextOrigins {
public:
    struct Run {
        qsizetype length;
        qsizetype origin; // of the run's first character; the rest follow on
    };

    // A text of `length` characters from one stretch of the store, with
    // `lineBreaks` more places taken after it (where Qt's box keeps them).
    void reset(qsizetype length, qsizetype lineBreaks);
    // The runs that make up `length` characters from `position`.
    std::vector<Run> runs(qsizetype position, qsizetype length) const;
    void remove(qsizetype position, qsizetype length);
    void insert(qsizetype position, const std::vector<Run>& runs);
    // The next free place in the store, and taking `length` of it.
    qsizetype take(qsizetype length);

    qsizetype runCount() const { return qsizetype(m_runs.size()); }

private:
    // Splits the run at `position` so that a run starts there; its index.
    std::size_t split(qsizetype position);
    void joinAround(std::size_t index);

    std::vector<Run> m_runs;
    qsizetype m_next = 0;
};

} // namespace ui
