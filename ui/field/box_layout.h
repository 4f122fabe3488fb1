#pragma once

#include <QPlainTextDocumentLayout>

#include <optional>

namespace ui {

// The layout of the field's edit box's document: Qt's plain one, but for the
// width it gives the document. While the box holds only pieces of a text of
// several lines, the horizontal scroll bar must range over the whole text's
// widest line, as in Qt's box holding all of it, or the view would stop at
// the end of a short line where Qt's box scrolls on; so the field sets the
// width.
class BoxLayout : public QPlainTextDocumentLayout {
    Q_OBJECT

public:
    explicit BoxLayout(QTextDocument* document);

    // The document's width; none for the width of what the box holds. The
    // box sets its scroll bars' ranges again at once, also when it is the
    // same: the box may not have done so yet for a new text.
    void setDocumentWidth(std::optional<qreal> width);
    QSizeF documentSize() const override;

signals:
    // The document changed and this layout has laid the change out (the
    // document tells its contentsChange before its layout hears of it).
    void laidOut();

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    std::optional<qreal> m_width;
};

} // namespace ui
