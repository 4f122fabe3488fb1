/*
 * Answers a request for a selection's text by one of two routes. Without an X11 connection, or
 * when this program owns the selection, Qt's clipboard is asked and the callback runs before
 * read() returns. Otherwise a transfer is started over the XCB connection, and its finished signal
 * brings the callback later. m_transfer doubles as the busy flag and is emptied before that
 * callback runs. foreignOwner() needs a connection, so its callers check for one first.
 */
#include "ui/field/selection_reader.h"

#include "ui/field/selection_offer.h"
#include "ui/field/x11_selection_transfer.h"
#include "ui/field/xcb_selection_connection.h"

#include <QGuiApplication>
#include <QMimeData>

#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>

namespace ui {

namespace {

bool ownedHere(QClipboard::Mode mode) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
}

std::uint32_t selectionAtom(xcb_connection_t* connection, QClipboard::Mode mode) {
    if (mode == QClipboard::Selection)
        return XCB_ATOM_PRIMARY;
    const char name[] = "CLIPBOARD";
    // CLIPBOARD has no predefined atom as PRIMARY has; sizeof name - 1 sends its 9 letters without
    // the closing NUL.
    const auto cookie = xcb_intern_atom(connection, 0, sizeof name - 1, name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const std::uint32_t atom = reply != nullptr ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

} // namespace

SelectionReader::SelectionReader(QObject* parent)
    : QObject(parent) {}

// Defined here, where X11SelectionTransfer is a complete type, as the unique_ptr needs to delete
// it.
SelectionReader::~SelectionReader() = default;

xcb_connection_t* SelectionReader::x11Connection() const {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

bool SelectionReader::foreignOwner(QClipboard::Mode mode) const {
    xcb_connection_t* connection = x11Connection();
    const std::uint32_t selection = selectionAtom(connection, mode);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    // A failed request gives a null reply and counts as no owner.
    const bool owned = reply != nullptr && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

bool SelectionReader::mayHaveText(QClipboard::Mode mode) const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (mode == QClipboard::Selection && !clipboard->supportsSelection())
        return false;
    if (x11Connection() == nullptr || ownedHere(mode)) {
        const QMimeData* offer = clipboard->mimeData(mode);
        return offer != nullptr && offer->hasText();
    }
    // Ownership alone counts here, so a true answer can still end in Outcome::Nothing once read.
    return foreignOwner(mode);
}

bool SelectionReader::read(QClipboard::Mode mode, Done done) {
    if (reading())
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (mode == QClipboard::Selection && !clipboard->supportsSelection()) {
        done(Outcome::Nothing, {});
        return true;
    }
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr || ownedHere(mode)) {
        const QMimeData* offer = clipboard->mimeData(mode);
        if (offer == nullptr || !offer->hasText())
            done(Outcome::Nothing, {});
        else if (const auto* own = dynamic_cast<const SelectionOffer*>(offer))
            done(Outcome::Text, PastedText(own->kept())); // read a slice at a time
        else
            done(Outcome::Text, PastedText(offer->text()));
        return true;
    }
    if (!foreignOwner(mode)) {
        done(Outcome::Nothing, {});
        return true;
    }
    m_done = std::move(done);
    m_transfer = std::make_unique<X11SelectionTransfer>(
        std::make_unique<XcbSelectionConnection>(connection), selectionAtom(connection, mode));
    connect(m_transfer.get(), &X11SelectionTransfer::finished, this,
            [this](X11SelectionTransfer::Outcome outcome, const PastedText& text) {
                // The transfer is inside its own event handling: it goes
                // once that has returned, or with the reader.
                X11SelectionTransfer* ended = m_transfer.release();
                ended->setParent(this);
                ended->deleteLater();
                // Moved to a local first: a read() made from the callback stores a new m_done,
                // which would otherwise replace the function while it runs.
                const Done finished = std::exchange(m_done, {});
                switch (outcome) {
                case X11SelectionTransfer::Outcome::Text:
                    finished(Outcome::Text, text);
                    break;
                case X11SelectionTransfer::Outcome::Nothing:
                    finished(Outcome::Nothing, {});
                    break;
                case X11SelectionTransfer::Outcome::Failed:
                    finished(Outcome::Failed, {});
                    break;
                }
            });
    return true;
}

void SelectionReader::cancel() {
    // Deleting the transfer also drops its connection, so no finished signal can arrive
    // afterwards. Within a callback m_transfer is already empty, and the ended transfer is left to
    // deleteLater().
    m_transfer.reset();
    m_done = {};
}

} // namespace ui
