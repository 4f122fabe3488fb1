#include "ui/field/x11_selection_transfer.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

#include <array>
#include <cstring>
#include <utility>

namespace ui {

namespace {

// What one GetProperty reply may bring, in 32-bit units; longer properties
// are read in several.
constexpr std::uint32_t kPropertyChunk = 1u << 20;

} // namespace

X11SelectionTransfer::X11SelectionTransfer(std::unique_ptr<SelectionConnection> connection,
                                           std::uint32_t selection, QObject* parent)
    : QObject(parent)
    , m_connection(std::move(connection))
    , m_selection(selection) {
    // The atoms in one round trip to the server.
    constexpr std::size_t kOwnAtoms = 3;
    std::array<QByteArrayView, kOwnAtoms + kSelectionFormats.size()> names{
        "FIVECHARTS_SELECTION", "TARGETS", "INCR"};
    for (std::size_t i = 0; i < kSelectionFormats.size(); ++i)
        names[kOwnAtoms + i] = selectionFormatName(kSelectionFormats[i]);
    std::array<std::uint32_t, names.size()> atoms{};
    m_connection->internAtoms(names, atoms);
    m_property = atoms[0];
    m_targets = atoms[1];
    m_incr = atoms[2];
    for (std::size_t i = 0; i < kSelectionFormats.size(); ++i)
        m_formatAtoms[i] = atoms[kOwnAtoms + i];

    // An unmapped window of the read's own, told of changes to its properties.
    m_window = m_connection->createWindow();

    m_timeout.setSingleShot(true);
    m_timeout.setInterval(TimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] { finish(Outcome::Failed); });
    QCoreApplication::instance()->installNativeEventFilter(this);

    if (m_property == XCB_ATOM_NONE || m_targets == XCB_ATOM_NONE || m_incr == XCB_ATOM_NONE) {
        // The server refused atoms: nothing can be read. Told after the
        // constructor, as every outcome is.
        m_stage = Stage::Done;
        QMetaObject::invokeMethod(
            this, [this] { emit finished(Outcome::Failed, {}); }, Qt::QueuedConnection);
        return;
    }
    ask(m_targets);
}

X11SelectionTransfer::~X11SelectionTransfer() {
    // Without the application, Qt's connection to the X server is gone too.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeNativeEventFilter(this);
        m_connection->destroyWindow(m_window);
    }
}

void X11SelectionTransfer::ask(std::uint32_t target) {
    m_asked = target;
    m_connection->convertSelection(m_window, m_selection, target, m_property);
    m_timeout.start();
}

bool X11SelectionTransfer::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_SELECTION_NOTIFY: {
        const auto& notify = *reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        return selectionNotified(
            {notify.requestor, notify.selection, notify.target, notify.property});
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto& notify = *reinterpret_cast<const xcb_property_notify_event_t*>(event);
        return propertyChanged(
            {notify.window, notify.atom, notify.state == XCB_PROPERTY_NEW_VALUE});
    }
    default:
        return false;
    }
}

