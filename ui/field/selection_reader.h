#pragma once

#include "ui/field/pasted_text.h"

#include <QClipboard>
#include <QObject>

#include <functional>
#include <memory>

struct xcb_connection_t;

namespace ui {

class X11SelectionTransfer;

// Reads the text of the clipboard or of the primary selection without
// letting another program hold the window up. Qt's X11 clipboard waits for
// the owner's answer with the event loop stopped, up to five seconds for
// each question, and a paste asks two or three: a hung program that once
// copied froze the window for fifteen. Here, on X11, another program's
// selection is read by X11SelectionTransfer while the event loop runs, and
// the answer is handed on when it comes. This program's own text, and a
// selection that nobody owns, are answered at once. On other platforms
// (Wayland, offscreen), whose clipboards Qt reads in its own way, Qt's
// clipboard answers, at once.
class SelectionReader : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        Text,    // the text, possibly empty
        Nothing, // no owner, or no text on offer
        Failed,  // the owner did not answer in time, or broke the protocol
    };
    // The text as it came, not yet decoded: see PastedText.
    using Done = std::function<void(Outcome outcome, const PastedText& text)>;

    explicit SelectionReader(QObject* parent = nullptr);
    ~SelectionReader() override;

    // Whether `mode` may hold text: this program's own with text, or any
    // other program's (asked of the X server, never of that program).
    bool mayHaveText(QClipboard::Mode mode) const;
    // Reads `mode`'s text and calls `done` once with it: before returning
    // when it is known at once, otherwise when the owner has answered or
    // failed to. One read at a time: false, and `done` never called, while
    // one waits.
    bool read(QClipboard::Mode mode, Done done);
    bool reading() const { return m_transfer != nullptr; }
    // Gives up the read that waits, if any; its `done` is never called.
    void cancel();

private:
    xcb_connection_t* x11Connection() const;
    bool foreignOwner(QClipboard::Mode mode) const;

    std::unique_ptr<X11SelectionTransfer> m_transfer;
    Done m_done; // the waiting read's
};

} // namespace ui
