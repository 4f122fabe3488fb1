#include "tests/ui/box_closer.h"

#include <QApplication>
#include <QMessageBox>

Closer::Closer() {
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, [this] { closeOpenWindows(); });
    m_timer.start();
}

void Closer::closeOpenWindows() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        boxTexts.append(box->text());
        box->accept();
        return;
    }
    // A box that is not modal would let the user go on behind it; it is
    // closed too, so the session goes on, and counted as a fault.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
            boxTexts.append(box->text());
            ++modelessBoxes;
            box->accept();
        }
    }
}
