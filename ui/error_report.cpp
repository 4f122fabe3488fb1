#include "ui/error_report.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace ui {

QString applicationTitle(const QString& executablePath) {
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype stop = name.indexOf(QLatin1Char('.'));
    if (stop >= 0) {
        name.truncate(stop);
    }
    // Splitting a surrogate pair here is harmless: the lone low half has no
    // case and toLower() leaves it as it is.
    return name.left(1) + name.mid(1).toLower();
}

void showErrorReport(QWidget* parent, const QString& message) {
    // Without a window manager nobody hands the activation back when the box
    // closes, so the window is reactivated here; activation brings the focus
    // back to the widget that had it.
    const QPointer<QWidget> window = parent ? parent->window() : QApplication::activeWindow();

    QMessageBox box(QMessageBox::Critical,
                    applicationTitle(QCoreApplication::applicationFilePath()),
                    message + QLatin1Char('.'), QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();

    if (window) {
        window->activateWindow();
    }
}

} // namespace ui
