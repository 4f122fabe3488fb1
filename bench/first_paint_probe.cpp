/*
 * An application-wide event filter catches one window's first Paint event and takes the time
 * before the widget handles it. A zero-delay timer then reads the peak memory, prints both and
 * quits, so printing stays out of the measured time.
 */
#include "bench/first_paint_probe.h"

#include "bench/resident_memory.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <cstdio>
#include <ctime>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define FIVECHARTS_CALLGRIND_DUMP(name) CALLGRIND_DUMP_STATS_AT(name)
#else
#define FIVECHARTS_CALLGRIND_DUMP(name)
#endif

namespace bench {

namespace {

std::int64_t realtimeNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Widened before multiplying, so the product is 64-bit: 2 s and 5 ns give 2000000005.
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// An application-wide filter: the window's own widget may get no Paint
// event at all when its children cover it.
class FirstPaintProbe final : public QObject {
public:
    explicit FirstPaintProbe(QWidget* window)
        : QObject(qApp)
        , m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_seen || event->type() != QEvent::Paint || !watched->isWidgetType()) {
            return false;
        }
        const auto* widget = static_cast<QWidget*>(watched);
        // The QPointer turns null once the window is destroyed; window() lets a child's paint
        // count for its top-level window.
        if (m_window == nullptr || widget->window() != m_window) {
            return false;
        }
        // Later paints now stop at the first test, so one report is queued.
        m_seen = true;
        const std::int64_t at = realtimeNanoseconds();
        FIVECHARTS_CALLGRIND_DUMP("first paint");
        // After the paint and its flush, which run on from here.
        QTimer::singleShot(0, qApp, [at] {
            std::printf("first_paint_ns=%lld vmhwm_kb=%ld\n", static_cast<long long>(at),
                        peakResidentKb());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
        // False passes the event on, so the widget still paints.
        return false;
    }

private:
    QPointer<QWidget> m_window;
    bool m_seen = false;
};

} // namespace

void reportFirstPaintAndQuit(QWidget* window) {
    // Needs an existing QApplication, which owns the filter as its parent.
    qApp->installEventFilter(new FirstPaintProbe(window));
}

} // namespace bench
