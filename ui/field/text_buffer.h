#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <utility>

namespace ui {

// The characters of a numeric field's text, kept in one block of memory with
// a gap at the last place edited. An edit moves the gap there and fills or
// widens it, so a key costs the distance from the last edit rather than the
// length of the text: typing at the start of fifty megabytes moves nothing
// once the gap is there. The gap is an eighth of the text (at least 4096
// characters) after it is made anew, so the text takes about 2.25 bytes a
// character.
class TextBuffer {
public:
    TextBuffer() = default;
    explicit TextBuffer(QStringView text);

    qsizetype size() const { return m_size - gapLength(); }
    bool isEmpty() const { return size() == 0; }
    QChar at(qsizetype position) const {
        return QChar(
            m_data[std::size_t(position < m_gapStart ? position : position + gapLength())]);
    }
    // `length` characters from `position`, clamped to the text.
    QString mid(qsizetype position, qsizetype length) const;
    QString toString() const { return mid(0, size()); }
    // The text as two stretches: before the gap and after it.
    std::pair<QStringView, QStringView> parts() const;

    void assign(QStringView text);
    // Replaces `length` characters from `position` with `with`.
    void replace(qsizetype position, qsizetype length, QStringView with);

    // Room for `length` characters at `position`, in the gap, which a paste
    // going in over several turns is written into while the text stays as
    // it is (see PasteInsertion); putReserved() then makes them text. Any
    // other change of the text gives the room up.
    void reserve(qsizetype position, qsizetype length);
    // The room, or null when there is none.
    char16_t* reservedRoom() { return m_reserved > 0 ? m_data.get() + m_gapStart : nullptr; }
    qsizetype reservedLength() const { return m_reserved; }
    // The first `length` characters written into the room, holding
    // `lineBreaks` line breaks, become the text at its place.
    void putReserved(qsizetype length, qsizetype lineBreaks);
    void dropReserved() { m_reserved = 0; }

    // How many line breaks ("\n") it holds: a text of one line has its ends
    // known without looking for them.
    qsizetype lineBreaks() const { return m_lineBreaks; }

    // The memory held, in bytes.
    qsizetype capacityBytes() const { return m_size * qsizetype(sizeof(char16_t)); }

    // A number that changes with every change of the text, and that no other
    // text of any buffer has had: what is worked out from the text may be
    // kept under it (TextWidths keeps the line it last looked over).
    quint64 revision() const { return m_revision; }

private:
    qsizetype gapLength() const { return m_gapEnd - m_gapStart; }
    void moveGap(qsizetype position);
    void grow(qsizetype needed);
    void shrinkIfFarTooLarge();

    std::unique_ptr<char16_t[]> m_data;
    qsizetype m_size = 0; // the block, gap included
    qsizetype m_gapStart = 0;
    qsizetype m_gapEnd = 0;
    qsizetype m_lineBreaks = 0;
    qsizetype m_reserved = 0; // room for a paste at the gap's start
    quint64 m_revision = nextRevision();
    static quint64 nextRevision();
};

} // namespace ui
