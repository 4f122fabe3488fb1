#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QEvent;
class QWidget;

namespace ui {

// Makes the numeric field's edit box late. The box (a QPlainTextEdit, with
// its scroll area, scroll bars and documents, and the field's text placed
// in it) costs a window's start more than the line edit of a bare window,
// and until the field is used it only shows the field's first text; so the
// field draws that itself (BoxStandIn) as the box would, and the box is made
// just after the field's first paint, or sooner, as soon as something needs
// it: the focus, a key, the pointer coming over the field, a question about
// where the text is drawn, any edit, any event of a kind not known to leave
// the box alone. Whatever comes before the box is made then goes to it as
// it would have: a press of the pointer, the drag and the menu that follow
// it go to the box's part now under the pointer; and where the pointer came
// onto the box's part, it takes that part's shape at once (the I-beam).
class LateBox : public QObject {
    Q_OBJECT

public:
    // `make` makes the field's box, once.
    LateBox(QWidget& field, std::function<void()> make);

    bool made() const { return m_made; }
    // Makes the box now, unless it is made.
    void make();
    // To be called first from the field's event(). Makes the box first if
    // `event` needs it, and says whether `event` was delivered to the box
    // and is done with.
    bool arrived(QEvent* event);
    // The field has painted its first frame without the box: the box is
    // made after the paint.
    void painted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool forwardToPart(QEvent* event);
    bool forward(QEvent* event, QWidget* target);
    void lendCursor(QPoint at);
    void giveCursorBack();
    void send(QWidget* target, QEvent* copy);

    QWidget& m_field;
    std::function<void()> m_make;
    bool m_made = false;
    bool m_posted = false;
    bool m_forwarding = false;
    bool m_fresh = false;    // made for an event, the event loop not run again since
    bool m_forPress = false; // made as a press gave the focus, before it was handed over
    // Where a press that came before the box went, while its buttons are held.
    QPointer<QWidget> m_pressed;
    bool m_cursorLent = false; // the field wears the shape of its part under the pointer
};

} // namespace ui
