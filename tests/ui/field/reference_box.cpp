/*
 * Puts a plain edit box into the field's window and compares the two. Size, font and place are
 * copied once, so the field must be laid out before setUpLikeTheField() and not resized after it.
 * differenceFrom() then reports the first mismatch.
 */
#include "tests/ui/field/reference_box.h"

#include "ui/field/number_field.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

namespace fieldtest {

void setUpLikeTheField(QPlainTextEdit& reference, Form& form) {
    const ui::NumberField& field = *form.field;
    // The window becomes the parent and deletes children it still has, so a box that is a local
    // variable must be destroyed before the form.
    reference.setParent(&form.window);
    reference.setFocusPolicy(Qt::NoFocus); // a click on it leaves the focus in the field
    reference.setLineWrapMode(QPlainTextEdit::NoWrap);
    reference.setFont(field.font());
    reference.document()->setDocumentMargin(2);
    reference.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    reference.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The frame is added on both sides, so the viewport inside comes out at the text area's size:
    // with a frame of 1, 100 by 20 needs 102 by 22.
    reference.resize(field.textArea()->size() + QSize(2, 2) * reference.frameWidth());
    const QRect below = field.geometry();
    reference.move(below.left(), below.bottom() + 9);
    form.window.resize(form.window.width(), reference.geometry().bottom() + 9);
    reference.show();
    // Sent straight to the box, so it draws as focused while the application's focus widget stays
    // the same.
    QFocusEvent focused(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(&reference, &focused);
}

QString textOf(const QPlainTextEdit& edit) {
    QStringList lines;
    // Read block by block because toPlainText() would turn no-break spaces into plain ones and
    // hide a difference.
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
        lines += block.text();
    return lines.join(u'\n');
}

QString differenceFrom(const QPlainTextEdit& reference, const ui::NumberField& field) {
    const QTextCursor expected = reference.textCursor();
    if (field.text() != textOf(reference))
        return QStringLiteral("the text differs");
    if (field.cursorPosition() != expected.position())
        return QStringLiteral("cursor at %1, not %2")
            .arg(field.cursorPosition())
            .arg(expected.position());
    // Start and end are in order whichever way the selection was made; its direction is covered by
    // the cursor check above.
    if (field.selectionStart() != expected.selectionStart() ||
        field.selectionEnd() != expected.selectionEnd())
        return QStringLiteral("selection %1..%2, not %3..%4")
            .arg(field.selectionStart())
            .arg(field.selectionEnd())
            .arg(expected.selectionStart())
            .arg(expected.selectionEnd());
    return {};
}

} // namespace fieldtest