bool X11SelectionTransfer::selectionNotified(const SelectionNotice& notice) {
    if (notice.requestor != m_window)
        return false;
    // Only the answer to the request out: not a second notification of an
    // answer already taken (whose property is gone, or holds the next
    // answer), nor one that some other program made up.
    if (m_stage == Stage::Done || m_inParts || notice.selection != m_selection ||
        notice.target != m_asked ||
        (notice.property != m_property && notice.property != XCB_ATOM_NONE))
        return true;
    if (notice.property == XCB_ATOM_NONE) {
        // Refused. An owner that knows no TARGETS may still have text.
        if (m_stage == Stage::Targets)
            m_toAsk = {SelectionFormat::Utf8String, SelectionFormat::Latin1};
        m_stage = Stage::Data;
        askNext();
        return true;
    }
    std::uint32_t type = XCB_ATOM_NONE;
    QByteArray bytes;
    switch (takeProperty(&type, bytes)) {
    case Read::Failed:
        finish(Outcome::Failed);
        return true;
    case Read::Absent:
        // An owner sets the property before it notifies: this notification
        // was made up by another program (the owner's may still come), or
        // the owner names a property it never set, and the read times out.
        return true;
    case Read::Taken:
        break;
    }
    if (type == m_incr) {
        // The owner sends the answer in parts, each once the last is taken;
        // deleting the property (done) asks for the first. The INCR value
        // is the size it announces (at least; xclip says 0). The parts are
        // kept in blocks, so the text never grows by copying it whole. An
        // owner announcing more than a text may hold is refused at once.
        std::uint32_t announced = 0;
        if (bytes.size() >= qsizetype{sizeof announced})
            std::memcpy(&announced, bytes.constData(), sizeof announced);
        if (qsizetype{announced} > MaxBytes) {
            finish(Outcome::Failed);
            return true;
        }
        m_inParts = true;
        m_partsType = XCB_ATOM_NONE;
        m_parts = {};
        m_partsSize = 0;
        m_timeout.start();
        return true;
    }
    received(type, {std::move(bytes)});
    return true;
}

bool X11SelectionTransfer::propertyChanged(const PropertyNotice& notice) {
    if (notice.window != m_window)
        return false;
    // Deleting a part tells of it too; only a new part counts.
    if (m_stage == Stage::Done || !m_inParts || notice.atom != m_property || !notice.newValue)
        return true;
    std::uint32_t type = XCB_ATOM_NONE;
    QByteArray part;
    switch (takeProperty(&type, part, m_partsSize, false)) {
    case Read::Failed:
        finish(Outcome::Failed);
        return true;
    case Read::Absent:
        // Told of a new value that is not there (taken already, or made up
        // by another program): no part, and not the empty one that ends.
        return true;
    case Read::Taken:
        break;
    }
    m_timeout.start();
    // All parts are of one type, the first's; the empty last part may be of
    // any. A text whose parts disagree cannot be read as one.
    const bool empty = part.isEmpty();
    if (!empty && m_partsType != XCB_ATOM_NONE && type != m_partsType) {
        m_connection->deleteProperty(m_window, m_property);
        finish(Outcome::Failed);
        return true;
    }
    if (empty) { // an empty part ends the transfer
        m_connection->deleteProperty(m_window, m_property);
        m_inParts = false;
        // The bytes go with their decoding, so they are freed before the
        // text is pasted.
        m_partsSize = 0;
        received(m_partsType, std::exchange(m_parts, {}));
        return true;
    }
    m_partsType = type;
    m_partsSize += part.size();
    PastedText::appendPart(m_parts, std::move(part));
    askForNextPart();
    return true;
}

void X11SelectionTransfer::askForNextPart() {
    // Deleting the part asks the owner for the next, which comes at once:
    // Qt handles the X events that keep coming without a turn of its event
    // loop, so a fast owner of hundreds of megabytes would hold timers and
    // painting up for a fifth of a second. Once the parts have taken
    // BusyMs since the event loop last turned, the next is asked for after
    // its next turn.
    if (!m_turnComing) {
        m_turnComing = true;
        m_sinceTurn.start();
        QTimer::singleShot(0, this, [this] { m_turnComing = false; });
    }
    if (m_sinceTurn.elapsed() < BusyMs) {
        m_connection->deleteProperty(m_window, m_property);
        return;
    }
    QTimer::singleShot(0, this, [this] {
        if (m_stage != Stage::Done && m_inParts)
            m_connection->deleteProperty(m_window, m_property);
    });
}

