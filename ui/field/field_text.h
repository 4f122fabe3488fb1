#pragma once

#include "ui/field/edit_log.h"
#include "ui/field/kept_text.h"
#include "ui/field/text_buffer.h"
#include "ui/field/text_origins.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace ui {


// The numeric field's text, its cursor and anchor, and its undo history,
// without any widget: the one place that holds them. The field's edit box
// only ever shows a stretch of this text (see TextStretch) and draws this
// cursor in it: whatever moves the box's cursor is taken in here at once,
// and whatever the field does on the whole text (a selection, a paste, an
// undo, a move past the stretch) is set here and shown by the box. Edits and
// undo leave the cursor where Qt's box would.
//
// Edits are made as Qt's edit box makes them, told apart by what made them
// (Edit), so that undo merges them into the same steps and puts the cursor
// where that box would. Positions count UTF-16 units of the whole text; line
// breaks are "\n".
class FieldText final : public KeptSource {
public:
    // What made an edit, as far as undo tells edits apart.
    enum class Edit {
        Typing,    // a typed character, replacing the selection if there is one
        Backspace, // Backspace or Delete with nothing selected: each takes one
        Delete,    //   character, and a run of them undoes as one step
        Command,   // a cut, a removal of the selection, Ctrl+K and the like
        Paste,     // a paste, or text written in by a screen reader
    };

    // What the history keeps at most, in bytes (the oldest steps go first).
    static constexpr qsizetype DefaultUndoBytes = qsizetype{64} << 20;

    explicit FieldText(qsizetype undoBytes = DefaultUndoBytes);
    // Hands its buffer over to whatever still keeps a piece of it.
    ~FieldText() override;
    FieldText(const FieldText&) = delete;
    FieldText& operator=(const FieldText&) = delete;

    const TextBuffer& buffer() const override { return m_buffer; }
    qsizetype size() const { return m_buffer.size(); }
    QChar at(qsizetype position) const { return m_buffer.at(position); }
    QString mid(qsizetype position, qsizetype length) const {
        return m_buffer.mid(position, length);
    }
    QString toString() const { return m_buffer.toString(); }
    // The text read as a number (see parseNumber), without copying it.
    std::optional<std::int32_t> number() const;

    // Whether any character of the text is written right to left.
    bool hasRightToLeft() const { return m_rightToLeft > 0; }
    // How many line breaks the text holds.
    qsizetype lineBreaks() const { return m_lineBreaks; }

    // Told of each piece of text taken out or put in at `position`, after
    // the change (not of a new text).
    using Watcher = std::function<void(qsizetype position, QStringView removed, QStringView added)>;
    void setWatcher(Watcher watcher) { m_watcher = std::move(watcher); }

    // A new text, with nothing to undo; the cursor goes to its end.
    void setText(QStringView text);

    qsizetype cursor() const { return m_cursor; }
    qsizetype anchor() const { return m_anchor; }
    qsizetype selectionStart() const { return std::min(m_cursor, m_anchor); }
    qsizetype selectionEnd() const { return std::max(m_cursor, m_anchor); }
    bool hasSelection() const { return m_cursor != m_anchor; }
    QString selectedText() const {
        return mid(selectionStart(), selectionEnd() - selectionStart());
    }
    // Both clamped into the text.
    void select(qsizetype anchor, qsizetype cursor);

    // Replaces start..stop (clamped) with `with`, whose line breaks must be
    // "\n", as `edit` would in Qt's box; the cursor goes after what was put in.
    void replace(qsizetype start, qsizetype stop, QStringView with, Edit edit);
    void replaceSelection(QStringView with, Edit edit);

    // What replace() counts in a text it puts in, counted beforehand for a
    // paste that goes in over several turns.
    struct Counts {
        qsizetype nonDigits = 0;
        qsizetype rightToLeft = 0;
        qsizetype lineBreaks = 0;
        qsizetype lastLine = 0; // where the last line starts: after its last line break, or 0
        // Counts `piece`, which lies at `at` in the text counted.
        void add(QStringView piece, qsizetype at);
    };
    // A paste that goes in over several turns (see PasteInsertion): room
    // for `length` characters at `position`, written into through
    // pasteRoom() while the text stays as it is, and then landed over
    // start..stop (the selection, from `position` on) as replace() would
    // have put them in as a paste. Any other change gives the room up.
    void reservePaste(qsizetype position, qsizetype length) { m_buffer.reserve(position, length); }
    char16_t* pasteRoom() { return m_buffer.reservedRoom(); }
    qsizetype pasteRoomLength() const { return m_buffer.reservedLength(); }
    void landPaste(qsizetype start, qsizetype stop, qsizetype length, const Counts& counts);
    void dropPaste() { m_buffer.dropReserved(); }

    bool canUndo() const { return m_log.canUndo(); }
    bool canRedo() const { return m_log.canRedo(); }
    // Takes the last step back (or does the next again); the cursor lands
    // where Qt's box would put it, with nothing selected. False when there
    // was no such step.
    bool undo();
    bool redo();

    // The first position any change since the last call touched (the size
    // of the text when nothing changed), so that what is known of the text
    // before it can be kept.
    // Counts the changes: a new count, a changed text.
    quint64 revision() const { return m_revision; }
    qsizetype takeFirstChange() {
        return std::exchange(m_firstChange, std::numeric_limits<qsizetype>::max());
    }

    const EditLog& history() const { return m_log; }
    const TextOrigins& origins() const { return m_origins; }

    // A KeptText of this text (what the clipboard offers of it) is told of
    // each change from keep() until forget(), or until it reads no more of
    // this text. Keeping a piece of the text leaves it as it is: hence const.
    void keep(KeptText* kept) const override { m_kept.push_back(kept); }
    void forget(KeptText* kept) const override { std::erase(m_kept, kept); }
    qsizetype keptCount() const { return qsizetype(m_kept.size()); }

private:
    void keptRemoved(qsizetype position, const QString& removed);
    void keptInserted(qsizetype position, qsizetype length);
    void releaseKept();
    void remove(qsizetype start, qsizetype stop);
    void insert(qsizetype position, QStringView text, Edit edit);
    // `text` written into the paste room (`reserved`) or to be copied in.
    void insert(qsizetype position, QStringView text, Edit edit, const Counts& counts,
                bool reserved);
    bool undoRedo(bool undo);

    TextBuffer m_buffer;
    TextOrigins m_origins;
    EditLog m_log;
    qsizetype m_cursor = 0;
    qsizetype m_anchor = 0;
    // How many characters of the text are no ASCII digit: a long text of
    // digits reads as a number without being looked through.
    qsizetype m_nonDigits = 0;
    qsizetype m_rightToLeft = 0; // characters written right to left
    qsizetype m_firstChange = 0;
    qsizetype m_lineBreaks = 0;
    Watcher m_watcher;
    quint64 m_revision = 0;
    mutable std::vector<KeptText*> m_kept; // a few: Qt's clipboard holds one offer a mode
};

} // namespace ui
