#pragma once

#include <QChar>
#include <QFont>
#include <QtGlobal>

#include <cmath>

// The rules of Qt's own text classes that the numeric field follows to do
// what Qt's edit box does, and that Qt does not publish: each was read from
// Qt's private code (QTextEngine, QPlainTextDocumentLayout, QTextDocument's
// undo, QWidgetTextControl) of the Qt named below. Where a rule can be
// measured from the running Qt it is, once and lazily (when a long text first
// needs it), and the value read is only the fallback; the others are kept as
// read. tests/ui/field/test_qt_rules.cpp has a row per rule that checks it
// against the Qt the program runs on, so that a Qt that changes one fails by
// the rule's name.
namespace ui::qtrules {

// The Qt the rules were read from (Debian 12).
inline constexpr char kReadFrom[] = "6.4.2";

// The item length. QTextEngine cuts a run of one script into items of at most
// this many UTF-16 units (MaxItemLength) and shapes each item by itself: no
// pair is kerned, and no ligature formed, across the cut. Measured (about
// 2 ms, once): where Qt's layout of a long run of a kerned pair of the font
// first leaves a pair unkerned; kItemLengthRead when the font kerns no pair
// tried (then the cuts change no width) or the cut lies beyond what is laid
// out. A run shorter than kItemLengthAtLeast is never cut (checked), so it
// needs no measurement: a field's short text costs none.
inline constexpr qsizetype kItemLengthRead = 4096;
inline constexpr qsizetype kItemLengthAtLeast = 1024;
qsizetype itemLength(const QFont& font);
// Whether `offset` units into its item a run has reached the item length,
// and where the item starts that holds the unit `offset` units into a run
// whose first item starts at 0.
inline bool reachesItemLength(qsizetype offset, const QFont& font) {
    return offset >= kItemLengthAtLeast && offset >= itemLength(font);
}
inline qsizetype itemStartAt(qsizetype offset, const QFont& font) {
    if (offset < kItemLengthAtLeast)
        return 0;
    const qsizetype length = itemLength(font);
    return offset / length * length;
}

// The itemizer (QTextEngine::itemize): a tab, an object (U+FFFC), a line or
// a paragraph separator is an item of its own, whatever the script; a run of
// one script is cut where another script's letter comes. runScriptOf() is
// the script a character starts or continues a run of, as the itemizer
// reads it: -1 for one that only continues the run (Common and Inherited
// characters, and combining marks of any script).
inline bool breaksItems(char32_t c) {
    return c == u'\t' || c == 0xfffc || c == 0x2028 || c == 0x2029;
}
inline int runScriptOf(char32_t c) {
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
        category == QChar::Mark_Enclosing)
        return -1;
    const QChar::Script script = QChar::script(c);
    return script <= QChar::Script_Common ? -1 : int(script);
}

// A character to put between a letter and a piece of a line of `length`
// units, so that the piece is laid out as an item of its own, counted for
// the item length from its start, with the letter's script. Qt 6.4 starts
// the count afresh after a tab and after an object (U+FFFC); Qt 6.8 only
// after a tab. Measured, for a piece long enough for it to matter: the first
// of a tab and U+FFFC after which the count starts afresh.
inline constexpr char16_t kItemSeparatorRead = u'\t';
QChar itemSeparator(const QFont& font, qsizetype length);

// What a text of one line leaves beside its line in the width of Qt's box's
// document (QPlainTextDocumentLayout): the margins either side while the line
// grows, but once it has shrunk the line is measured again with this many
// pixels to spare, whatever the margins are. Measured: a document of one
// line, shortened by a character.
inline constexpr qreal kShrunkLineSlackRead = 8;
qreal shrunkLineSlack();

// Page Down in Qt's box (QPlainTextEditPrivate::pageUpDown) with a view a
// line high: the next line goes to the view's top, and the cursor to the
// first line whose top lies at or below where the cursor's top stood in the
// view at the start of the run of page keys: `top` pixels below the view's
// top, the lines `lineHeight` high. So from the first line, drawn below the
// top margin, and after a Page Down from there, it goes two lines on; from a
// line at the top of the view, one. Page Up goes one line back.
inline qsizetype pageDownLines(qreal top, qreal lineHeight) {
    if (!(lineHeight > 0) || !(top > 0))
        return 1;
    return 1 + qsizetype(std::ceil(top / lineHeight));
}

// Where Ctrl+Left and Ctrl+Right stop besides spaces
// (QTextEngine::atWordSeparator): these ASCII punctuation characters.
bool isWordSeparator(QChar c);

// The names Qt gives the actions of an edit box's standard context menu
// (QWidgetTextControl::createStandardContextMenu), by which the field takes
// them over.
inline constexpr char kUndoAction[] = "edit-undo";
inline constexpr char kRedoAction[] = "edit-redo";
inline constexpr char kCutAction[] = "edit-cut";
inline constexpr char kCopyAction[] = "edit-copy";
inline constexpr char kPasteAction[] = "edit-paste";
inline constexpr char kDeleteAction[] = "edit-delete";
inline constexpr char kSelectAllAction[] = "select-all";

// The paste: Qt's box hands insertFromMimeData() the clipboard's own offer
// (QClipboard::mimeData() of the clipboard, or of the primary selection for
// the middle button), which is null when nobody owns it, and Qt 6.4's own
// insertFromMimeData() reads it unchecked (it crashes). The field knows a
// paste by that offer (FieldPaste::selectionOf) and never hands Qt one.

// Undo (QTextUndoCommand::tryMerge, QTextDocumentPrivate): two single
// insertions merge when the second starts where the first ended, in the text
// and in the document's store of inserted text; two single removals when one
// follows on from the other, the same way (Delete) or backwards (Backspace);
// a line break is a block of its own and never merges; typing right after a
// block of edits (a paste) joins it; a paste at the very start of the text
// changes the first line's format, and its undo leaves the cursor past that
// line's end. Kept in EditLog and TextOrigins (test_field_text holds them to
// Qt's document case by case).

// Qt's X11 clipboard drops a trailing NUL and a leading U+FEFF from a text
// another program offers; SelectionText, which reads such offers itself,
// does the same (checked with another program's offers, as only they pass
// through it, by tests/app/test_stuck_clipboard_owner.py, not here).

// contentsChange(position, removed, added): an edit of the box tells exactly
// what it changed, but a new text (setPlainText) tells of the whole new text
// and of the document's closing separator after it, one more than it holds.
// StretchMirror::mirror takes no new text of its own for an edit, and reads
// what changed from the lengths before and after, where they disagree.

} // namespace ui::qtrules
