#include "ui/field/field_box.h"

#include "ui/field/box_layout.h"
#include "ui/field/edit_commands.h"
#include "ui/field/field_key_table.h"
#include "ui/field/field_paste.h"
#include "ui/field/text_stretch.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <optional>

namespace ui {

namespace {

bool touchesText(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    case QEvent::MouseMove:
        return static_cast<const QMouseEvent*>(event)->buttons() != Qt::NoButton;
    default:
        return false;
    }
}

} // namespace

FieldText::Edit FieldBox::editOf(const QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        return fieldkeys::historySource(*static_cast<const QKeyEvent*>(event));
    case QEvent::InputMethod:
        return FieldText::Edit::Typing;
    default:
        return FieldText::Edit::Command;
    }
}

FieldBox::FieldBox(QWidget* field, int rightMargin)
    : QPlainTextEdit(field) {
    auto* shown = new QTextDocument(this);
    shown->setDocumentLayout(new BoxLayout(shown));
    setDocument(shown);
    setViewportMargins(0, 0, rightMargin, 0);
    setFocusProxy(field);
    setFrameShape(QFrame::NoFrame); // the field draws the frame, with its focus
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    document()->setDocumentMargin(DocumentMargin);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
}

void FieldBox::setCommands(TextStretch* stretch, EditCommands* commands, FieldPaste* paste) {
    m_stretch = stretch;
    m_commands = commands;
    m_paste = paste;
}

bool FieldBox::event(QEvent* event) {
    std::optional<TextStretch::EditScope> scope;
    if (m_stretch != nullptr)
        scope.emplace(*m_stretch, editOf(event));
    return QPlainTextEdit::event(event);
}

bool FieldBox::viewportEvent(QEvent* event) {
    // The mouse, the wheel and the box's drag timer reach the box here. A
    // click, the wheel or the menu lets a paste under way land first.
    if (m_paste != nullptr && touchesText(event))
        m_paste->settle();
    std::optional<TextStretch::EditScope> scope;
    if (m_stretch != nullptr)
        scope.emplace(*m_stretch, FieldText::Edit::Command);
    return QPlainTextEdit::viewportEvent(event);
}

void FieldBox::mousePressEvent(QMouseEvent* event) {
    if (m_commands->tripleClicked(event)) {
        event->accept();
        return;
    }
    const bool plain =
        event->button() == Qt::LeftButton && !event->modifiers().testFlag(Qt::ShiftModifier);
    // Past a letter whose marks the box holds only some of.
    if (event->button() == Qt::LeftButton && m_commands->pressedOnCutLetter(*this, event)) {
        event->accept();
        return;
    }
    // A press in the selection: Qt's box puts the cursor there once no drag
    // came, without bringing it into view.
    QScrollBar* across = horizontalScrollBar();
    const int x = across->value();
    const bool inSelection = plain && m_commands->pressed(*this, event->position().toPoint());
    if (inSelection)
        across->setValue(x);
    QPlainTextEdit::mousePressEvent(event);
    if (inSelection)
        across->setValue(x);
    if (plain && m_stretch->anchor() != m_stretch->position()) // the third press of a triple click
        m_commands->extendLineSelection();
    else if (event->button() == Qt::LeftButton)
        m_commands->afterPress(
            event->position().y() >
                blockBoundingGeometry(document()->lastBlock()).translated(contentOffset()).bottom(),
            event->modifiers().testFlag(Qt::ShiftModifier));
}

void FieldBox::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes where it is let go, as in Qt's box; past a
    // letter whose marks the box holds only some of, there on the whole line.
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection()) {
        if (const auto at = m_commands->onCutLetter(*this, event->position().toPoint())) {
            m_stretch->select(*at, *at);
            m_paste->start(QClipboard::Selection);
            event->accept();
            return;
        }
    }
    QPlainTextEdit::mouseReleaseEvent(event);
}

void FieldBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        m_commands->doubleClicked(event);
}

void FieldBox::contextMenuEvent(QContextMenuEvent* event) {
    emit menuRequested(event->globalPos());
}

bool FieldBox::canInsertFromMimeData(const QMimeData* source) const {
    // Asking another program's offer what it holds would wait for that
    // program; the menu asks FieldPaste instead, and drops are refused.
    return source != nullptr;
}

void FieldBox::insertFromMimeData(const QMimeData* source) {
    m_stretch->takeCursor();
    // Every paste comes here: the keys, the menu, the middle button. Qt 6.4's
    // own handling crashes on a clipboard that nobody owns, whose offer is
    // empty; and reading another program's offer here would wait for it.
    if (const auto mode = FieldPaste::selectionOf(source))
        m_paste->start(*mode);
    else
        m_commands->paste(source);
}

QMimeData* FieldBox::createMimeDataFromSelection() const {
    return m_commands->selection();
}

} // namespace ui
