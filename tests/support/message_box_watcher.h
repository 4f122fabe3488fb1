#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// What a test saw of a message box while it was open.
struct SeenBox {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    qsizetype buttons = 0;
    bool okIsTheButton = false; // Ok is its one button
    Qt::WindowModality modality = Qt::NonModal;
    // The box was the application's modal widget and its window the modal
    // window: the window behind it is blocked.
    bool activeModal = false;
    bool modalWindow = false;
};

// Watches for message boxes, as a user looks at the screen, and closes each
// as soon as it is open, keeping what it saw: a test that makes the window
// report an error goes on through the box. A box that is not modal is
// closed too, so a test goes on, and seen with activeModal false. Popup
// menus are closed as well when asked, for tests that open them at random.
class MessageBoxWatcher : public QObject {
public:
    explicit MessageBoxWatcher(QObject* parent = nullptr);

    // Called with each box while it is open, before it is closed: what the
    // user tries while the box is up.
    void setWhileOpen(std::function<void(QMessageBox*)> whileOpen);
    void setClosesPopups(bool closes) { m_closesPopups = closes; }

    // Looks now, as the watcher does every few milliseconds.
    void closeOpenWindows();

    // The boxes seen since the last takeBoxes(), oldest first.
    const QList<SeenBox>& boxes() const { return m_boxes; }
    QList<SeenBox> takeBoxes();

private:
    void close(QMessageBox* box);

    QTimer m_timer;
    std::function<void(QMessageBox*)> m_whileOpen;
    bool m_closesPopups = false;
    QList<SeenBox> m_boxes;
};
