#pragma once

#include "ui/field/field_text.h"
#include "ui/field/pasted_text.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace ui {

// Puts a pasted text into a field's text without holding the event loop up:
// a long one goes in a slice at a time, over as many turns as it takes,
// each turn doing at most some 16 ms of it. Its slices are first read to
// learn how long the text is once decoded (PastedText), then room for that
// is made in the text at the selection's start (FieldText::reservePaste),
// and the slices are written into the room while the field goes on showing
// its text as it was; once all is written the paste lands over the
// selection in one step, one undo step, exactly as a paste of the whole
// made at once. Nothing holds the text twice: another program's bytes are
// decoded straight into the room, and this program's own text is read from
// the clipboard's string.
//
// The text must not change while a paste is under way (FieldPaste holds or
// settles what would change it); a change anyway gives the room up, and the
// paste with it, rather than writing where the room no longer is.
class PasteInsertion : public QObject {
    Q_OBJECT

public:
    using Land = std::function<void(qsizetype start, qsizetype stop, qsizetype length,
                                    const FieldText::Counts& counts)>;

    // Source units (UTF-16 units or bytes) read at a time: 4 MiB of text.
    static constexpr qsizetype SliceLength = qsizetype{1} << 21;
    // A turn of the event loop does slices until this much time is spent.
    static constexpr int TurnMs = 16;

    // `land` puts what was written into the room in over start..stop.
    PasteInsertion(FieldText& text, Land land, QObject* parent = nullptr);

    // Puts `pasted` in over the text's selection: at once when it is one
    // slice or less, otherwise over the next turns.
    void start(PastedText pasted);
    bool underWay() const { return m_stage != Stage::Idle; }
    // Does the rest of the paste under way now.
    void finish();
    // Gives the paste under way up: the text stays as it was.
    void drop();

signals:
    // The paste has landed (or, with nothing in it, ended).
    void landed();

private:
    enum class Stage { Idle, Measuring, Writing, Landing };

    // One slice; false once the paste has ended.
    bool step();
    void turn();
    void end();

    FieldText& m_text;
    Land m_land;
    PastedText m_pasted;
    Stage m_stage = Stage::Idle;
    quint64 m_revision = 0; // of the text when the paste began
    qsizetype m_start = 0;  // the selection it goes in over
    qsizetype m_stop = 0;
    qsizetype m_read = 0;    // of the source
    qsizetype m_written = 0; // of the text
    qsizetype m_overshoot =
        0; // what a slice writes at most past its text, before its CR LFs are made one
    bool m_afterReturn = false;
    FieldText::Counts m_counts;
    std::unique_ptr<char16_t[]> m_scratch; // what measuring writes to
    QTimer m_turns;
};

} // namespace ui