void X11SelectionTransfer::received(std::uint32_t type, QList<QByteArray> blocks) {
    if (m_stage == Stage::Targets) {
        const QByteArray bytes = blocks.size() == 1 ? blocks.front() : blocks.join();
        // A list of atoms, 32 bits each in the server's byte order, which
        // is this client's.
        QList<SelectionFormat> offered;
        const qsizetype count = bytes.size() / qsizetype{sizeof(std::uint32_t)};
        for (qsizetype i = 0; i < count; ++i) {
            std::uint32_t atom = 0;
            std::memcpy(&atom, bytes.constData() + i * qsizetype{sizeof atom}, sizeof atom);
            if (const auto format = formatOf(atom))
                offered.append(*format);
        }
        m_toAsk = preferredFormats(offered);
        m_offersText = !m_toAsk.isEmpty();
        m_stage = Stage::Data;
        askNext();
        return;
    }
    // The type tells how the owner encoded it (TEXT is answered with the
    // encoding chosen); a type of its own reads as what was asked for.
    const SelectionFormat asked = formatOf(m_asked).value_or(SelectionFormat::Utf8String);
    // Decoded as they go into the field, a slice at a time: the text is
    // never held decoded beside them.
    finish(Outcome::Text, PastedText(formatOf(type).value_or(asked), std::move(blocks)));
}

void X11SelectionTransfer::askNext() {
    if (m_toAsk.isEmpty()) {
        // An owner that offered text and then refused every format of it
        // failed; one that offered none has nothing to paste.
        finish(m_offersText ? Outcome::Failed : Outcome::Nothing);
        return;
    }
    ask(atomOf(m_toAsk.takeFirst()));
}

void X11SelectionTransfer::finish(Outcome outcome, const PastedText& text) {
    if (m_stage == Stage::Done)
        return;
    m_stage = Stage::Done;
    m_timeout.stop();
    m_parts = {}; // clear() would keep the memory
    m_partsSize = 0;
    emit finished(outcome, text);
}

X11SelectionTransfer::Read X11SelectionTransfer::takeProperty(std::uint32_t* type, QByteArray& into,
                                                              qsizetype already, bool deleteIt) {
    std::uint32_t offset = 0; // in 32-bit units
    bool more = true;
    Read outcome = Read::Taken;
    while (more && outcome == Read::Taken) {
        const bool read = m_connection->readProperty(
            m_window, m_property, offset, kPropertyChunk,
            [&](const SelectionConnection::PropertyPiece& piece) {
                if (piece.type == XCB_ATOM_NONE) {
                    // Not there (or gone in the middle of reading it).
                    outcome = offset == 0 ? Read::Absent : Read::Failed;
                    return;
                }
                // The whole length is known from the first reply: a text
                // longer than MaxBytes fails before any of it is kept.
                const qsizetype rest = piece.bytes.size() + qsizetype{piece.bytesAfter};
                if (already + into.size() > MaxBytes - rest ||
                    (piece.bytesAfter > 0 && piece.bytes.size() < 4)) {
                    outcome = Read::Failed;
                    return;
                }
                if (offset == 0 && piece.bytesAfter > 0 && into.size() + rest > into.capacity())
                    into.reserve(into.size() + rest);
                into.append(piece.bytes);
                *type = piece.type;
                more = piece.bytesAfter > 0;
                offset += static_cast<std::uint32_t>(piece.bytes.size()) / 4;
            });
        if (!read)
            return Read::Failed;
    }
    if (outcome != Read::Taken)
        return outcome; // nothing deleted: a part set meanwhile stays
    // Deleting it tells the owner, in a transfer in parts, to send the next.
    if (deleteIt)
        m_connection->deleteProperty(m_window, m_property);
    return Read::Taken;
}

std::optional<SelectionFormat> X11SelectionTransfer::formatOf(std::uint32_t atom) const {
    if (atom == XCB_ATOM_NONE)
        return std::nullopt;
    for (std::size_t i = 0; i < kSelectionFormats.size(); ++i) {
        if (m_formatAtoms[i] == atom)
            return kSelectionFormats[i];
    }
    return std::nullopt;
}

std::uint32_t X11SelectionTransfer::atomOf(SelectionFormat format) const {
    for (std::size_t i = 0; i < kSelectionFormats.size(); ++i) {
        if (kSelectionFormats[i] == format)
            return m_formatAtoms[i];
    }
    return XCB_ATOM_NONE;
}

} // namespace ui
