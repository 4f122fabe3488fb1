#include "ui/field/beep.h"

#include <QApplication>

#include <utility>

namespace ui {

namespace {

// A function-local static, so beeps work even from other static initialisers.
std::function<void()>& beepHandler() {
    static std::function<void()> handler;
    return handler;
}

} // namespace

void beep() {
    const auto& handler = beepHandler();
    if (handler)
        handler();
    else
        QApplication::beep();
}

void setBeepHandler(std::function<void()> handler) {
    beepHandler() = std::move(handler);
}

} // namespace ui
