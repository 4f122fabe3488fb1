#pragma once

#include "ui/field/selection_connection.h"
#include "ui/field/x11_selection_transfer.h"

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// An X server as far as a read of a selection meets it, in memory, for the
// transfer's tests and fuzz target to play the owner behind it: atoms,
// windows' properties (with PropertyNotify events for the requestor, as the
// server sends them), and ConvertSelection requests handed to the owner the
// test writes. Events queue up until delivered, in order, as a client reads
// them; an owner may queue events of its own making anywhere in between. A
// property may be "large": its bytes are made as they are read, so a text
// of hundreds of megabytes costs nothing until the transfer keeps it.
class FakeSelectionServer : public ui::SelectionConnection {
public:
    using Notice = ui::X11SelectionTransfer::SelectionNotice;
    using Change = ui::X11SelectionTransfer::PropertyNotice;
    struct Event {
        bool isSelection = true;
        Notice selection;
        Change property;
    };
    struct Property {
        std::uint32_t type = 0;
        QByteArray bytes;
        qsizetype largeSize = -1; // a large property: bytes[i % bytes.size()]
        qsizetype size() const { return largeSize >= 0 ? largeSize : bytes.size(); }
    };

    static constexpr std::uint32_t kPrimary = 1;  // XCB_ATOM_PRIMARY
    static constexpr std::uint32_t kAtomType = 4; // XCB_ATOM_ATOM
    static constexpr std::uint32_t kString = 31;  // XCB_ATOM_STRING

    // A connection to this server for a transfer to own; the server
    // outlives it.
    std::unique_ptr<ui::SelectionConnection> connection();

    std::uint32_t atomOf(QByteArrayView name);
    QByteArray nameOf(std::uint32_t atom) const;

    void setProperty(std::uint32_t window, std::uint32_t atom, std::uint32_t type,
                     QByteArray bytes);
    void setLargeProperty(std::uint32_t window, std::uint32_t atom, std::uint32_t type,
                          qsizetype size, QByteArray pattern);
    bool hasProperty(std::uint32_t window, std::uint32_t atom) const;
    // A SelectionNotify to the requestor, as an owner sends one.
    void notify(const Notice& notice) { events.push_back({true, notice, {}}); }
    void change(const Change& change) { events.push_back({false, {}, change}); }

    // Hands the queued events to `transfer` in order; when none is left,
    // does the owner's next piece of work put off for later; until there is
    // neither or `limit` steps have been made. The owner's work waits so
    // that events it makes up meanwhile reach the requestor before it. With
    // neither left, the event loop turns once, as the requestor may have
    // put a request off until it has.
    void run(ui::X11SelectionTransfer& transfer, int limit = 1 << 20);

    // The owner: told of each ConvertSelection, and of each deletion of a
    // property (a requestor asking for the next part).
    std::function<void(const Notice& request)> onRequest;
    std::function<void(std::uint32_t window, std::uint32_t atom)> onDelete;

    std::deque<Event> events;
    std::deque<std::function<void()>> later; // the owner's work still to do
    std::vector<Notice> requests;
    std::vector<std::uint32_t> windows; // made and not destroyed
    qsizetype largestRead = 0;          // the most bytes one GetProperty asked for

    // ui::SelectionConnection
    void internAtoms(std::span<const QByteArrayView> names,
                     std::span<std::uint32_t> atoms) override;
    std::uint32_t createWindow() override;
    void destroyWindow(std::uint32_t window) override;
    void convertSelection(std::uint32_t requestor, std::uint32_t selection, std::uint32_t target,
                          std::uint32_t property) override;
    bool readProperty(std::uint32_t window, std::uint32_t property, std::uint32_t offset,
                      std::uint32_t length,
                      const std::function<void(const PropertyPiece&)>& take) override;
    void deleteProperty(std::uint32_t window, std::uint32_t property) override;

private:
    std::map<QByteArray, std::uint32_t> m_atoms{{"PRIMARY", kPrimary},
                                                {"ATOM", kAtomType},
                                                {"STRING", kString}};
    std::uint32_t m_nextAtom = 100;
    std::uint32_t m_nextWindow = 0x200001;
    std::map<std::pair<std::uint32_t, std::uint32_t>, Property> m_properties;
    QByteArray m_reply; // the bytes of the last large read
};
