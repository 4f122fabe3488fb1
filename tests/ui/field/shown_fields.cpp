/*
 * Lays out number fields at fixed places in a small window, then runs the event loop until the
 * window is active or a field has the focus; a wait that times out returns false.
 */
#include "tests/ui/field/shown_fields.h"

#include <QtTest>

namespace fieldtest {

FieldPair::FieldPair() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    window.setFont(font);
    first->setGeometry(8, 8, 81, 22);
    second->setGeometry(8, 40, 81, 22);
    window.resize(120, 80);
}

bool FieldPair::activate() {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

bool FieldPair::focus(ui::NumberField* field) {
    field->setFocus();
    return QTest::qWaitFor([field] { return field->hasFocus(); });
}

Form::Form() {
    field->setGeometry(8, 8, 81, 22);
    window.resize(120, 40);
}

bool Form::activate() {
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    // Asked for after activation, as hasFocus() stays false in an inactive window.
    field->setFocus();
    return QTest::qWaitFor([this] { return field->hasFocus(); });
}

} // namespace fieldtest
