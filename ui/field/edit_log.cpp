/*
 * Keeps the commands in one deque split at m_state: those before it are done, the rest wait for
 * redo. append() cuts off the undone part, then merges the new command into the last one or pushes
 * it; undo() and redo() move m_state across a whole step while the caller's function changes the
 * text. m_bytes follows the summed costOf() of the commands, so whatever resizes a stored command
 * must add the difference.
 */
#include "ui/field/edit_log.h"

namespace ui {

EditLog::EditLog(qsizetype capBytes)
    : m_capBytes(capBytes) {}

qsizetype EditLog::costOf(const Command& command) {
    return qsizetype(sizeof(Command)) + command.text.size() * qsizetype(sizeof(char16_t)) +
           qsizetype(command.origins.size() * sizeof(TextOrigins::Run));
}

// Leaves m_blocks alone, so a block open at this moment still pairs with its endBlock().
void EditLog::clear() {
    m_commands.clear();
    m_state = 0;
    m_bytes = 0;
}

void EditLog::beginBlock() {
    ++m_blocks;
}

void EditLog::endBlock() {
    // In nested blocks only the outermost end closes the step.
    if (--m_blocks > 0 || m_state == 0)
        return;
    Command& last = m_commands[std::size_t(m_state - 1)];
    if (last.blockPart)
        last.blockEnd = true;
}

bool EditLog::tryMerge(Command& last, const Command& next) {
    if (last.kind != next.kind)
        return false;
    // Typing at 5 (origin 20), then at 6 (origin 21), gives one insertion at 5 of length 2.
    if (last.kind == Kind::Inserted && last.position + last.length == next.position &&
        last.origin + last.length == next.origin) {
        last.length += next.length;
        return true;
    }
    if (last.kind != Kind::Removed)
        return false;
    // Delete: the next character removed at the same place.
    if (last.position == next.position && last.origin + last.length == next.origin) {
        last.length += next.length;
        last.text += next.text;
        last.origins.insert(last.origins.end(), next.origins.begin(), next.origins.end());
        return true;
    }
    // Backspace: the character before.
    if (next.position + next.length == last.position && next.origin + next.length == last.origin) {
        // Removing "c" at 7, then "b" at 6, gives "bc" at 6, so the newer command goes in front.
        // Taking over its flags is harmless: removals merge only when blockPart agrees and
        // blockEnd is unset.
        const Command after = last;
        last = next;
        last.length += after.length;
        last.text += after.text;
        last.origins.insert(last.origins.end(), after.origins.begin(), after.origins.end());
        return true;
    }
    return false;
}

void EditLog::append(Command command) {
    command.blockPart = m_blocks > 0;
    command.blockEnd = false;
    while (qsizetype(m_commands.size()) > m_state) { // what was undone can no longer be redone
        m_bytes -= costOf(m_commands.back());
        m_commands.pop_back();
    }
    if (m_state > 0) {
        Command& last = m_commands[std::size_t(m_state - 1)];
        const bool sameBlock = last.blockPart && command.blockPart && !last.blockEnd;
        const bool bothSingle = !last.blockPart && !command.blockPart;
        // Joins even a closed block; the merged command keeps the block's flags, so one undo takes
        // back both.
        const bool typedAfterBlock = command.kind == Kind::Inserted &&
                                     last.kind == Kind::Inserted && last.blockPart &&
                                     !command.blockPart;
        if (sameBlock || bothSingle || typedAfterBlock) {
            const qsizetype before = costOf(last);
            if (tryMerge(last, command)) {
                m_bytes += costOf(last) - before;
                dropOldest();
                return;
            }
        }
    }
    m_bytes += costOf(command);
    m_commands.push_back(std::move(command));
    ++m_state;
    dropOldest();
}

bool EditLog::inBlock() const {
    // Whether the command at m_state belongs to the same step as the one before.
    if (m_state <= 0 || m_state >= qsizetype(m_commands.size()))
        return false;
    const Command& here = m_commands[std::size_t(m_state)];
    const Command& before = m_commands[std::size_t(m_state - 1)];
    return here.blockPart && before.blockPart && !before.blockEnd;
}

void EditLog::undo(const std::function<void(Command&)>& apply) {
    if (!canUndo())
        return;
    do {
        --m_state;
        Command& command = m_commands[std::size_t(m_state)];
        // `apply` may fill or empty the command's text, so its cost is measured on both sides of
        // the call.
        const qsizetype before = costOf(command);
        apply(command);
        m_bytes += costOf(command) - before;
    } while (inBlock());
}

void EditLog::redo(const std::function<void(Command&)>& apply) {
    if (!canRedo())
        return;
    do {
        Command& command = m_commands[std::size_t(m_state)];
        const qsizetype before = costOf(command);
        apply(command);
        m_bytes += costOf(command) - before;
        ++m_state;
    } while (inBlock());
}

void EditLog::dropOldest() {
    while (m_bytes > m_capBytes) {
        // The first step ends where the next one starts; the newest step
        // (the one under way, too) is never dropped.
        std::size_t end = 1;
        while (end < m_commands.size() && m_commands[end].blockPart &&
               m_commands[end - 1].blockPart && !m_commands[end - 1].blockEnd)
            ++end;
        // With a two-command step and then a single one, m_state is 3: the first pass drops two,
        // leaving 1, and the next stops here, even if still over the cap.
        if (qsizetype(end) >= m_state)
            return;
        for (std::size_t i = 0; i < end; ++i) {
            m_bytes -= costOf(m_commands.front());
            m_commands.pop_front();
        }
        m_state -= qsizetype(end);
    }
}

} // namespace ui
