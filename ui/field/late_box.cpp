#include "ui/field/late_box.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace ui {

namespace {

// Events that a field without its box takes as it would with it: its own
// geometry, painting, showing and set-up, and what the box would only repaint
// on. Any other makes the box first.
bool leavesBoxAlone(QEvent::Type type) {
    switch (type) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::ShowToParent:
    case QEvent::Hide:
    case QEvent::HideToParent:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::LayoutRequest:
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
    case QEvent::ChildRemoved:
    case QEvent::Create:
    case QEvent::WinIdChange:
    case QEvent::ZOrderChange:
    case QEvent::ParentAboutToChange:
    case QEvent::ParentChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
    case QEvent::DynamicPropertyChange:
    case QEvent::ScreenChangeInternal:
    case QEvent::Leave:
    case QEvent::Timer:
    case QEvent::MetaCall:
    case QEvent::DeferredDelete:
        return true;
    default:
        return false;
    }
}

} // namespace

LateBox::LateBox(QWidget& field, std::function<void()> make)
    : QObject(nullptr)
    , m_field(field)
    , m_make(std::move(make)) {}

void LateBox::make() {
    if (m_made)
        return;
    m_made = true;
    m_make();
}

void LateBox::painted() {
    if (m_made || m_posted)
        return;
    m_posted = true;
    // Queued, so after this paint and the flush of the window's frame.
    QMetaObject::invokeMethod(
        &m_field, [this] { make(); }, Qt::QueuedConnection);
}

bool LateBox::arrived(QEvent* event) {
    if (m_forwarding) // a copy this sent, going up from the box's part that left it
        return false;
    const QEvent::Type type = event->type();
    if (m_cursorLent && (type == QEvent::Leave || type == QEvent::MouseMove))
        giveCursorBack();
    if (m_pressed != nullptr)
        return forward(event, m_pressed);
    const bool pointer = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                         type == QEvent::Wheel || type == QEvent::ContextMenu;
    if (!m_made && !leavesBoxAlone(type)) {
        make();
        if (pointer) // it came to the field for want of the box
            return forwardToPart(event);
        if (type == QEvent::Enter)
            lendCursor(static_cast<QEnterEvent*>(event)->position().toPoint());
        m_fresh = true;
        QMetaObject::invokeMethod(
            &m_field, [this] { m_fresh = m_forPress = false; }, Qt::QueuedConnection);
    }
    // Qt gives the focus on a press before it hands the press over, and its
    // input method asks the field what it takes as the focus comes: a box
    // made then was not there when the press found its widget.
    if (type == QEvent::FocusIn && m_fresh &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
        m_forPress = true;
    if (pointer && m_forPress) {
        m_forPress = false;
        return forwardToPart(event);
    }
    return false;
}

bool LateBox::forwardToPart(QEvent* event) {
    // It goes where it would have gone, the box there.
    const QEvent::Type type = event->type();
    const QPoint at = type == QEvent::ContextMenu
                          ? static_cast<QContextMenuEvent*>(event)->pos()
                          : static_cast<QSinglePointEvent*>(event)->position().toPoint();
    QWidget* target = m_field.childAt(at);
    if (target == nullptr)
        return false;
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        m_pressed = target;
    return forward(event, target);
}

void LateBox::lendCursor(QPoint at) {
    // Qt gave the pointer the field's shape as it came in, the box not there
    // yet; it gives the box's part its own only as the pointer moves onto it.
    // Till then the field wears that part's shape.
    QWidget* under = m_field.childAt(at);
    if (under == nullptr || !under->testAttribute(Qt::WA_SetCursor))
        return;
    m_cursorLent = true;
    m_field.setCursor(under->cursor());
    // The first move over the field or any of its parts gives it back.
    m_field.setMouseTracking(true);
    for (QWidget* part : m_field.findChildren<QWidget*>())
        part->installEventFilter(this);
}

void LateBox::giveCursorBack() {
    m_cursorLent = false;
    for (QWidget* part : m_field.findChildren<QWidget*>())
        part->removeEventFilter(this);
    m_field.setMouseTracking(false);
    m_field.unsetCursor();
}

bool LateBox::eventFilter(QObject* /*watched*/, QEvent* event) {
    if (m_cursorLent && (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove))
        giveCursorBack();
    return false;
}

void LateBox::send(QWidget* target, QEvent* copy) {
    m_forwarding = true;
    QCoreApplication::sendEvent(target, copy);
    m_forwarding = false;
}

bool LateBox::forward(QEvent* event, QWidget* target) {
    // The pointer's events go on to the press's target as Qt's grab takes
    // them to the widget pressed; the copy goes to the target's parents as
    // the original would if the target leaves it.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QMouseEvent copy(mouse->type(), target->mapFrom(&m_field, mouse->position()),
                         mouse->scenePosition(), mouse->globalPosition(), mouse->button(),
                         mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
        copy.setTimestamp(mouse->timestamp());
        if (mouse->buttons() == Qt::NoButton)
            m_pressed = nullptr;
        send(target, &copy);
        break;
    }
    case QEvent::Wheel: {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        QWheelEvent copy(target->mapFrom(&m_field, wheel->position()), wheel->globalPosition(),
                         wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                         wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(),
                         wheel->pointingDevice());
        copy.setTimestamp(wheel->timestamp());
        send(target, &copy);
        break;
    }
    case QEvent::ContextMenu: {
        const auto* menu = static_cast<QContextMenuEvent*>(event);
        QContextMenuEvent copy(menu->reason(), target->mapFrom(&m_field, menu->pos()),
                               menu->globalPos(), menu->modifiers());
        send(target, &copy);
        break;
    }
    default:
        return false; // not the pointer's: the field's own
    }
    // Sent on, it went up to the field and its parents where left: so the
    // field's own is done with.
    event->accept();
    return true;
}

} // namespace ui
