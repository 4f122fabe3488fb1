#pragma once

#include "ui/field/selection_text.h"

#include <QByteArray>
#include <QString>

namespace ui {

// A pasted text as it came: this program's own clipboard's QString, or
// another program's bytes in the format they were sent in, not yet decoded.
// A long one is written into the field a slice at a time (see
// PasteInsertion), each slice decoded and its line breaks made the field's
// ("\n") on the way, so that it is never held decoded twice and no turn of
// the event loop decodes all of it. Slices end between characters: never
// within a UTF-8 sequence or between the halves of a surrogate pair, so the
// slices read together are what the whole would read as, stray bytes and
// all; a carriage return ending one slice and a line feed starting the next
// make one line break, as anywhere else.
class PastedText {
public:
    PastedText() = default;
    explicit PastedText(QString text);
    // A trailing NUL (a C string's end, which some programs send along) is
    // no part of the text.
    PastedText(SelectionFormat format, QByteArray bytes);

    // How long it is as it came: in UTF-16 units, or bytes.
    qsizetype sourceLength() const { return m_bytes ? m_data.size() : m_text.size(); }
    // The whole text, as Qt would give it, its line breaks as they came.
    QString toString() const;

    // Where a slice from `from` of about `length` (at least 8) ends.
    qsizetype sliceEnd(qsizetype from, qsizetype length) const;
    // Writes the text of from..to (a slice) into `out`, which has room for
    // to - from characters, its line breaks as the field keeps them, and
    // says how many it wrote; `decoded` is told how many it wrote before it
    // made one line break of each CR LF. `afterReturn` carries a carriage
    // return at a slice's end over to the next slice.
    qsizetype write(qsizetype from, qsizetype to, char16_t* out, bool& afterReturn,
                    qsizetype* decoded = nullptr) const;

private:
    QString m_text;
    QByteArray m_data;
    SelectionFormat m_format = SelectionFormat::Utf8String;
    bool m_bytes = false;
};

} // namespace ui
