/*
 * Serves a selected range as text/plain, building the string only when Qt asks for the data. The
 * kept text is copied out as it stands and then rewritten in place by asOffered(), which judges
 * each unit alone and never changes the length, so it works on a slice as well as on the whole.
 */
#include "ui/field/selection_offer.h"

#include "ui/field/field_text.h"

namespace ui {

namespace {

const QString kPlainText = QStringLiteral("text/plain");
qsizetype offers = 0;

} // namespace

SelectionOffer::SelectionOffer(const FieldText& text, qsizetype start, qsizetype stop)
    : m_kept(std::make_shared<KeptText>(text, start, stop)) {
    ++offers;
}

SelectionOffer::~SelectionOffer() {
    --offers;
}

qsizetype SelectionOffer::count() {
    return offers;
}

QStringList SelectionOffer::formats() const {
    return {kPlainText};
}

QVariant SelectionOffer::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType != kPlainText)
        return QMimeData::retrieveData(mimeType, type);
    QString text = m_kept->toString();
    asOffered(reinterpret_cast<char16_t*>(text.data()), text.size());
    return text;
}

void SelectionOffer::asOffered(char16_t* text, qsizetype length) {
    // As Qt's document gives its plain text (QTextDocument::toPlainText()).
    char16_t* c = text;
    for (char16_t* const end = c + length; c != end; ++c) {
        // One comparison passes everything below U+00A0: 'a' (0x61) skips the switch, while U+2029
        // reaches it and becomes a line feed.
        if (*c < QChar::Nbsp)
            continue; // most characters: none of those below
        switch (*c) {
        case 0xfdd0: // the start of a frame
        case 0xfdd1: // its end
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            *c = u'\n';
            break;
        case QChar::Nbsp:
            *c = u' ';
            break;
        default:
            break;
        }
    }
}

} // namespace ui
