/*
 * Edits text in place around a movable gap. replace() brings the gap to the edit, lets it swallow
 * the removed characters and copies the new ones in at its start. A paste spread over turns calls
 * reserve(), has its characters written into the gap, and ends with putReserved(), which only
 * moves the gap's start past them. Either way the block may then be rebuilt if the gap is far too
 * wide. Line breaks and revision follow each change of text; reserve() touches neither.
 */
#include "ui/field/text_buffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace ui {

namespace {

constexpr qsizetype kLeastGap = 4096;

qsizetype gapFor(qsizetype textLength) {
    return std::max(kLeastGap, textLength / 8);
}

} // namespace

quint64 TextBuffer::nextRevision() {
    // Shared by all buffers, and atomic so that two threads never draw the same number.
    static std::atomic<quint64> last{0};
    return ++last;
}

TextBuffer::TextBuffer(QStringView text) {
    assign(text);
}

void TextBuffer::assign(QStringView text) {
    m_revision = nextRevision();
    m_reserved = 0;
    const qsizetype length = text.size();
    m_size = length + gapFor(length);
    // Frees the old block before the copy, so `text` must not view this buffer's own characters.
    m_data = std::make_unique_for_overwrite<char16_t[]>(static_cast<std::size_t>(m_size));
    std::copy_n(text.utf16(), length, m_data.get());
    m_gapStart = length;
    m_gapEnd = m_size;
    m_lineBreaks = text.count(u'\n');
}

QString TextBuffer::mid(qsizetype position, qsizetype length) const {
    position = std::clamp<qsizetype>(position, 0, size());
    length = std::clamp<qsizetype>(length, 0, size() - position);
    QString result(length, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(result.data());
    const qsizetype before = std::clamp<qsizetype>(m_gapStart - position, 0, length);
    std::copy_n(m_data.get() + position, before, out);
    // With the gap at 10..4106, mid(8, 5) takes 2 characters from 8, then 3 from 10 + 4096 = 4106.
    const qsizetype from = std::max(position, m_gapStart) + gapLength();
    std::copy_n(m_data.get() + from, length - before, out + before);
    return result;
}

std::pair<QStringView, QStringView> TextBuffer::parts() const {
    const char16_t* data = m_data.get();
    return {QStringView(data, m_gapStart), QStringView(data + m_gapEnd, m_size - m_gapEnd)};
}

void TextBuffer::moveGap(qsizetype position) {
    char16_t* data = m_data.get();
    if (position < m_gapStart) {
        const qsizetype moved = m_gapStart - position;
        // memmove, since the ranges overlap when the move is longer than the gap.
        std::memmove(data + m_gapEnd - moved, data + position,
                     std::size_t(moved) * sizeof(char16_t));
        m_gapStart -= moved;
        m_gapEnd -= moved;
    } else if (position > m_gapStart) {
        const qsizetype moved = position - m_gapStart;
        std::memmove(data + m_gapStart, data + m_gapEnd, std::size_t(moved) * sizeof(char16_t));
        m_gapStart += moved;
        m_gapEnd += moved;
    }
}

void TextBuffer::grow(qsizetype needed) {
    // Made anew with the gap where it was, wide enough for `needed` and an
    // eighth of the text more.
    const qsizetype length = size();
    const qsizetype gap = needed + gapFor(length + needed);
    auto data = std::make_unique_for_overwrite<char16_t[]>(static_cast<std::size_t>(length + gap));
    std::copy_n(m_data.get(), m_gapStart, data.get());
    // What was written into the gap is not carried over.
    std::copy_n(m_data.get() + m_gapEnd, m_size - m_gapEnd, data.get() + m_gapStart + gap);
    m_data = std::move(data);
    m_size = length + gap;
    m_gapEnd = m_gapStart + gap;
}

void TextBuffer::replace(qsizetype position, qsizetype length, QStringView with) {
    m_revision = nextRevision();
    // Taking out what follows the room keeps it (a paste over the selection
    // lands so); anything else gives it up.
    if (m_reserved > 0 && (position != m_gapStart || !with.isEmpty()))
        m_reserved = 0;
    moveGap(position);
    // Counted before the gap takes them in: after moveGap() the removed characters lie in one run
    // from m_gapEnd. `length` is not clamped, so it must end within the text.
    m_lineBreaks -= QStringView(m_data.get() + m_gapEnd, length).count(u'\n');
    m_lineBreaks += with.count(u'\n');
    m_gapEnd += length; // the removed characters join the gap
    if (with.size() > gapLength())
        grow(with.size());
    std::copy_n(with.utf16(), with.size(), m_data.get() + m_gapStart);
    m_gapStart += with.size();
    if (m_reserved == 0)
        shrinkIfFarTooLarge();
}

// Up to 32768 characters the limit is 4 * 4096 + 4096 = 20480. replace() skips this while room is
// reserved, as assign() would drop it.
void TextBuffer::shrinkIfFarTooLarge() {
    // A text that shrank far gives back its memory.
    if (gapLength() > 4 * gapFor(size()) + kLeastGap)
        assign(toString());
}

void TextBuffer::reserve(qsizetype position, qsizetype length) {
    moveGap(position);
    if (length > gapLength())
        grow(length); // fresh memory, which only what is written into it takes
    m_reserved = length;
}

void TextBuffer::putReserved(qsizetype length, qsizetype lineBreaks) {
    m_revision = nextRevision();
    m_reserved = 0;
    // Unused room simply stays gap. `lineBreaks` is taken as given, not counted.
    m_gapStart += length;
    m_lineBreaks += lineBreaks;
    shrinkIfFarTooLarge();
}

} // namespace ui
