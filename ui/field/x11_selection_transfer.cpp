#include "ui/field/x11_selection_transfer.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace ui {

namespace {

// What one GetProperty reply may bring, in 32-bit units; longer properties
// are read in several.
constexpr std::uint32_t kPropertyChunk = 1u << 20;

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> Owned<Reply> own(Reply* reply) {
    return Owned<Reply>(reply, &std::free);
}

} // namespace

X11SelectionTransfer::X11SelectionTransfer(xcb_connection_t* connection, std::uint32_t selection,
                                           QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_selection(selection) {
    // The atoms in one round trip to the server.
    const std::array<QByteArrayView, 3> names{"FIVECHARTS_SELECTION", "TARGETS", "INCR"};
    std::array<xcb_intern_atom_cookie_t, names.size() + kSelectionFormats.size()> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i)
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(names[i].size()),
                                     names[i].data());
    for (std::size_t i = 0; i < kSelectionFormats.size(); ++i) {
        const QByteArrayView name = selectionFormatName(kSelectionFormats[i]);
        cookies[names.size() + i] =
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    }
    std::array<std::uint32_t, cookies.size()> atoms{};
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        const auto reply = own(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
    }
    m_property = atoms[0];
    m_targets = atoms[1];
    m_incr = atoms[2];
    for (std::size_t i = 0; i < kSelectionFormats.size(); ++i)
        m_formatAtoms[i] = atoms[names.size() + i];

    // An unmapped window of the read's own, told of changes to its properties.
    m_window = xcb_generate_id(connection);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);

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
        xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
}

void X11SelectionTransfer::ask(std::uint32_t target) {
    m_asked = target;
    xcb_convert_selection(m_connection, m_window, m_selection, target, m_property,
                          XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    m_timeout.start();
}

bool X11SelectionTransfer::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (m_stage == Stage::Done || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_SELECTION_NOTIFY: {
        const auto& notify = *reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        if (notify.requestor != m_window)
            return false;
        selectionNotified(notify);
        return true;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto& notify = *reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify.window != m_window)
            return false;
        propertyChanged(notify);
        return true;
    }
    default:
        return false;
    }
}

void X11SelectionTransfer::selectionNotified(const xcb_selection_notify_event_t& event) {
    if (m_inParts || event.selection != m_selection)
        return; // not the answer to the request out
    if (event.property == XCB_ATOM_NONE) {
        // Refused. An owner that knows no TARGETS may still have text.
        if (m_stage == Stage::Targets)
            m_toAsk = {SelectionFormat::Utf8String, SelectionFormat::Latin1};
        m_stage = Stage::Data;
        askNext();
        return;
    }
    std::uint32_t type = XCB_ATOM_NONE;
    QByteArray bytes;
    if (!takeProperty(&type, bytes)) {
        finish(Outcome::Failed);
        return;
    }
    if (type == m_incr) {
        // The owner sends the answer in parts, each once the last is taken;
        // deleting the property (done) asks for the first. The INCR value
        // is the size it announces (at least): room for it is made once,
        // rather than the text growing and being copied part by part.
        m_inParts = true;
        m_partsType = XCB_ATOM_NONE;
        m_parts = QByteArray();
        if (bytes.size() >= qsizetype{sizeof(std::uint32_t)}) {
            std::uint32_t announced = 0;
            std::memcpy(&announced, bytes.constData(), sizeof announced);
            m_parts.reserve(std::min(qsizetype{announced}, MaxBytes));
        }
        m_timeout.start();
        return;
    }
    received(type, std::move(bytes));
}

void X11SelectionTransfer::propertyChanged(const xcb_property_notify_event_t& event) {
    // Deleting a part tells of it too; only a new part counts.
    if (!m_inParts || event.atom != m_property || event.state != XCB_PROPERTY_NEW_VALUE)
        return;
    std::uint32_t type = XCB_ATOM_NONE;
    const qsizetype before = m_parts.size();
    if (!takeProperty(&type, m_parts)) {
        finish(Outcome::Failed);
        return;
    }
    m_timeout.start();
    if (m_parts.size() == before) { // an empty part ends the transfer
        m_inParts = false;
        // The bytes go with their decoding, so they are freed before the
        // text is pasted.
        received(m_partsType, std::exchange(m_parts, QByteArray()));
        return;
    }
    m_partsType = type;
}

void X11SelectionTransfer::received(std::uint32_t type, QByteArray bytes) {
    if (m_stage == Stage::Targets) {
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
        m_stage = Stage::Data;
        askNext();
        return;
    }
    // The type tells how the owner encoded it (TEXT is answered with the
    // encoding chosen); a type of its own reads as what was asked for.
    const SelectionFormat asked = formatOf(m_asked).value_or(SelectionFormat::Utf8String);
    // Decoded in a statement of its own: the bytes are freed once decoded,
    // not kept until the text has been pasted.
    const QString text = selectionText(formatOf(type).value_or(asked), std::move(bytes));
    finish(Outcome::Text, text);
}

void X11SelectionTransfer::askNext() {
    if (m_toAsk.isEmpty()) {
        finish(Outcome::Nothing);
        return;
    }
    ask(atomOf(m_toAsk.takeFirst()));
}

void X11SelectionTransfer::finish(Outcome outcome, const QString& text) {
    if (m_stage == Stage::Done)
        return;
    m_stage = Stage::Done;
    m_timeout.stop();
    m_parts = QByteArray(); // clear() would keep the memory
    emit finished(outcome, text);
}

bool X11SelectionTransfer::takeProperty(std::uint32_t* type, QByteArray& into) {
    std::uint32_t offset = 0; // in 32-bit units
    for (;;) {
        const auto reply = own(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY,
                             offset, kPropertyChunk),
            nullptr));
        if (!reply)
            return false;
        const int length = xcb_get_property_value_length(reply.get());
        if (length < 0 || into.size() > MaxBytes - length)
            return false;
        *type = reply->type;
        // A property longer than one reply: its whole length is known now.
        const qsizetype whole = into.size() + length + qsizetype{reply->bytes_after};
        if (offset == 0 && reply->bytes_after > 0 && whole <= MaxBytes && whole > into.capacity())
            into.reserve(whole);
        into.append(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
        if (reply->bytes_after == 0)
            break;
        offset += static_cast<std::uint32_t>(length) / 4;
    }
    // Deleting it tells the owner, in a transfer in parts, to send the next.
    xcb_delete_property(m_connection, m_window, m_property);
    xcb_flush(m_connection);
    return true;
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
