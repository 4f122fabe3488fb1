#pragma once

#include <QClipboard>
#include <QProcess>
#include <QString>

// Another X client (xclip) owning the clipboard or the primary selection
// with a text, until it goes away: a paste then comes from another program
// over X, in as many parts as the text needs.
class ForeignOwner {
public:
    // Waits until the window system tells this program of the new owner.
    ForeignOwner(QClipboard::Mode mode, const QString& text);
    ~ForeignOwner();
    ForeignOwner(const ForeignOwner&) = delete;
    ForeignOwner& operator=(const ForeignOwner&) = delete;

    bool owns() const { return m_owns; }
    // How long the start took, which is the test's own time.
    qint64 startMs() const { return m_startMs; }
    void goAway();

private:
    QClipboard::Mode m_mode;
    QProcess m_xclip;
    bool m_owns = false;
    qint64 m_startMs = 0;
};
