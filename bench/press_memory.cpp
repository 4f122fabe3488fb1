// press_memory: whether presses of the draw button cost memory that is never
// given back. The real window is shown and its button clicked 10,000 times,
// each time with other valid values in the fields, letting the window paint
// after every press. The peak resident memory (VmHWM) after 100 presses,
// when everything a press needs has been allocated once, is compared with the
// peak after all 10,000: both are printed, and the program exits with 1 when
// the second exceeds the first by more than 5 %.
//
// Needs a display; without one it uses Qt's offscreen platform.

#include "bench/resident_memory.h"
#include "ui/draw_button.h"
#include "ui/main_window.h"
#include "ui/field/number_field.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr int WarmPresses = 100;
constexpr int AllPresses = 10000;
constexpr double AllowedGrowth = 0.05;

void press(ui::MainWindow& window, int index) {
    const auto& fields = window.fields();
    // Values that change from press to press and stay in 1..10000, so every
    // press goes through and draws.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i]->setValue(1 + (index * 37 + static_cast<int>(i) * 1999) % 10000);
    }
    window.drawButton()->click();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    ui::MainWindow window;
    window.show();
    QCoreApplication::processEvents();

    int presses = 0;
    while (presses < WarmPresses) {
        press(window, presses++);
    }
    const long afterWarm = bench::peakResidentKb();
    while (presses < AllPresses) {
        press(window, presses++);
    }
    const long afterAll = bench::peakResidentKb();
    if (afterWarm <= 0 || afterAll <= 0) {
        std::fputs("press_memory: cannot read VmHWM from /proc/self/status\n", stderr);
        return 2;
    }

    const double growth =
        static_cast<double>(afterAll - afterWarm) / static_cast<double>(afterWarm);
    std::printf("peak resident memory after %d presses: %ld kB\n", WarmPresses, afterWarm);
    std::printf("peak resident memory after %d presses: %ld kB (%+.2f %%)\n", AllPresses, afterAll,
                100.0 * growth);
    if (growth > AllowedGrowth) {
        std::printf("more than %.0f %% growth: presses keep memory\n", 100.0 * AllowedGrowth);
        return 1;
    }
    return 0;
}
