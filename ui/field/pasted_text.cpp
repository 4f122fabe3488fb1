#include "ui/field/pasted_text.h"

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

PastedText::PastedText(SelectionFormat format, QByteArray bytes)
    : m_data(std::move(bytes))
    , m_format(format)
    , m_bytes(true) {
    if (m_data.endsWith('\0'))
        m_data.chop(1);
}

QString PastedText::toString() const {
    return m_bytes ? selectionText(m_format, m_data) : m_text;
}

qsizetype PastedText::sliceEnd(qsizetype from, qsizetype length) const {
    const qsizetype size = sourceLength();
    qsizetype end = std::min(size, from + std::max<qsizetype>(length, 8));
    if (end == size)
        return end;
    if (!m_bytes) {
        if (QChar::isHighSurrogate(m_text[end - 1].unicode()) && m_text[end].isLowSurrogate())
            --end;
        return end;
    }
    if (isLatin1(m_format))
        return end;
    // Before a byte that starts a character (or is ASCII). Four bytes back at
    // most: past a longer run of continuation bytes no sequence reaches.
    const qsizetype wanted = end;
    for (int back = 0; back < 4 && continuesSequence(m_data[end]); ++back)
        --end;
    return continuesSequence(m_data[end]) ? wanted : end;
}

qsizetype PastedText::write(qsizetype from, qsizetype to, char16_t* out, bool& afterReturn,
                            qsizetype* decoded) const {
    const qsizetype length = to - from;
    qsizetype written = 0;
    if (!m_bytes) {
        std::copy_n(reinterpret_cast<const char16_t*>(m_text.constData()) + from, length, out);
        written = length;
    } else if (isLatin1(m_format)) {
        const char* bytes = m_data.constData() + from;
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
        QChar* start = reinterpret_cast<QChar*>(out);
        written =
            decoder.appendToBuffer(start, QByteArrayView(m_data).sliced(from, length)) - start;
    }
    if (decoded != nullptr)
        *decoded = written;
    return keepLineBreaks(out, written, afterReturn);
}

} // namespace ui
