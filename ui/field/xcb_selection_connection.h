#pragma once

#include "ui/field/selection_connection.h"

struct xcb_connection_t;

namespace ui {

// SelectionConnection over an XCB connection (Qt's own, on X11): each call
// is one request, and those that answer wait for their reply from the
// server, never from another client.
class XcbSelectionConnection : public SelectionConnection {
public:
    explicit XcbSelectionConnection(xcb_connection_t* connection);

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
    xcb_connection_t* m_connection;
};

} // namespace ui
