#pragma once

#include "ui/field/field_text.h"

#include <QPlainTextEdit>

namespace ui {

class EditCommands;
class FieldPaste;
class TextStretch;

// The numeric field's edit box: the view of the stretch of the field's text
// that TextStretch gives it. It is private to NumberField, which is its
// focus proxy and hands it the keys it may have; what it does with the
// mouse, the clipboard and its menu goes through the field's own commands,
// which work on the whole text.
//
// Every event that reaches the box, itself or its viewport, is bracketed
// here (see TextStretch::EditScope), so whatever the box changes is made on
// the whole text too, by whichever way it came.
class FieldBox : public QPlainTextEdit {
    Q_OBJECT

public:
    // The text of an 11-pixel font is 13 pixels high and the box has about 18
    // inside its frame: the usual 4-pixel margin would cut the line.
    static constexpr int DocumentMargin = 2;

    // `rightMargin` is left free at the right for the field's buttons.
    FieldBox(QWidget* field, int rightMargin);

    void setCommands(TextStretch* stretch, EditCommands* commands, FieldPaste* paste);
    // How the field's undo keeps what `event` changes.
    static FieldText::Edit editOf(const QEvent* event);
    // Hands the box an event the field has passed on (a key, the focus),
    // without sending it back up to the field when the box ignores it.
    bool handle(QEvent* event) { return this->event(event); }

signals:
    // The box's menu was asked for, at `globalPos`.
    void menuRequested(const QPoint& globalPos);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    TextStretch* m_stretch = nullptr;
    EditCommands* m_commands = nullptr;
    FieldPaste* m_paste = nullptr;
};

} // namespace ui
