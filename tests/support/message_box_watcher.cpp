/*
 * Polls every 5 ms for an open message box, records how it looks, hands it to the test's callback
 * and closes it. A box run with exec() holds up the code that opened it, but its nested event loop
 * still delivers the timer, so the box is closed from inside that call. The records gather until a
 * test takes them.
 */
#include "tests/support/message_box_watcher.h"

#include <QAbstractButton>
#include <QApplication>

#include <utility>

MessageBoxWatcher::MessageBoxWatcher(QObject* parent)
    : QObject(parent) {
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &MessageBoxWatcher::closeOpenWindows);
    m_timer.start();
}

void MessageBoxWatcher::setWhileOpen(std::function<void(QMessageBox*)> whileOpen) {
    m_whileOpen = std::move(whileOpen);
}

void MessageBoxWatcher::closeOpenWindows() {
    if (m_closesPopups) {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    }
    // The active modal box goes first and alone; others still open wait for a later look.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        close(box);
        return;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
            close(box);
        }
    }
}

QList<SeenBox> MessageBoxWatcher::takeBoxes() {
    return std::exchange(m_boxes, {});
}

void MessageBoxWatcher::close(QMessageBox* box) {
    SeenBox seen;
    seen.text = box->text();
    seen.title = box->windowTitle();
    seen.icon = box->icon();
    seen.buttons = box->buttons().size();
    seen.okIsTheButton = seen.buttons == 1 && box->button(QMessageBox::Ok) != nullptr;
    seen.modality = box->windowModality();
    seen.activeModal = QApplication::activeModalWidget() == box;
    seen.modalWindow = QGuiApplication::modalWindow() == box->windowHandle();
    // Stored before the callback runs, so the callback already finds this box last in boxes().
    m_boxes.append(seen);
    // (A box closed while being looked at is not looked at again.)
    m_timer.stop();
    if (m_whileOpen) {
        m_whileOpen(box);
    }
    // As the user closes it: with its Ok button, or as Escape does.
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        ok->click();
    } else {
        box->reject();
    }
    m_timer.start();
}
