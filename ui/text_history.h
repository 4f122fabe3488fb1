#pragma once

#include <QString>
#include <QTextDocument>

#include <optional>

namespace ui {

// The numeric field's undo and redo. Its edit box holds only a stretch of a
// long text, so it cannot undo; every edit made to the field's text is made
// again here, on a document of its own that holds the whole text and is never
// laid out or shown, the way Qt's edit box would have made it: typing, a
// Backspace, a Delete, a paste, or the removal of a selection. The document's
// own undo then merges steps, and leaves the cursor after undoing, exactly
// as the edit box's would.
class TextHistory {
public:
    // How the edit box changes its text, as far as undo tells them apart.
    enum class Source {
        Typing,    // a typed character, replacing the selection if there is one
        Backspace, // Backspace or Delete, with nothing selected: each takes
        Delete,    //   one character, and a run of them undoes as one
        Command,   // anything else: each its own step
    };

    TextHistory();

    // A new text, with nothing to undo.
    void setText(const QString& text);
    // The text has just had start..stop replaced by `inserted`.
    void record(qsizetype start, qsizetype stop, const QString& inserted, Source source);
    // As record(), for a paste.
    void recordPaste(qsizetype start, qsizetype stop, const QString& pasted);

    // Takes the last step back (or does it again), and gives the whole text
    // and where the cursor then stands; nothing when there is no such step.
    std::optional<qsizetype> undo(QString& text);
    std::optional<qsizetype> redo(QString& text);

    bool canUndo() const { return m_document.isUndoAvailable(); }
    bool canRedo() const { return m_document.isRedoAvailable(); }

private:
    QTextCursor range(qsizetype start, qsizetype stop);
    QString wholeText() const;

    QTextDocument m_document;
};

} // namespace ui
