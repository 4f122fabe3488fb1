#pragma once

#include "ui/field/selection_reader.h"

#include <QClipboard>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QMimeData;

namespace ui {

// A paste into a field, which may have to wait for the program that owns
// the clipboard (see SelectionReader) while the window carries on. What
// comes is put in as if pasted at that moment: over the field's selection
// as it is when the text arrives, so that keys typed meanwhile apply as
// typed and the text lands where the user sees the cursor. Text only ever
// enters the field with the focus: the field gives a waiting paste up when
// it loses the focus (drop()). One paste waits at most; another asked for
// meanwhile is refused with a beep, and so is one whose owner never
// answered or gave no text by its fault (see X11SelectionTransfer). Nothing
// to paste does nothing, without a beep.
class FieldPaste : public QObject {
    Q_OBJECT

public:
    using Insert = std::function<void(const QString& text)>;

    // `insert` puts a pasted text into the field.
    explicit FieldPaste(Insert insert, QObject* parent = nullptr);

    // Which selection an offer handed to the field stands for: Qt's offer of
    // the clipboard or of the primary selection, whose text may be another
    // program's. Nothing for any other offer, whose text is at hand.
    static std::optional<QClipboard::Mode> selectionOf(const QMimeData* offer);

    // Pastes `mode`'s text, at once or when it comes.
    void start(QClipboard::Mode mode);
    // Whether a paste of `mode` may bring text, without asking its owner.
    bool mayPaste(QClipboard::Mode mode) const { return m_reader.mayHaveText(mode); }
    bool waiting() const { return m_reader.reading(); }
    // Gives up the paste that waits, if any.
    void drop() { m_reader.cancel(); }

private:
    Insert m_insert;
    SelectionReader m_reader;
};

} // namespace ui
