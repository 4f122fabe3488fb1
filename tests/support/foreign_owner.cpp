#include "tests/support/foreign_owner.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int DeadlineMs = 20000;

// Whether this program sees a text offered by another program: it does not
// own the selection itself, and the owner lists what it offers. Qt asks
// the owner afresh while the list it knows is empty.
bool foreignOffer(QClipboard::Mode mode) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool own =
        mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
    const QMimeData* data = clipboard->mimeData(mode);
    return !own && data != nullptr && !data->formats().isEmpty();
}

} // namespace

ForeignOwner::ForeignOwner(QClipboard::Mode mode, const QString& text)
    : m_mode(mode)
    , m_connection(xcb_connect(nullptr, nullptr)) {
    QElapsedTimer timer;
    timer.start();
    const char* atomName = mode == QClipboard::Selection ? "PRIMARY" : "CLIPBOARD";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(atomName)),
                        atomName),
        nullptr);
    if (atom != nullptr)
        m_selection = atom->atom;
    std::free(atom);
    // The owner before xclip: xclip's window is the next one the server
    // names. (While that owner lives no other window has its id.)
    const std::uint32_t before = serverOwner();

    const QString selection =
        mode == QClipboard::Selection ? QStringLiteral("primary") : QStringLiteral("clipboard");
    // -quiet keeps xclip serving in the foreground until it is killed or
    // another program takes the selection.
    m_xclip.start(QStringLiteral("xclip"), {"-quiet", "-selection", selection, "-i"});
    if (m_selection != 0 && m_xclip.waitForStarted()) {
        m_xclip.write(text.toUtf8());
        m_xclip.closeWriteChannel();
        // xclip takes the selection once it has read all of its input.
        m_owns = QTest::qWaitFor(
            [this, before] {
                const std::uint32_t owner = serverOwner();
                if (owner == XCB_NONE || owner == before)
                    return false;
                m_window = owner;
                return foreignOffer(m_mode);
            },
            // xclip reads a text of hundreds of megabytes for a minute.
            DeadlineMs + static_cast<int>(text.size() >> 20) * 200);
    }
    m_startMs = timer.elapsed();
}

ForeignOwner::~ForeignOwner() {
    goAway();
    xcb_disconnect(m_connection);
}

std::uint32_t ForeignOwner::serverOwner() const {
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr);
    const std::uint32_t owner = reply != nullptr ? reply->owner : std::uint32_t{XCB_NONE};
    std::free(reply);
    return owner;
}

void ForeignOwner::goAway() {
    if (m_xclip.state() != QProcess::NotRunning) {
        m_xclip.kill();
        m_xclip.waitForFinished();
    }
    if (!m_owns)
        return;
    // The X server drops xclip's window once it has seen the connection
    // close, a moment after xclip has ended; until then the next owner's
    // start or a paste would still meet xclip. Where nobody has taken the
    // selection since, this program's clipboard must also have seen the
    // offer go, or its old offer would pass for the next owner's. Should
    // that news not come, the next paste meets the offer gone, a case the
    // field handles too.
    (void)QTest::qWaitFor(
        [this] {
            const std::uint32_t owner = serverOwner();
            return owner != m_window && (owner != XCB_NONE || !foreignOffer(m_mode));
        },
        DeadlineMs);
    m_owns = false;
}
