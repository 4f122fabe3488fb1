#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace ui {

// The text formats in which another X program may offer its selection, as
// ICCCM and freedesktop name them, best first, and how their bytes read as
// text. What Qt's own X clipboard does to a text is kept: a trailing NUL
// (a C string's end, sent along by some programs) and a leading U+FEFF (a
// byte-order mark, which is no part of the text) are dropped.
enum class SelectionFormat {
    Utf8String, // UTF8_STRING
    Utf8Mime,   // text/plain;charset=utf-8
    Latin1,     // STRING: ISO 8859-1 by definition
    Text,       // TEXT: whatever the owner picks; read by the type it answers with
    PlainMime,  // text/plain: read as UTF-8, as Qt reads it
};

// Every format, best first.
inline constexpr std::array kSelectionFormats{SelectionFormat::Utf8String,
                                              SelectionFormat::Utf8Mime, SelectionFormat::Latin1,
                                              SelectionFormat::Text, SelectionFormat::PlainMime};

// The atom name of a format.
QByteArrayView selectionFormatName(SelectionFormat format);
// The format of an atom name, if it is one of the above.
std::optional<SelectionFormat> selectionFormatNamed(QByteArrayView name);
// The formats to ask for, best first, of those an owner offers.
QList<SelectionFormat> preferredFormats(const QList<SelectionFormat>& offered);
// The text of a selection's bytes, sent as `format`.
QString selectionText(SelectionFormat format, QByteArray bytes);

} // namespace ui
