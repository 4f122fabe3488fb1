#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// What the end-to-end tests share: running the helper programs of real X
// input and starting the built program as a user's desktop would.
namespace e2e {

// Runs `program` to its end (30 s at most) and gives its standard output, or
// "timeout".
QByteArray run(const QString& program, const QStringList& arguments);

// xdotool with `arguments`; its output trimmed, or "timeout".
QString xdotool(const QStringList& arguments);

// Starts the built program in `process` under a UTF-8 locale and waits for
// its window to show; gives the window's X id, empty if none appeared.
QString startProgram(QProcess& process);

} // namespace e2e
