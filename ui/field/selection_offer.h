#pragma once

#include "ui/field/kept_text.h"

#include <QMimeData>

#include <memory>

namespace ui {

class FieldText;

// What the field offers the clipboard or the primary selection: the text
// selected when it was offered, made only when asked for, by another program
// through Qt's X clipboard or by a paste here. Until then it is a KeptText of
// the field's text, which costs nothing for a selection of any length and
// stays what was selected while the text is edited on; when the field goes
// away, the text's buffer stays with the offer (see KeptText).
//
// It offers the formats a QMimeData given the text with setText() offers
// (text/plain, from which Qt's X clipboard serves UTF8_STRING, STRING and
// TEXT), and the text Qt's own box would offer of the same selection: a
// line or paragraph separator a line break, a no-break space a space.
//
// Qt's clipboard owns an offer once given it, and deletes it when another
// takes its place: there is at most one for the clipboard and one for the
// primary selection.
class SelectionOffer : public QMimeData {
public:
    // Offers start..stop of `text`.
    SelectionOffer(const FieldText& text, qsizetype start, qsizetype stop);
    ~SelectionOffer() override;

    QStringList formats() const override;
    // How many offers there are.
    static qsizetype count();
    // What was selected, as kept: a paste of the offer here reads it a slice
    // at a time, through asOffered(), rather than make its text at once.
    std::shared_ptr<const KeptText> kept() const { return m_kept; }
    // Makes `length` units of kept text at `text` what the offer gives.
    static void asOffered(char16_t* text, qsizetype length);

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::shared_ptr<KeptText> m_kept; // shared with a paste of it under way
};

} // namespace ui
