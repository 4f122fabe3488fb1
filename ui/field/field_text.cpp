#include "ui/field/field_text.h"

#include "ui/field/kept_text.h"
#include "ui/field/number_text.h"

#include <algorithm>
#include <memory>

namespace ui {

namespace {

bool isDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

qsizetype nonDigitsIn(QStringView text) {
    return std::count_if(text.begin(), text.end(), [](QChar c) { return !isDigit(c); });
}

// How many characters of `text` are written right to left (Hebrew, Arabic
// and the like; none lies below U+0590).
qsizetype rightToLeftIn(QStringView text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x0590)
            continue;
        char32_t code = c;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text[++i].unicode());
        const QChar::Direction direction = QChar::direction(code);
        if (direction == QChar::DirR || direction == QChar::DirAL)
            ++count;
    }
    return count;
}

// A text longer than this is read from its counts and its ends.
constexpr qsizetype kShortText = 64;

} // namespace

FieldText::FieldText(qsizetype undoBytes)
    : m_log(undoBytes) {}

FieldText::~FieldText() {
    releaseKept();
}

void FieldText::keptRemoved(qsizetype position, const QString& removed) {
    std::erase_if(m_kept, [&](KeptText* kept) { return !kept->removed(position, removed); });
}

void FieldText::keptInserted(qsizetype position, qsizetype length) {
    std::erase_if(m_kept, [&](KeptText* kept) { return !kept->inserted(position, length); });
}

void FieldText::releaseKept() {
    if (m_kept.empty())
        return;
    // The buffer goes to them whole, rather than copying what they keep of it.
    const auto last = std::make_shared<const TextBuffer>(std::move(m_buffer));
    m_buffer = TextBuffer();
    for (KeptText* kept : std::exchange(m_kept, {}))
        kept->release(last);
}

std::optional<std::int32_t> FieldText::number() const {
    const qsizetype n = size();
    if (n <= kShortText)
        return parseNumber(toString());
    qsizetype start = 0;
    while (start < n && at(start) == u' ')
        ++start;
    if (n - start <= kShortText)
        return parseNumber(mid(start, n - start));
    // Long past its spaces: only a sign and decimal digits can make a
    // number of it ("$" takes at most eight digits).
    const QChar first = at(start);
    const bool sign = first == u'+' || first == u'-';
    if (m_nonDigits != start + (sign ? 1 : 0))
        return std::nullopt;
    qsizetype digits = start + (sign ? 1 : 0);
    while (digits < n && at(digits) == u'0')
        ++digits;
    if (n - digits > 10)
        return std::nullopt; // more digits than any 32-bit number has
    QString significant = sign ? QString(first) : QString();
    significant += digits == n ? QStringLiteral("0") : mid(digits, n - digits);
    return parseNumber(significant);
}

void FieldText::setText(QStringView text) {
    releaseKept();
    m_buffer.assign(text);
    m_firstChange = 0;
    ++m_revision;
    // As Qt's box takes a new text: one stretch of the store, its line
    // breaks put there after it.
    m_origins.reset(text.size(), text.count(u'\n'));
    m_log.clear();
    m_nonDigits = nonDigitsIn(text);
    m_rightToLeft = rightToLeftIn(text);
    m_lineBreaks = text.count(u'\n');
    m_cursor = m_anchor = text.size();
}

void FieldText::select(qsizetype anchor, qsizetype cursor) {
    m_anchor = std::clamp<qsizetype>(anchor, 0, size());
    m_cursor = std::clamp<qsizetype>(cursor, 0, size());
}

void FieldText::replaceSelection(QStringView with, Edit edit) {
    replace(selectionStart(), selectionEnd(), with, edit);
}

void FieldText::Counts::add(QStringView piece, qsizetype at) {
    nonDigits += nonDigitsIn(piece);
    rightToLeft += rightToLeftIn(piece);
    const qsizetype breaks = piece.count(u'\n');
    lineBreaks += breaks;
    if (breaks > 0)
        lastLine = at + piece.lastIndexOf(u'\n') + 1;
}

