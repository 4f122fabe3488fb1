/*
 * Runs a window manager as a child process for a test. Its settings go into a temporary folder,
 * the process is launched on them, and the caller is held until the screen is managed or time runs
 * out. Stopping does nothing when no process runs, so a stop by hand and the destructor's may
 * follow each other.
 */
#include "tests/ui/openbox.h"

#include "tests/ui/x_server.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace {

// The theme and, for every window, the decoration; the rest stays at
// Openbox's defaults, its mouse bindings among them.
QByteArray settings(const Openbox::Decoration& decoration) {
    const auto yesNo = [](bool on) {
        return on ? QStringLiteral("yes") : QStringLiteral("no");
    };
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                          "<theme><name>%1</name><keepBorder>%2</keepBorder></theme>\n"
                          "<applications><application class=\"*\">"
                          "<decor>%3</decor></application></applications>\n"
                          "</openbox_config>\n")
        .arg(decoration.theme, yesNo(decoration.keepBorder), yesNo(decoration.titleBar))
        .toUtf8();
}

} // namespace

// Ends the process while its folder still exists; left to QProcess's destructor, it would be
// killed without being asked to end.
Openbox::~Openbox() {
    stop();
}

bool Openbox::start(const Decoration& decoration, const XServer& x) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (program.isEmpty() || !m_home.isValid()) {
        return false;
    }
    const QString settingsFile = m_home.filePath(QStringLiteral("rc.xml"));
    QFile file(settingsFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(settings(decoration)) < 0) {
        return false;
    }
    // QFile buffers what is written, so the file is closed before the process that reads it
    // starts.
    file.close();

    // The environment set below replaces the whole inherited one, so it begins as a copy, which
    // keeps DISPLAY.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        environment.insert(QString::fromLatin1(folder), m_home.path());
    }
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The root's check window appears before Openbox manages new windows (one
    // mapped in between stays unmanaged); its start-up command runs once it
    // does.
    const QString ready = m_home.filePath(QStringLiteral("ready"));
    m_process.start(program,
                    {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"), settingsFile,
                     QStringLiteral("--startup"), QStringLiteral("touch '%1'").arg(ready)});
    // A failed launch skips the wait. After a timeout the process may still be running, and stop()
    // ends it.
    return m_process.waitForStarted() &&
           QTest::qWaitFor([&] { return QFile::exists(ready) && x.hasWindowManager(); }, 30000);
}

void Openbox::stop() {
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}
