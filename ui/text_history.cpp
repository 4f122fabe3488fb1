#include "ui/text_history.h"

#include <QTextCursor>
#include <QTextDocumentFragment>

namespace ui {

TextHistory::TextHistory() {
    m_document.setUndoRedoEnabled(true);
}

void TextHistory::setText(const QString& text) {
    // As the edit box takes a new text: nothing to undo, nothing modified.
    m_document.setPlainText(text);
    m_document.setModified(false);
}

QTextCursor TextHistory::range(qsizetype start, qsizetype stop) {
    QTextCursor cursor(&m_document);
    cursor.setPosition(static_cast<int>(start));
    cursor.setPosition(static_cast<int>(stop), QTextCursor::KeepAnchor);
    return cursor;
}

void TextHistory::record(qsizetype start, qsizetype stop, const QString& inserted, Source source) {
    if (start == stop && inserted.isEmpty())
        return;
    if ((source == Source::Backspace || source == Source::Delete) && inserted.isEmpty()) {
        // Taken one character (a surrogate pair is one) at a time from its
        // end, as Backspace does; a Delete makes the same step. Delete's own
        // way would lay the whole line out to find the character's end.
        QTextCursor cursor = range(stop, stop);
        while (cursor.position() > start) {
            const int before = cursor.position();
            cursor.deletePreviousChar();
            if (cursor.position() == before)
                break;
        }
        return;
    }
    QTextCursor cursor = range(start, stop);
    if (inserted.isEmpty())
        cursor.removeSelectedText();
    else
        cursor.insertText(inserted);
}

void TextHistory::recordPaste(qsizetype start, qsizetype stop, const QString& pasted) {
    if (start == 0 && stop == 0 && !pasted.isEmpty() && !m_document.isEmpty()) {
        // Only a fragment put in at the very start of a text undoes
        // otherwise than text does (the cursor lands past the first line's
        // break).
        QTextCursor(&m_document).insertFragment(QTextDocumentFragment::fromPlainText(pasted));
        return;
    }
    // Elsewhere the edit box's paste is text put in as one step of its
    // own. The cursor stands where that step starts, so that undoing it
    // puts the cursor where the edit box's undo does; inside the step the
    // document does not lay the line out to place the cursor.
    QTextCursor cursor = range(stop, start);
    cursor.beginEditBlock();
    if (pasted.isEmpty())
        cursor.removeSelectedText();
    else
        cursor.insertText(pasted);
    cursor.endEditBlock();
}

QString TextHistory::wholeText() const {
    return m_document.toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

std::optional<qsizetype> TextHistory::undo(QString& text) {
    if (!m_document.isUndoAvailable())
        return std::nullopt;
    QTextCursor cursor(&m_document);
    m_document.undo(&cursor);
    text = wholeText();
    return cursor.position();
}

std::optional<qsizetype> TextHistory::redo(QString& text) {
    if (!m_document.isRedoAvailable())
        return std::nullopt;
    QTextCursor cursor(&m_document);
    m_document.redo(&cursor);
    text = wholeText();
    return cursor.position();
}

} // namespace ui
