/*
 * Keeps a stretch of a changing text as a list of pieces in reading order, live ones read from the
 * source's buffer and saved ones from their own strings. The constructor registers with the
 * source, which then reports removals and insertions; both rebuild the list and end in settle(),
 * which bounds it and tells whether reports are still needed. release() ends the tie to the
 * source. Through all of this the piece lengths add up to m_size.
 */
#include "ui/field/kept_text.h"

#include "ui/field/text_buffer.h"

#include <algorithm>

namespace ui {

KeptText::KeptText(const KeptSource& text, qsizetype start, qsizetype stop)
    : m_text(&text) {
    start = std::clamp<qsizetype>(start, 0, text.buffer().size());
    // Clamped from `start` up, so a reversed range comes out empty, not negative.
    stop = std::clamp<qsizetype>(stop, start, text.buffer().size());
    m_size = stop - start;
    // An empty stretch is not registered, so the destructor must find m_text null and forget
    // nothing.
    if (m_size == 0) {
        m_text = nullptr;
        return;
    }
    m_pieces.push_back({start, m_size, {}});
    text.keep(this);
}

KeptText::~KeptText() {
    if (m_text != nullptr)
        m_text->forget(this);
}

// Needs a live piece: once settle() has cleared m_text for want of one, m_last is null as well.
const TextBuffer& KeptText::source() const {
    return m_text != nullptr ? m_text->buffer() : *m_last;
}

void KeptText::appendTo(QString& out, const Piece& piece) const {
    if (!piece.live()) {
        out += QStringView(piece.saved).sliced(piece.start, piece.length);
        return;
    }
    // Straight from the buffer, on either side of its gap.
    const auto [before, after] = source().parts();
    const qsizetype stop = piece.start + piece.length;
    if (piece.start < before.size())
        out += before.sliced(piece.start, std::min(stop, before.size()) - piece.start);
    // With 10 units before the gap, a piece at 8 of length 5 takes 2 from `before` and 3 from the
    // start of `after`.
    if (stop > before.size()) {
        const qsizetype from = std::max(piece.start, before.size()) - before.size();
        out += after.sliced(from, stop - before.size() - from);
    }
}

QString KeptText::toString() const {
    QString text;
    text.reserve(m_size);
    for (const Piece& piece : m_pieces)
        appendTo(text, piece);
    return text;
}

void KeptText::write(qsizetype from, qsizetype to, char16_t* out) const {
    from = std::clamp<qsizetype>(from, 0, m_size);
    to = std::clamp<qsizetype>(to, from, m_size);
    qsizetype at = 0; // where the piece starts in the kept text
    for (const Piece& piece : m_pieces) {
        if (at >= to)
            break;
        const qsizetype stop = at + piece.length;
        if (stop > from) {
            // For pieces of 4 and 6 units, 3..7 takes 1 unit at 3 of the first, then 3 at 0 of the
            // second.
            const qsizetype first = std::max(from, at) - at; // within the piece
            const qsizetype length = std::min(to, stop) - at - first;
            QString part;
            appendTo(part, {piece.start + first, length, piece.saved});
            std::copy_n(reinterpret_cast<const char16_t*>(part.constData()), length, out);
            out += length;
        }
        at = stop;
    }
}

KeptText::Piece KeptText::saved(const QString& from, qsizetype start, qsizetype length) const {
    // Shared with the removal's own text while the piece is at least half
    // of it; a small piece of a large removal is copied rather than keep
    // the rest alive (which costs less than the removal's own copy did).
    if (2 * length >= from.size())
        return {start, length, from};
    // `length` is not zero, so the copy is not a null string, which would mark the piece as live.
    return {0, length, from.mid(start, length)};
}

bool KeptText::removed(qsizetype position, const QString& removed) {
    const qsizetype end = position + removed.size();
    std::vector<Piece> pieces;
    pieces.reserve(m_pieces.size() + 2);
    for (Piece& piece : m_pieces) {
        const qsizetype start = piece.start;
        const qsizetype stop = start + piece.length;
        if (!piece.live() || stop <= position) {
            pieces.push_back(std::move(piece));
            continue;
        }
        if (start >= end) {
            pieces.push_back({start - removed.size(), piece.length, {}});
            continue;
        }
        // Taking 12..15 out of a live piece at 10..20 leaves three: 2 units live at 10, 3 saved,
        // and 5 live at 12, where the tail has moved to.
        if (start < position)
            pieces.push_back({start, position - start, {}});
        const qsizetype from = std::max(start, position);
        pieces.push_back(saved(removed, from - position, std::min(stop, end) - from));
        if (stop > end)
            pieces.push_back({position, stop - end, {}});
    }
    m_pieces = std::move(pieces);
    return settle();
}

bool KeptText::inserted(qsizetype position, qsizetype length) {
    std::vector<Piece> pieces;
    pieces.reserve(m_pieces.size() + 1);
    for (Piece& piece : m_pieces) {
        const qsizetype start = piece.start;
        const qsizetype stop = start + piece.length;
        // Text put in right at either edge of a piece does not split it: the piece stays or shifts
        // whole.
        if (!piece.live() || stop <= position) {
            pieces.push_back(std::move(piece));
        } else if (start >= position) {
            pieces.push_back({start + length, piece.length, {}});
        } else { // the new text goes in inside the piece, and is no part of it
            pieces.push_back({start, position - start, {}});
            pieces.push_back({position + length, stop - position, {}});
        }
    }
    m_pieces = std::move(pieces);
    return settle();
}

bool KeptText::settle() {
    while (m_pieces.size() > kMaxPieces) {
        std::size_t cheapest = 0;
        for (std::size_t i = 1; i + 1 < m_pieces.size(); ++i) {
            if (m_pieces[i].length + m_pieces[i + 1].length <
                m_pieces[cheapest].length + m_pieces[cheapest + 1].length)
                cheapest = i;
        }
        // Neighbours here adjoin in the kept text, though maybe not in the source. Joined, they
        // are a saved piece that later edits no longer move.
        QString both;
        both.reserve(m_pieces[cheapest].length + m_pieces[cheapest + 1].length);
        appendTo(both, m_pieces[cheapest]);
        appendTo(both, m_pieces[cheapest + 1]);
        const qsizetype length = both.size();
        m_pieces[cheapest] = {0, length, std::move(both)};
        m_pieces.erase(m_pieces.begin() + std::ptrdiff_t(cheapest) + 1);
    }
    // With m_text null the destructor will not call forget(), so the source has to drop its
    // pointer when this returns false.
    if (std::none_of(m_pieces.begin(), m_pieces.end(), [](const Piece& p) { return p.live(); }))
        m_text = nullptr;
    return m_text != nullptr;
}

void KeptText::release(const std::shared_ptr<const TextBuffer>& last) {
    m_text = nullptr;
    m_last = last;
    qsizetype live = 0;
    for (const Piece& piece : m_pieces)
        live += piece.live() ? piece.length : 0;
    // Of a 1000-unit buffer, 500 live units keep it shared; 499 are copied out.
    if (2 * live >= last->size())
        return;
    // Copied out of the buffer, which is not kept for less than half of it.
    for (Piece& piece : m_pieces) {
        if (!piece.live())
            continue;
        QString copy;
        copy.reserve(piece.length);
        appendTo(copy, piece);
        piece = {0, piece.length, std::move(copy)};
    }
    // Let go after the loop, since appendTo() reads the live pieces through m_last.
    m_last.reset();
}

} // namespace ui
