#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace ui {

// The numeric field's undo and redo. Each step is one stretch of the text
// replaced by another, and keeps only the text that undoing it puts back
// (with the length of what it takes away), so a paste of megabytes over a
// short number costs next to nothing to keep. Typing merges into the step
// before it, as it does in Qt's own edit boxes: one undo takes back a run of
// typed characters, or of Backspaces or Deletes. The oldest steps are dropped
// once the kept text grows past a few dozen megabytes.
class TextHistory {
public:
    enum class Source { Typing, Command };

    // The text has just had `removed`, at `start`, replaced by
    // `insertedLength` characters.
    void record(qsizetype start, const QString& removed, qsizetype insertedLength, Source source);

    // Takes the last step back (or does it again) on `text`; gives where the
    // cursor then stands, or nothing when there is no such step.
    std::optional<qsizetype> undo(QString& text);
    std::optional<qsizetype> redo(QString& text);

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    void clear();

private:
    struct Step {
        qsizetype start = 0;
        QString text;         // what undoing the step puts back at start
        qsizetype length = 0; // what it takes away from there
        bool typing = false;
    };

    // Does `step` on `text`; gives the step that takes it back.
    static Step apply(Step step, QString& text);
    bool merged(qsizetype start, const QString& removed, qsizetype insertedLength);
    void dropOldest();

    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
    qsizetype m_kept = 0; // characters the undo steps keep
};

} // namespace ui
