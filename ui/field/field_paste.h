#pragma once

#include "ui/field/paste_insertion.h"
#include "ui/field/selection_reader.h"

#include <QClipboard>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QEvent;
class QMimeData;

namespace ui {

// A paste into a field, which may have to wait for the program that owns
// the clipboard (see SelectionReader) while the window carries on. What
// comes is put in as if pasted at that moment: over the field's selection
// as it is when the text arrives, so that keys typed meanwhile apply as
// typed and the text lands where the user sees the cursor. Text only ever
// enters the field with the focus: the field gives a waiting paste up when
// it loses the focus (drop()). One paste waits at most; another asked for
// meanwhile is refused with a beep, and so is one whose owner never
// answered or gave no text by its fault (see X11SelectionTransfer). Nothing
// to paste does nothing, without a beep.
//
// Once its text has come, a long paste goes in over several turns of the
// event loop (PasteInsertion), the window answering meanwhile. While it is
// under way the field takes no edit: the keys and the input method's text
// that come to it are held (hold()) and handed on in order once the paste
// has landed, so that typing goes on after the pasted text as typed, and a
// second Ctrl+V pastes after the first. Whatever else would touch the text
// first lets the paste land at once, with what was held, and then acts
// (settle()): a click, a drag or the wheel in the text, its menu, the up and
// down buttons, a screen reader's write, the program setting the text or
// the selection, the focus leaving for another control (another window or
// a popup taking over lets the paste go on), and reading the field's value
// (so a press of the draw button reads the field with the paste in, and the
// keys held after it). Reading the text, its length or the cursor does
// not: they tell the field as it is shown, the paste not yet in. More than
// MaxHeld events held settle too.
// Closing the window gives a paste under way up, with what was held.
class FieldPaste : public QObject {
    Q_OBJECT

public:
    // Hands a held event to the field.
    using Deliver = std::function<void(QEvent* event)>;

    static constexpr qsizetype MaxHeld = 1000;

    // The paste lands in `text` by `land`; what was held meanwhile goes to
    // `deliver`.
    FieldPaste(FieldText& text, PasteInsertion::Land land, Deliver deliver,
               QObject* parent = nullptr);
    ~FieldPaste() override;

    // Which selection an offer handed to the field stands for: Qt's offer of
    // the clipboard or of the primary selection, whose text may be another
    // program's. Nothing for any other offer, whose text is at hand.
    static std::optional<QClipboard::Mode> selectionOf(const QMimeData* offer);

    // Pastes `mode`'s text, at once or when it comes.
    void start(QClipboard::Mode mode);
    // Whether a paste of `mode` may bring text, without asking its owner.
    bool mayPaste(QClipboard::Mode mode) const { return m_reader.mayHaveText(mode); }
    bool waiting() const { return m_reader.reading(); }
    // Gives up the paste that waits, if any.
    void drop() { m_reader.cancel(); }

    // Whether a paste is going in.
    bool underWay() const { return m_insertion.underWay(); }
    // Takes a copy of a key or input-method event for later, if a paste is
    // under way (true: the event is done with).
    bool hold(const QEvent* event);
    // Lets the paste under way land now, and hands on what was held.
    void settle();

private:
    void handOnHeld();

    PasteInsertion m_insertion;
    Deliver m_deliver;
    SelectionReader m_reader;
    std::deque<std::unique_ptr<QEvent>> m_held;
    bool m_handingOn = false;
    bool m_large = false; // the paste under way gives its passing memory back once in
};

} // namespace ui
