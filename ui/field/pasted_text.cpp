#include "ui/field/pasted_text.h"

#include "ui/field/selection_offer.h"

#include <QStringDecoder>

#include <algorithm>

namespace ui {

namespace {

bool isLatin1(SelectionFormat format) {
    return format == SelectionFormat::Latin1 || format == SelectionFormat::Text;
}

bool continuesSequence(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Makes the line breaks of `count` characters at `text` the field's, in
// place, as documentText() does; returns how many are left.
qsizetype keepLineBreaks(char16_t* text, qsizetype count, bool& afterReturn) {
    char16_t* out = text;
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = text[i];
        const bool lineFeedAfterReturn = afterReturn && c == u'\n';
        afterReturn = c == u'\r';
        if (lineFeedAfterReturn)
            continue;
        switch (c) {
        case u'\r':
        case u'\n':
        case 0x2029: // paragraph separator
        case 0xFDD0: // a text document's frame markers
        case 0xFDD1:
            *out++ = u'\n';
            break;
        default:
            *out++ = c;
        }
    }
    return out - text;
}

} // namespace

PastedText::PastedText(QString text)
    : m_text(std::move(text)) {}

PastedText::PastedText(std::shared_ptr<const KeptText> offered)
    : m_offered(std::move(offered)) {}

PastedText::PastedText(SelectionFormat format, QByteArray bytes)
    : PastedText(format, QList<QByteArray>{std::move(bytes)}) {}

PastedText::PastedText(SelectionFormat format, QList<QByteArray> blocks)
    : m_blocks(std::move(blocks))
    , m_format(format)
    , m_bytes(true) {
    m_blocks.removeAll(QByteArray());
    if (!m_blocks.isEmpty() && m_blocks.back().endsWith('\0')) {
        m_blocks.back().chop(1);
        if (m_blocks.back().isEmpty())
            m_blocks.removeLast();
    }
    for (const QByteArray& block : std::as_const(m_blocks))
        m_size += block.size();
}

void PastedText::appendPart(QList<QByteArray>& blocks, QByteArray part, qsizetype blockBytes) {
    if (part.isEmpty())
        return;
    if (!blocks.isEmpty() && blocks.back().size() + part.size() <= blockBytes) {
        blocks.back().append(part);
        return;
    }
    QByteArray block;
    block.reserve(std::max(blockBytes, part.size() + 4));
    if (!blocks.isEmpty()) {
        // A character begun at the last block's end goes on in the new one.
        QByteArray& last = blocks.back();
        qsizetype start = last.size();
        while (start > 0 && last.size() - start < 4 && continuesSequence(last[start - 1]))
            --start;
        const qsizetype lead = start - 1; // the byte before the continuation bytes at the end
        if (lead >= 0 && last.size() - lead < 4) {
            const auto byte = static_cast<unsigned char>(last[lead]);
            const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            if (last.size() - lead < length) {
                block.append(QByteArrayView(last).sliced(lead));
                last.truncate(lead);
            }
        }
        if (last.isEmpty())
            blocks.removeLast();
    }
    block.append(part);
    blocks.append(std::move(block));
}

void PastedText::dropBefore(qsizetype at) {
    while (!m_blocks.isEmpty() && m_dropped + m_blocks.front().size() <= at) {
        m_dropped += m_blocks.front().size();
        m_blocks.removeFirst();
    }
}

std::pair<const QByteArray*, qsizetype> PastedText::blockAt(qsizetype at) const {
    qsizetype start = m_dropped;
    for (const QByteArray& block : m_blocks) {
        if (at < start + block.size())
            return {&block, start};
        start += block.size();
    }
    return {nullptr, start};
}

QString PastedText::toString() const {
    if (m_offered) {
        QString text = m_offered->toString();
        SelectionOffer::asOffered(reinterpret_cast<char16_t*>(text.data()), text.size());
        return text;
    }
    if (!m_bytes)
        return m_text;
    // Its trailing NUL is gone already.
    const QByteArray bytes = m_blocks.size() == 1 ? m_blocks.front() : m_blocks.join();
    return isLatin1(m_format) ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
}

qsizetype PastedText::sliceEnd(qsizetype from, qsizetype length) const {
    const qsizetype size = sourceLength();
    const qsizetype end = std::min(size, from + std::max<qsizetype>(length, 8));
    if (m_offered) {
        char16_t around[2] = {};
        if (end < size)
            m_offered->write(end - 1, end + 1, around);
        if (end < size && QChar::isHighSurrogate(around[0]) && QChar::isLowSurrogate(around[1]))
            return end - 1;
        return end;
    }
    if (!m_bytes) {
        if (end < size && QChar::isHighSurrogate(m_text[end - 1].unicode()) &&
            m_text[end].isLowSurrogate())
            return end - 1;
        return end;
    }
    // Within one block, which ends between characters.
    const auto [block, start] = blockAt(from);
    if (end >= start + block->size())
        return start + block->size();
    if (isLatin1(m_format))
        return end;
    // Before a byte that starts a character (or is ASCII). Four bytes back at
    // most: past a longer run of continuation bytes no sequence reaches.
    const char* bytes = block->constData();
    qsizetype at = end - start;
    for (int back = 0; back < 4 && at > from - start + 1 && continuesSequence(bytes[at]); ++back)
        --at;
    return continuesSequence(bytes[at]) ? end : start + at;
}

qsizetype PastedText::write(qsizetype from, qsizetype to, char16_t* out, bool& afterReturn,
                            qsizetype* decoded) const {
    const qsizetype length = to - from;
    qsizetype written = 0;
    if (m_offered) {
        m_offered->write(from, to, out);
        SelectionOffer::asOffered(out, length);
        written = length;
    } else if (!m_bytes) {
        std::copy_n(reinterpret_cast<const char16_t*>(m_text.constData()) + from, length, out);
        written = length;
    } else if (isLatin1(m_format)) {
        const auto [block, start] = blockAt(from);
        const char* bytes = block->constData() + (from - start);
        for (qsizetype i = 0; i < length; ++i)
            out[i] = static_cast<unsigned char>(bytes[i]);
        written = length;
    } else {
        // Each slice read as a whole UTF-8 text; a byte-order mark is
        // dropped at the text's start only, as QString::fromUtf8() drops it.
        QStringDecoder decoder(QStringDecoder::Utf8,
                               from == 0 ? QStringDecoder::Flag::Stateless
                                         : QStringDecoder::Flag::Stateless |
                                               QStringDecoder::Flag::ConvertInitialBom);
        const auto [block, start] = blockAt(from); // a slice lies within one block
        QChar* first = reinterpret_cast<QChar*>(out);
        written =
            decoder.appendToBuffer(first, QByteArrayView(*block).sliced(from - start, length)) -
            first;
    }
    if (decoded != nullptr)
        *decoded = written;
    return keepLineBreaks(out, written, afterReturn);
}

} // namespace ui
