#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace ui {

class KeptText;
class TextBuffer;

// The text a KeptText keeps a stretch of (a field's FieldText): read through
// its buffer, it tells each KeptText of every change from keep() until
// forget(). Keeping a piece of the text leaves it as it is: hence const.
class KeptSource {
public:
    virtual ~KeptSource() = default;
    virtual const TextBuffer& buffer() const = 0;
    virtual void keep(KeptText* kept) const = 0;
    virtual void forget(KeptText* kept) const = 0;
};

// A stretch of a field's text as it was when kept, without a copy of it: a
// short list of pieces, each either still in the field's text (where it now
// lies) or saved from it. The field's FieldText tells it of every change
// before anyone can read the text again; what a change takes out of a piece
// is saved by sharing the text the removal took out anyway (which undo keeps
// too), and the pieces after it shift. So keeping a selection of any length
// costs nothing until the text is read, and an edit costs a look at each
// piece.
//
// It keeps at most kMaxPieces pieces: past that, the two neighbours that are
// shortest together are copied into one, which costs at most some
// 2/kMaxPieces of the kept length, and only once more than a hundred edits
// have split it (an edit adds at most two pieces). When the field's
// text goes away (or is replaced whole), the pieces still in it are read
// from the text's last buffer, which the field hands over instead of freeing
// it, or copied when they are less than half of that buffer.
class KeptText {
public:
    static constexpr std::size_t kMaxPieces = 256;

    // Keeps start..stop of `text`.
    KeptText(const KeptSource& text, qsizetype start, qsizetype stop);
    ~KeptText();
    KeptText(const KeptText&) = delete;
    KeptText& operator=(const KeptText&) = delete;

    qsizetype size() const { return m_size; }
    // The text as it was kept.
    QString toString() const;
    // Its units from..to, into `out`, which has room for them: a slice of
    // it read without making the whole (a paste of it going in by slices).
    void write(qsizetype from, qsizetype to, char16_t* out) const;
    std::size_t pieces() const { return m_pieces.size(); }
    // Whether any piece still lies in the field's text.
    bool readsTheField() const { return m_text != nullptr; }

    // For the source, after `removed` was taken out at `position`, or
    // `length` characters put in there. False once no piece lies in the
    // field's text any more: it is then no longer told.
    bool removed(qsizetype position, const QString& removed);
    bool inserted(qsizetype position, qsizetype length);
    // The field's text goes away or is replaced whole; `last` was its buffer.
    void release(const std::shared_ptr<const TextBuffer>& last);

private:
    struct Piece {
        qsizetype start;  // in the field's text when live, else in `saved`
        qsizetype length; // never zero
        QString saved;    // null while the piece is in the field's text
        bool live() const { return saved.isNull(); }
    };

    const TextBuffer& source() const;
    void appendTo(QString& out, const Piece& piece) const;
    Piece saved(const QString& from, qsizetype start, qsizetype length) const;
    bool settle();

    const KeptSource* m_text;
    std::shared_ptr<const TextBuffer> m_last; // the field's buffer once it went
    std::vector<Piece> m_pieces;
    qsizetype m_size = 0;
};

} // namespace ui
