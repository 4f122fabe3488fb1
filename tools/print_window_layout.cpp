// print_window_layout FILE: writes the window's designed layout
// (ui/window_layout.h) as JSON, so that the Python tests and
// scripts/screenshot.sh take the window's place and size and the controls'
// places from where the window takes them:
// {"window": [x, y, width, height], "button": [...], "fields": [[...], ...]}.

#include "ui/window_layout.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

QJsonArray rectangle(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: print_window_layout FILE\n");
        return 2;
    }
    const ui::WindowLayout layout;
    QJsonArray fields;
    for (const QRect& field : layout.fields)
        fields.append(rectangle(field));
    const QJsonObject json{{"window", rectangle(layout.window)},
                           {"button", rectangle(layout.button)},
                           {"fields", fields}};
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(json).toJson()) < 0) {
        std::fprintf(stderr, "print_window_layout: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
