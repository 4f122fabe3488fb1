/*
 * Maps text formats to their X atom names and back, picks the ones worth asking for and decodes
 * the bytes received. One table serves both directions of the lookup, so a format missing from it
 * would have neither a name nor a match.
 */
#include "ui/field/selection_text.h"

#include <algorithm>
#include <array>

namespace ui {

namespace {

struct Named {
    SelectionFormat format;
    QByteArrayView name;
};

constexpr std::array kNames{
    Named{SelectionFormat::Utf8String, "UTF8_STRING"},
    Named{SelectionFormat::Utf8Mime, "text/plain;charset=utf-8"},
    Named{SelectionFormat::Latin1, "STRING"},
    Named{SelectionFormat::Text, "TEXT"},
    Named{SelectionFormat::PlainMime, "text/plain"},
};

} // namespace

QByteArrayView selectionFormatName(SelectionFormat format) {
    for (const Named& named : kNames) {
        if (named.format == format)
            return named.name;
    }
    return {};
}

std::optional<SelectionFormat> selectionFormatNamed(QByteArrayView name) {
    for (const Named& named : kNames) {
        if (named.name == name)
            return named.format;
    }
    return std::nullopt;
}

QList<SelectionFormat> preferredFormats(const QList<SelectionFormat>& offered) {
    QList<SelectionFormat> wanted;
    // Walking the own list rather than the offer gives its order and drops duplicates: STRING,
    // UTF8_STRING, STRING becomes Utf8String, Latin1.
    for (const SelectionFormat format : kSelectionFormats) {
        if (offered.contains(format))
            wanted.append(format);
    }
    return wanted;
}

QString selectionText(SelectionFormat format, QByteArray bytes) {
    // Only one NUL goes; any before it stays in the text.
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    // QString::fromUtf8() drops a leading byte-order mark.
    return format == SelectionFormat::Latin1 || format == SelectionFormat::Text
               ? QString::fromLatin1(bytes)
               : QString::fromUtf8(bytes);
}

} // namespace ui
