#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <functional>
#include <span>

namespace ui {

// What a read of another program's selection asks of the X server, and
// nothing more: X11SelectionTransfer talks to the server only through this,
// so that a test or a fuzz target can stand in for the server and for a
// hostile owner behind it (XcbSelectionConnection is the real one, over
// Qt's XCB connection). Atoms and windows are X's 32-bit ids; each call that
// sends a request flushes it.
class SelectionConnection {
public:
    // One GetProperty reply: the property's type (XCB_ATOM_NONE, 0, when
    // there is no such property), its bytes from the offset asked, and how
    // many bytes lie after those.
    struct PropertyPiece {
        std::uint32_t type = 0;
        std::uint32_t bytesAfter = 0;
        QByteArrayView bytes;
    };

    SelectionConnection() = default;
    virtual ~SelectionConnection() = default;
    SelectionConnection(const SelectionConnection&) = delete;
    SelectionConnection& operator=(const SelectionConnection&) = delete;

    // The atoms of `names` (made if need be) into `atoms`, in one round
    // trip; 0 for one the server refused.
    virtual void internAtoms(std::span<const QByteArrayView> names,
                             std::span<std::uint32_t> atoms) = 0;
    // An unmapped window of the client's own, whose property changes are
    // told to it as PropertyNotify events.
    virtual std::uint32_t createWindow() = 0;
    virtual void destroyWindow(std::uint32_t window) = 0;
    virtual void convertSelection(std::uint32_t requestor, std::uint32_t selection,
                                  std::uint32_t target, std::uint32_t property) = 0;
    // Reads `length` 32-bit units of the property from `offset` (in 32-bit
    // units) and hands the reply to `take`, whose bytes live only for that
    // call; false, and `take` not called, on an error.
    virtual bool readProperty(std::uint32_t window, std::uint32_t property, std::uint32_t offset,
                              std::uint32_t length,
                              const std::function<void(const PropertyPiece&)>& take) = 0;
    virtual void deleteProperty(std::uint32_t window, std::uint32_t property) = 0;
};

} // namespace ui
