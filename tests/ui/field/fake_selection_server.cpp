/*
 * Plays, in memory, the parts of an X server that reading a selection touches. The transfer owns a
 * thin connection whose calls all land in the one server object, which keeps properties by window
 * and atom. Setting or deleting a property queues an event, and run() later hands the events to
 * the transfer one by one. The owner's callbacks run inside the transfer's own call, so whatever
 * they queue reaches the transfer only when run() gets to it.
 */
#include "fake_selection_server.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Hands every call on to the server.
class Forwarding : public ui::SelectionConnection {
public:
    explicit Forwarding(ui::SelectionConnection& to)
        : m_to(to) {}

    void internAtoms(std::span<const QByteArrayView> names,
                     std::span<std::uint32_t> atoms) override {
        m_to.internAtoms(names, atoms);
    }
    std::uint32_t createWindow() override { return m_to.createWindow(); }
    void destroyWindow(std::uint32_t window) override { m_to.destroyWindow(window); }
    void convertSelection(std::uint32_t requestor, std::uint32_t selection, std::uint32_t target,
                          std::uint32_t property) override {
        m_to.convertSelection(requestor, selection, target, property);
    }
    bool readProperty(std::uint32_t window, std::uint32_t property, std::uint32_t offset,
                      std::uint32_t length,
                      const std::function<void(const PropertyPiece&)>& take) override {
        return m_to.readProperty(window, property, offset, length, take);
    }
    void deleteProperty(std::uint32_t window, std::uint32_t property) override {
        m_to.deleteProperty(window, property);
    }

private:
    // Held by reference, so destroying the connection leaves the server's properties, windows and
    // queues for the test to look at.
    ui::SelectionConnection& m_to;
};

} // namespace

std::unique_ptr<ui::SelectionConnection> FakeSelectionServer::connection() {
    return std::make_unique<Forwarding>(*this);
}

std::uint32_t FakeSelectionServer::atomOf(QByteArrayView name) {
    // An atom number is used up only by a new name: the first unknown name gets 100, the next 101,
    // and asking for the first again still gives 100.
    const auto [place, made] = m_atoms.try_emplace(name.toByteArray(), m_nextAtom);
    if (made)
        ++m_nextAtom;
    return place->second;
}

QByteArray FakeSelectionServer::nameOf(std::uint32_t atom) const {
    for (const auto& [name, id] : m_atoms) {
        if (id == atom)
            return name;
    }
    return {};
}

void FakeSelectionServer::setProperty(std::uint32_t window, std::uint32_t atom,
                                      std::uint32_t type, QByteArray bytes) {
    // The -1 marks an ordinary property, whose size is that of its bytes. Replacing a value queues
    // an event just as a first one does.
    m_properties[{window, atom}] = Property{type, std::move(bytes), -1};
    change({window, atom, true});
}

void FakeSelectionServer::setLargeProperty(std::uint32_t window, std::uint32_t atom,
                                           std::uint32_t type, qsizetype size,
                                           QByteArray pattern) {
    // The pattern must not be empty unless size is 0, as readProperty() takes remainders by its
    // length.
    m_properties[{window, atom}] = Property{type, std::move(pattern), size};
    change({window, atom, true});
}

bool FakeSelectionServer::hasProperty(std::uint32_t window, std::uint32_t atom) const {
    return m_properties.contains({window, atom});
}

void FakeSelectionServer::run(ui::X11SelectionTransfer& transfer, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (!events.empty()) {
            // Taken off the queue before the transfer sees it, since the transfer may call back
            // into the server and queue more events.
            const Event event = events.front();
            events.pop_front();
            if (event.isSelection)
                transfer.selectionNotified(event.selection);
            else
                transfer.propertyChanged(event.property);
        } else if (!later.empty()) {
            // Moved out before the pop, which would otherwise destroy the function before it has
            // run. The work may add to either queue.
            const std::function<void()> work = std::move(later.front());
            later.pop_front();
            work();
        } else {
            // A turn of the event loop: the requestor may have put a request
            // off until then (a part asked for after a turn).
            QCoreApplication::processEvents();
            // Ends only if the turn brought nothing new. An idle turn counts towards the limit
            // too.
            if (events.empty() && later.empty())
                return;
        }
    }
}

void FakeSelectionServer::internAtoms(std::span<const QByteArrayView> names,
                                      std::span<std::uint32_t> atoms) {
    for (std::size_t i = 0; i < names.size() && i < atoms.size(); ++i)
        atoms[i] = atomOf(names[i]);
}

std::uint32_t FakeSelectionServer::createWindow() {
    windows.push_back(m_nextWindow);
    return m_nextWindow++;
}

void FakeSelectionServer::destroyWindow(std::uint32_t window) {
    std::erase(windows, window);
    // The window's properties go without change events and without onDelete.
    std::erase_if(m_properties, [window](const auto& entry) { return entry.first.first == window; });
}

void FakeSelectionServer::convertSelection(std::uint32_t requestor, std::uint32_t selection,
                                           std::uint32_t target, std::uint32_t property) {
    // Recorded before the owner is told. The owner gets a reference into the list, good until the
    // next request is added.
    requests.push_back({requestor, selection, target, property});
    if (onRequest)
        onRequest(requests.back());
}

bool FakeSelectionServer::readProperty(std::uint32_t window, std::uint32_t property,
                                       std::uint32_t offset, std::uint32_t length,
                                       const std::function<void(const PropertyPiece&)>& take) {
    // Offset and length count units of four bytes, as in GetProperty. What was asked for is noted
    // here, even if the property is missing or shorter.
    largestRead = std::max(largestRead, qsizetype{length} * 4);
    const auto found = m_properties.find({window, property});
    if (found == m_properties.end()) {
        // A missing property is no failure: the taker gets type 0 and no bytes.
        take({0, 0, {}});
        return true;
    }
    const Property& value = found->second;
    const qsizetype from = qsizetype{offset} * 4;
    // Starting exactly at the end is allowed and gives an empty piece. With 10 bytes, offset 2
    // starts at byte 8 and gives 2 bytes; offset 3 would start at 12 and fails without calling
    // take.
    if (from > value.size())
        return false; // BadValue, as the server answers
    const qsizetype count = std::min(value.size() - from, qsizetype{length} * 4);
    QByteArrayView bytes;
    if (value.largeSize < 0) {
        bytes = QByteArrayView(value.bytes).sliced(from, count);
    } else {
        m_reply.resize(count);
        const qsizetype period = value.bytes.size();
        // Copies whole stretches of the pattern. With "abc", from 4 and count 5, the first run
        // starts at phase 1 and copies "bc", the second starts at phase 0 and copies "abc".
        for (qsizetype i = 0; i < count;) {
            const qsizetype phase = (from + i) % period;
            const qsizetype run = std::min(period - phase, count - i);
            std::copy_n(value.bytes.constData() + phase, run, m_reply.data() + i);
            i += run;
        }
        bytes = m_reply;
    }
    // The second value is how many bytes remain after this piece. The view points into the stored
    // property or m_reply, so a taker that keeps the bytes must copy them.
    take({value.type, static_cast<std::uint32_t>(value.size() - from - count), bytes});
    return true;
}

void FakeSelectionServer::deleteProperty(std::uint32_t window, std::uint32_t property) {
    // The server tells of a deletion only of a property that was there.
    if (m_properties.erase({window, property}) == 0)
        return;
    // Queued before the owner is told, so the deletion reaches the transfer ahead of the events
    // for the part the owner writes in answer.
    change({window, property, false});
    if (onDelete)
        onDelete(window, property);
}
