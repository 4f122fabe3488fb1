#pragma once

#include "ui/field/kept_text.h"
#include "ui/field/selection_text.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

namespace ui {

// A pasted text as it came: this program's own clipboard's QString, or what
// a field offered (a SelectionOffer's kept text, whose text is never made
// whole), or another program's bytes in the format they were sent in, not
// yet decoded.
// A long one is written into the field a slice at a time (see
// PasteInsertion), each slice decoded and its line breaks made the field's
// ("\n") on the way, so that it is never held decoded twice and no turn of
// the event loop decodes all of it. Slices end between characters: never
// within a UTF-8 sequence or between the halves of a surrogate pair, so the
// slices read together are what the whole would read as, stray bytes and
// all; a carriage return ending one slice and a line feed starting the next
// make one line break, as anywhere else. Bytes that came in parts are kept
// in blocks of some megabytes (appendPart()), each ending between
// characters, since a QByteArray grows by copying all it holds: a stall of
// a tenth of a second at 256 MiB.
class PastedText {
public:
    PastedText() = default;
    explicit PastedText(QString text);
    // A field's offer, read as SelectionOffer gives it.
    explicit PastedText(std::shared_ptr<const KeptText> offered);
    // A trailing NUL (a C string's end, which some programs send along) is
    // no part of the text.
    PastedText(SelectionFormat format, QByteArray bytes);
    // The same, the bytes in blocks made by appendPart().
    PastedText(SelectionFormat format, QList<QByteArray> blocks);
    // Appends a part of the bytes to `blocks`, to the last block while it
    // has room, each block ending before a character's first byte.
    // A block holds `blockBytes` at most, unless one part is larger.
    static constexpr qsizetype BlockBytes = qsizetype{16} << 20;
    static void appendPart(QList<QByteArray>& blocks, QByteArray part,
                           qsizetype blockBytes = BlockBytes);

    // How long it is as it came: in UTF-16 units, or bytes.
    qsizetype sourceLength() const {
        return m_bytes ? m_size : m_offered ? m_offered->size() : m_text.size();
    }
    // The whole text, as Qt would give it, its line breaks as they came
    // (before any is dropped).
    QString toString() const;

    // Frees the blocks of bytes that lie wholly before `at`, which are read
    // no more; nothing else is read there afterwards.
    void dropBefore(qsizetype at);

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
    // The block holding byte `at`, and where it starts.
    std::pair<const QByteArray*, qsizetype> blockAt(qsizetype at) const;

    QString m_text;
    std::shared_ptr<const KeptText> m_offered; // or this
    QList<QByteArray> m_blocks; // none empty
    qsizetype m_size = 0;       // of the blocks, those dropped too
    qsizetype m_dropped = 0;    // bytes of the blocks dropped
    SelectionFormat m_format = SelectionFormat::Utf8String;
    bool m_bytes = false;
};

} // namespace ui
