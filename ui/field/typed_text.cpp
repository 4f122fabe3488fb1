#include "ui/field/typed_text.h"

#include <QLocale>

namespace ui {

namespace {

QString decimalSeparator() {
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QStringLiteral(".") : point;
}

bool isEnter(char32_t c) {
    return c == U'\r' || c == U'\n';
}

// Characters that can take part in a number, plus the control characters that
// editing keys carry (Backspace, Ctrl+letter).
bool isAccepted(char32_t c, const QString& separator) {
    if (c < 32)
        return !isEnter(c);
    if ((c >= U'0' && c <= U'9') || c == U'+' || c == U'-')
        return true;
    const QString asText = QString::fromUcs4(&c, 1);
    return asText == separator;
}

// Delete and the C1 controls come with a character that types nothing; such
// keys are left to the edit box like any key without text.
bool typesNothing(char32_t c) {
    return c >= 32 && QChar::category(c) == QChar::Other_Control;
}

} // namespace

TypedText filterTyped(const QString& typed) {
    const QString separator = decimalSeparator();
    TypedText result;
    for (const char32_t c : typed.toUcs4()) {
        if (typesNothing(c))
            continue;
        if (isAccepted(c, separator))
            result.kept += QString::fromUcs4(&c, 1);
        else
            ++result.dropped;
    }
    return result;
}

bool holdsEnter(const QString& text) {
    for (const QChar c : text) {
        if (isEnter(c.unicode()))
            return true;
    }
    return false;
}

} // namespace ui