void FieldText::landPaste(qsizetype start, qsizetype stop, qsizetype length, const Counts& counts) {
    char16_t* room = pasteRoom();
    if (room == nullptr || length <= 0 || length > pasteRoomLength()) {
        dropPaste();
        return;
    }
    // As replace() puts a paste in, the text taken from the room rather
    // than copied.
    const QStringView with(room, length);
    m_log.beginBlock();
    remove(start, stop);
    if (start == 0 && with.front() != u'\n')
        m_log.append(EditLog::Command(EditLog::Kind::StartOfText));
    insert(start, with, Edit::Paste, counts, true);
    m_log.endBlock();
    m_cursor = m_anchor = start + length;
}

void FieldText::replace(qsizetype start, qsizetype stop, QStringView with, Edit edit) {
    start = std::clamp<qsizetype>(start, 0, size());
    stop = std::clamp<qsizetype>(stop, start, size());
    if (start == stop && with.isEmpty())
        return;
    // Qt's box makes a block of an edit that is more than one character put
    // in or taken out: a selection replaced, a line break typed, a paste, a
    // cut. Its steps undo as one.
    const bool single = edit == Edit::Backspace || edit == Edit::Delete ||
                        (edit == Edit::Typing && start == stop && !with.contains(u'\n'));
    if (!single)
        m_log.beginBlock();
    remove(start, stop);
    // A paste at the text's start changes the first line's format, which
    // its undo leaves the cursor after; not where the paste starts with a
    // line break, which Qt's box puts in as a line of its own first.
    if (edit == Edit::Paste && start == 0 && !with.isEmpty() && with.front() != u'\n')
        m_log.append(EditLog::Command(EditLog::Kind::StartOfText));
    insert(start, with, edit);
    if (!single)
        m_log.endBlock();
    m_cursor = m_anchor = start + with.size();
}

void FieldText::remove(qsizetype start, qsizetype stop) {
    if (start == stop)
        return;
    const qsizetype length = stop - start;
    const QString removed = m_buffer.mid(start, length);
    std::vector<TextOrigins::Run> runs = m_origins.runs(start, length);
    m_buffer.replace(start, length, {});
    m_firstChange = std::min(m_firstChange, start);
    ++m_revision;
    m_origins.remove(start, length);
    m_nonDigits -= nonDigitsIn(removed);
    m_rightToLeft -= rightToLeftIn(removed);
    m_lineBreaks -= removed.count(u'\n');
    keptRemoved(start, removed);
    if (m_watcher)
        m_watcher(start, removed, {});

    // A Backspace or a Delete takes one stretch of the store at a time, as
    // Qt's box does; a line break never merges, nor does a block's removal.
    if (removed.contains(u'\n') || m_log.blockOpen()) {
        EditLog::Command command(EditLog::Kind::BreakRemoved);
        command.position = start;
        command.length = length;
        command.text = removed;
        command.origins = std::move(runs);
        m_log.append(std::move(command));
        return;
    }
    qsizetype from = 0;
    for (const TextOrigins::Run& run : runs) {
        EditLog::Command command(EditLog::Kind::Removed);
        command.position = start;
        command.origin = run.origin;
        command.length = run.length;
        command.text = removed.mid(from, run.length);
        command.origins = {run};
        m_log.append(std::move(command));
        from += run.length;
    }
}

void FieldText::insert(qsizetype position, QStringView text, Edit edit) {
    if (text.isEmpty())
        return;
    Counts counts;
    counts.add(text, 0);
    insert(position, text, edit, counts, false);
}

