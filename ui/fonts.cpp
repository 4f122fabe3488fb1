#include "ui/fonts.h"

#include <cstdlib>

namespace ui {

QString pinnedFamily(const QString& requested) {
    if (requested == QLatin1String("MS Sans Serif")) {
        return QStringLiteral("DejaVu Sans");
    }
    if (requested == QLatin1String("Times New Roman")) {
        return QStringLiteral("Liberation Serif");
    }
    return requested;
}

QFont layoutFont(const QString& requested, int height) {
    QFont font;
    // The requested name stays second, for a machine without the pinned face.
    font.setFamilies(QStringList{pinnedFamily(requested), requested});
    font.setPixelSize(height == 0 ? 1 : std::abs(height));
    return font;
}

} // namespace ui
