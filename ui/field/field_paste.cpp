#include "ui/field/field_paste.h"

#include "ui/field/beep.h"

#include <QGuiApplication>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ui {

namespace {

// A paste at least this long (in characters) gives its passing memory back.
constexpr qsizetype kLargePaste = qsizetype{1} << 20;

// A large paste passes through buffers several times the text's size (the
// bytes from the owner, their decoding, the field's copy). Once freed, glibc
// keeps them in its heap rather than returning them, since its threshold for
// blocks of their own rises with each large block freed and the field's text
// lies above them: a 10 MiB paste from another program left some 50 MB
// resident that nothing used. malloc_trim() hands the free pages back (a few
// milliseconds, once a paste).
void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

FieldPaste::FieldPaste(Insert insert, QObject* parent)
    : QObject(parent)
    , m_insert(std::move(insert)) {}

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
    const bool started =
        m_reader.read(mode, [this](SelectionReader::Outcome outcome, const QString& text) {
            if (outcome == SelectionReader::Outcome::Failed)
                beep();
            else if (outcome == SelectionReader::Outcome::Text && !text.isEmpty()) {
                m_insert(text);
                // Later, once the buffers the text came through are freed.
                if (text.size() >= kLargePaste)
                    QTimer::singleShot(0, this, &returnFreedMemory);
            }
        });
    if (!started)
        beep(); // one paste waits already
}

} // namespace ui
