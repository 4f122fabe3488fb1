#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

// Closes every error box and popup menu as soon as it is open, and keeps what
// the boxes said: a random session goes on through them.
class Closer : public QObject {
public:
    Closer();
    void closeOpenWindows();

    QStringList boxTexts;
    int modelessBoxes = 0;

private:
    QTimer m_timer;
};
