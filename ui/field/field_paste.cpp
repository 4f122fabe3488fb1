#include "ui/field/field_paste.h"

#include "ui/field/beep.h"

#include <QGuiApplication>

namespace ui {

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
            else if (outcome == SelectionReader::Outcome::Text && !text.isEmpty())
                m_insert(text);
        });
    if (!started)
        beep(); // one paste waits already
}

} // namespace ui
