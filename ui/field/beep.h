#pragma once

#include <functional>

// The warning sound the window makes when it refuses input. Everything that
// beeps goes through ui::beep(), so a test can swap the sound for a counter.
namespace ui {

// Sounds QApplication::beep(), or calls the handler set below instead.
void beep();

// Makes beep() call `handler` instead of sounding; an empty function brings
// the real sound back.
void setBeepHandler(std::function<void()> handler);

} // namespace ui
