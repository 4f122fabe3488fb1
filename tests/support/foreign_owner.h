#pragma once

#include <QClipboard>
#include <QProcess>
#include <QString>

#include <cstdint>

struct xcb_connection_t;

// Another X client (xclip) owning the clipboard or the primary selection
// with a text, until it goes away: a paste then comes from another program
// over X, in as many parts as the text needs. Serves the window tests, whose
// window is in their own process, the end-to-end tests, whose program is
// another process, and the long-text benchmark.
class ForeignOwner {
public:
    // Waits until the X server names xclip the selection's owner and this
    // program's clipboard sees its offer (20 s at most: a megabyte takes
    // xclip a while to read on a loaded machine).
    ForeignOwner(QClipboard::Mode mode, const QString& text);
    ~ForeignOwner();
    ForeignOwner(const ForeignOwner&) = delete;
    ForeignOwner& operator=(const ForeignOwner&) = delete;

    bool owns() const { return m_owns; }
    // How long the start took, which is the test's own time.
    qint64 startMs() const { return m_startMs; }
    // Ends xclip and waits until the X server no longer names it the owner
    // and, where nobody else has taken the selection since, until this
    // program's clipboard has seen the offer go.
    void goAway();

private:
    std::uint32_t serverOwner() const;

    QClipboard::Mode m_mode;
    QProcess m_xclip;
    xcb_connection_t* m_connection;
    std::uint32_t m_selection = 0; // the selection's atom
    std::uint32_t m_window = 0;    // xclip's window, once it owns the selection
    bool m_owns = false;
    qint64 m_startMs = 0;
};
