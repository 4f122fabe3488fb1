#include "ui/text_history.h"

#include <algorithm>

namespace ui {

namespace {

// Enough to undo a paste of ten megabytes over another; beyond it the oldest
// steps go, the latest always stays.
constexpr qsizetype kKeptCharacters = qsizetype{32} << 20;

} // namespace

void TextHistory::record(qsizetype start, const QString& removed, qsizetype insertedLength,
                         Source source) {
    if (removed.isEmpty() && insertedLength == 0)
        return;
    m_redo.clear();
    if (source == Source::Typing && merged(start, removed, insertedLength))
        return;
    m_undo.push_back({start, removed, insertedLength, source == Source::Typing});
    m_kept += removed.size();
    dropOldest();
}

bool TextHistory::merged(qsizetype start, const QString& removed, qsizetype insertedLength) {
    if (m_undo.empty() || !m_undo.back().typing)
        return false;
    Step& last = m_undo.back();
    const bool inserts = removed.isEmpty() && last.text.isEmpty();
    const bool removes = insertedLength == 0 && last.length == 0;
    if (inserts && start == last.start + last.length) {
        last.length += insertedLength;
        return true;
    }
    if (removes && start == last.start) { // Delete, again and again
        last.text += removed;
        m_kept += removed.size();
        return true;
    }
    if (removes && start + removed.size() == last.start) { // Backspace
        last.text.prepend(removed);
        last.start = start;
        m_kept += removed.size();
        return true;
    }
    return false;
}

void TextHistory::dropOldest() {
    std::size_t drop = 0;
    while (m_kept > kKeptCharacters && drop + 1 < m_undo.size())
        m_kept -= m_undo[drop++].text.size();
    m_undo.erase(m_undo.begin(), m_undo.begin() + static_cast<std::ptrdiff_t>(drop));
}

TextHistory::Step TextHistory::apply(Step step, QString& text) {
    const qsizetype start = std::min(step.start, text.size());
    const qsizetype length = std::min(step.length, text.size() - start);
    QString taken = text.mid(start, length);
    text.replace(start, length, step.text);
    return {start, std::move(taken), step.text.size(), false};
}

std::optional<qsizetype> TextHistory::undo(QString& text) {
    if (m_undo.empty())
        return std::nullopt;
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    m_kept -= step.text.size();
    m_redo.push_back(apply(std::move(step), text));
    return m_redo.back().start + m_redo.back().length;
}

std::optional<qsizetype> TextHistory::redo(QString& text) {
    if (m_redo.empty())
        return std::nullopt;
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    m_undo.push_back(apply(std::move(step), text));
    m_kept += m_undo.back().text.size();
    dropOldest();
    return m_undo.back().start + m_undo.back().length;
}

void TextHistory::clear() {
    m_undo.clear();
    m_redo.clear();
    m_kept = 0;
}

} // namespace ui
