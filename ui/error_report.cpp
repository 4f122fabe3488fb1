#include "ui/error_report.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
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

    auto* box = new QMessageBox(QMessageBox::Critical,
                                applicationTitle(QCoreApplication::applicationFilePath()),
                                message + QLatin1Char('.'), QMessageBox::Ok, parent);
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
    // Gone a second later, not at once. With a screen reader listening, Qt
    // 6.4's AT-SPI bridge holds each key until the reader has answered, for
    // 100 ms at most, and then hands it to the widget it was meant for; it
    // never frees a key whose widget has gone meanwhile, so a box destroyed
    // as soon as Enter closed it would leak the release of that Enter.
    QTimer::singleShot(1000, box, &QObject::deleteLater);

    if (window) {
        window->activateWindow();
    }
}

} // namespace ui