void FieldText::insert(qsizetype position, QStringView text, Edit edit, const Counts& counts,
                       bool reserved) {
    // Put in from the room, the text is read where it then lies: the buffer
    // may have been made anew, smaller.
    const qsizetype length = text.size();
    const qsizetype breaks = counts.lineBreaks;
    // Where the new characters lie in the store: one after the other for a
    // paste; for typed text Qt's box puts the line breaks after the rest.
    std::vector<TextOrigins::Run> runs;
    const qsizetype base = m_origins.take(edit == Edit::Paste ? length : length + breaks);
    if (edit == Edit::Paste || breaks == 0) {
        runs.push_back({length, base});
    } else {
        qsizetype seen = 0;
        qsizetype lineStart = 0;
        for (qsizetype i = 0; i <= length; ++i) {
            if (i < length && text[i] != u'\n')
                continue;
            if (i > lineStart)
                runs.push_back({i - lineStart, base + lineStart});
            if (i < length)
                runs.push_back({1, base + length + seen++});
            lineStart = i + 1;
        }
    }
    if (reserved) {
        m_buffer.putReserved(length, breaks);
        text = m_buffer.parts().first.sliced(position, length);
    } else {
        m_buffer.replace(position, 0, text);
    }
    m_firstChange = std::min(m_firstChange, position);
    ++m_revision;
    m_origins.insert(position, runs);
    m_nonDigits += counts.nonDigits;
    m_rightToLeft += counts.rightToLeft;
    m_lineBreaks += breaks;
    keptInserted(position, length);
    if (m_watcher)
        m_watcher(position, {}, text);

    // The last line of it can merge with typing after it; what comes before
    // (up to its last line break) never does.
    const qsizetype lastLine = counts.lastLine;
    if (lastLine > 0) {
        EditLog::Command command(EditLog::Kind::BreakInserted);
        command.position = position;
        command.length = lastLine;
        m_log.append(std::move(command));
    }
    if (lastLine < length) {
        EditLog::Command command(EditLog::Kind::Inserted);
        command.position = position + lastLine;
        command.origin = m_origins.runs(position + lastLine, 1).front().origin;
        command.length = length - lastLine;
        m_log.append(std::move(command));
    }
}

bool FieldText::undo() {
    return undoRedo(true);
}

bool FieldText::redo() {
    return undoRedo(false);
}

bool FieldText::undoRedo(bool undo) {
    if (undo ? !canUndo() : !canRedo())
        return false;
    // Where the cursor lands, worked out as Qt's document does: at the end
    // of what the last command handled put back, or where it took text out.
    qsizetype editPosition = -1;
    qsizetype editLength = 0;
    const auto takeOut = [&](EditLog::Command& command) {
        command.text = m_buffer.mid(command.position, command.length);
        command.origins = m_origins.runs(command.position, command.length);
        m_buffer.replace(command.position, command.length, {});
        m_firstChange = std::min(m_firstChange, command.position);
        ++m_revision;
        m_origins.remove(command.position, command.length);
        m_nonDigits -= nonDigitsIn(command.text);
        m_rightToLeft -= rightToLeftIn(command.text);
        m_lineBreaks -= command.text.count(u'\n');
        keptRemoved(command.position, command.text);
        if (m_watcher)
            m_watcher(command.position, command.text, {});
        editPosition = command.position;
        editLength = 0;
    };
    const auto putBack = [&](EditLog::Command& command) {
        m_buffer.replace(command.position, 0, command.text);
        m_firstChange = std::min(m_firstChange, command.position);
        ++m_revision;
        m_origins.insert(command.position, command.origins);
        m_nonDigits += nonDigitsIn(command.text);
        m_rightToLeft += rightToLeftIn(command.text);
        m_lineBreaks += command.text.count(u'\n');
        keptInserted(command.position, command.text.size());
        if (m_watcher)
            m_watcher(command.position, {}, command.text);
        command.text.clear();
        command.text.squeeze();
        command.origins = {};
        if (editPosition != command.position)
            editLength = 0;
        editPosition = command.position;
        editLength += command.length;
    };
    const auto apply = [&](EditLog::Command& command) {
        switch (command.kind) {
        case EditLog::Kind::Inserted:
        case EditLog::Kind::BreakInserted:
            undo ? takeOut(command) : putBack(command);
            break;
        case EditLog::Kind::Removed:
        case EditLog::Kind::BreakRemoved:
            undo ? putBack(command) : takeOut(command);
            break;
        case EditLog::Kind::StartOfText:
            editPosition = -1;
            break;
        }
    };
    if (undo)
        m_log.undo(apply);
    else
        m_log.redo(apply);

    qsizetype landing = editPosition + editLength;
    if (editPosition < 0) {
        // Past the end of the first line, whose format Qt's box changed.
        const auto [before, after] = m_buffer.parts();
        qsizetype end = before.indexOf(u'\n');
        if (end < 0) {
            end = after.indexOf(u'\n');
            end = end < 0 ? size() : before.size() + end;
        }
        landing = std::min(end + 1, size());
    }
    m_cursor = m_anchor = landing;
    return true;
}

} // namespace ui
