#pragma once

#include "ui/field/text_origins.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace ui {

// The numeric field's undo history: a log of the edits made to its text,
// merged into steps by the rules of Qt's own edit box, so that Ctrl+Z takes
// back what it would take back there. A step is either one edit of its own
// (a typed character, a Backspace, a Delete), which merges with the one
// before it when their characters follow on in the text and in the store
// they came from (see TextOrigins), or a block of edits made as one (typing
// over a selection, a paste, a cut), which a typed character right after it
// joins.
//
// An insertion keeps no text until it is taken back (redo needs it then); a
// removal keeps what it removed. The log keeps at most `capBytes` bytes of
// such text: past that, the oldest steps are dropped first, but never the
// newest, so the last edit can always be taken back.
class EditLog {
public:
    enum class Kind : std::uint8_t {
        Inserted,
        Removed,
        // Text holding a line break, or a block's whole removal: Qt keeps a
        // line break as a step of its own that never merges, and nothing
        // can merge with a block's removal.
        BreakInserted,
        BreakRemoved,
        // A paste at the very start of the text: Qt's box changes the first
        // line's format there, and its undo then leaves the cursor past
        // that line's end.
        StartOfText,
    };
    struct Command {
        explicit Command(Kind of)
            : kind(of) {}

        Kind kind;
        bool blockPart = false;
        bool blockEnd = false;
        qsizetype position = 0;
        qsizetype origin = 0;
        qsizetype length = 0;
        QString text; // what a removal removed, or a taken-back insertion held
        std::vector<TextOrigins::Run> origins; // where `text` came from
    };

    explicit EditLog(qsizetype capBytes);

    qsizetype capBytes() const { return m_capBytes; }
    // The text and the commands kept, in bytes.
    qsizetype bytes() const { return m_bytes; }

    void clear();
    void beginBlock();
    void endBlock();
    bool blockOpen() const { return m_blocks > 0; }
    void append(Command command);

    bool canUndo() const { return m_state > 0; }
    bool canRedo() const { return m_state < qsizetype(m_commands.size()); }
    // Hands the commands of the last step (or of the next, for redo) to
    // `apply`, newest first for undo and oldest first for redo, which does
    // or undoes them on the text and may change their text.
    void undo(const std::function<void(Command&)>& apply);
    void redo(const std::function<void(Command&)>& apply);

private:
    static bool tryMerge(Command& last, const Command& next);
    static qsizetype costOf(const Command& command);
    bool inBlock() const;
    void dropOldest();

    std::deque<Command> m_commands;
    qsizetype m_state = 0; // commands before this one are done
    int m_blocks = 0;      // open blocks
    qsizetype m_bytes = 0;
    qsizetype m_capBytes;
};

} // namespace ui
