#pragma once

// Fields in a real shown window, as the field's tests need them.

#include "ui/field/number_field.h"

#include <QWidget>

namespace fieldtest {

// Two fields placed the way the window places them, in the window's font.
struct FieldPair {
    QWidget window;
    ui::NumberField* first = new ui::NumberField(&window);
    ui::NumberField* second = new ui::NumberField(&window);

    FieldPair();
    // No window manager runs under xvfb-run: the window must ask for the focus.
    [[nodiscard]] bool activate();
    [[nodiscard]] bool focus(ui::NumberField* field);
};

// One field at the window's size, shown and focused by activate().
struct Form {
    QWidget window;
    ui::NumberField* field = new ui::NumberField(&window);

    Form();
    [[nodiscard]] bool activate();
};

} // namespace fieldtest
