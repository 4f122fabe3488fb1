#include "ui/field/field_paste.h"

#include "ui/field/beep.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>

#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ui {

namespace {

// A paste at least this long (in characters) gives its passing memory back.
constexpr qsizetype kLargePaste = qsizetype{1} << 20;

// A large paste passes through buffers of the text's size (the bytes from
// the owner, a slice's measuring). Once freed, glibc keeps them in its heap
// rather than returning them, since its threshold for blocks of their own
// rises with each large block freed and the field's text lies above them:
// a 10 MiB paste from another program left some 50 MB resident that nothing
// used. malloc_trim() hands the free pages back (a few milliseconds, once a
// paste).
void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

bool heldWhileUnderWay(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::InputMethod;
}

} // namespace

FieldPaste::FieldPaste(FieldText& text, PasteInsertion::Land land, Deliver deliver, QObject* parent)
    : QObject(parent)
    , m_insertion(text, std::move(land))
    , m_deliver(std::move(deliver)) {
    connect(&m_insertion, &PasteInsertion::landed, this, &FieldPaste::handOnHeld);
}

FieldPaste::~FieldPaste() = default;

std::optional<QClipboard::Mode> FieldPaste::selectionOf(const QMimeData* offer) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (offer == nullptr)
        return std::nullopt;
    if (offer == clipboard->mimeData(QClipboard::Clipboard))
        return QClipboard::Clipboard;
    if (clipboard->supportsSelection() && offer == clipboard->mimeData(QClipboard::Selection))
        return QClipboard::Selection;
    return std::nullopt;
}

void FieldPaste::start(QClipboard::Mode mode) {
    settle(); // a paste asked for meanwhile goes in after the one under way
    const bool started =
        m_reader.read(mode, [this](SelectionReader::Outcome outcome, const PastedText& text) {
            if (outcome == SelectionReader::Outcome::Failed) {
                beep();
            } else if (outcome == SelectionReader::Outcome::Text && text.sourceLength() > 0) {
                m_large = text.sourceLength() >= kLargePaste;
                m_insertion.start(text);
            }
        });
    if (!started)
        beep(); // one paste waits already
}

bool FieldPaste::hold(const QEvent* event) {
    if (!underWay() || !heldWhileUnderWay(event->type()))
        return false;
    if (qsizetype(m_held.size()) >= MaxHeld) {
        settle();
        return false;
    }
    m_held.emplace_back(event->clone());
    return true;
}

void FieldPaste::settle() {
    while (underWay())
        m_insertion.finish(); // hands on what was held, which may paste again
}

void FieldPaste::handOnHeld() {
    // Later, once the buffers the text came through are freed.
    if (std::exchange(m_large, false))
        QTimer::singleShot(0, this, &returnFreedMemory);
    if (m_handingOn)
        return; // the loop below goes on with them
    m_handingOn = true;
    while (!m_held.empty() && !underWay()) {
        const std::unique_ptr<QEvent> event = std::move(m_held.front());
        m_held.pop_front();
        m_deliver(event.get());
    }
    m_handingOn = false;
}

} // namespace ui
