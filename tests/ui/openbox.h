#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class XServer;

// Openbox, a real window manager, run on the test's display for as long as
// the object lives, with a settings file of its own, so that neither the
// user's settings nor a session's start-up hooks take part.
class Openbox {
public:
    // How Openbox frames every window.
    struct Decoration {
        QString theme;   // one of the themes Debian's openbox installs
        bool titleBar;   // decorated: title bar, handle and border
        bool keepBorder; // an undecorated window keeps the border
    };

    Openbox() = default;
    ~Openbox();
    Openbox(const Openbox&) = delete;
    Openbox& operator=(const Openbox&) = delete;

    // Starts it and waits until it manages the screen; false if it did not.
    bool start(const Decoration& decoration, const XServer& x);
    void stop();

private:
    QTemporaryDir m_home;
    QProcess m_process;
};
