#include "tests/app/program_under_test.h"

#include <QProcessEnvironment>

namespace e2e {

QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return "timeout";
    }
    return process.readAllStandardOutput();
}

QString xdotool(const QStringList& arguments) {
    return QString::fromUtf8(run(QStringLiteral("xdotool"), arguments)).trimmed();
}

QString startProgram(QProcess& process) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Cyrillic window titles need a UTF-8 locale to reach the X server intact.
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(FIVECHARTS_EXECUTABLE), {});
    if (!process.waitForStarted()) {
        return {};
    }
    const QString window = xdotool({"search", "--sync", "--onlyvisible", "--pid",
                                    QString::number(process.processId())})
                               .section('\n', 0, 0);
    return window == QLatin1String("timeout") ? QString() : window;
}

} // namespace e2e
