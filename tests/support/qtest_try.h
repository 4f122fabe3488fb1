// QtTest's QTRY_* macros, kept clean under the project's -Wconversion.
//
// Qt 6.8 turns a QTRY macro's timeout into std::chrono::milliseconds and
// stores its count, a long, in an int inside the macro's expansion, which
// lands in the test's own code and so breaks -Werror (Debian 13; Qt 6.4 of
// Debian 12 takes an int throughout). For the Qt 6.8 series this header puts
// back Qt's own QTRY_IMPL with those two conversions written out; the timeouts
// are a few seconds, far inside an int. Include it after <QTest>.
#pragma once

#include <QTest>

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0) && QT_VERSION < QT_VERSION_CHECK(6, 9, 0)
#undef QTRY_IMPL
#define QTRY_IMPL(expr, timeoutAsGiven)                                                            \
    const auto qt_test_timeoutAsMs = [&] {                                                         \
        using namespace std::chrono_literals;                                                      \
        return std::chrono::milliseconds{timeoutAsGiven};                                          \
    }();                                                                                           \
    const int qt_test_step = qt_test_timeoutAsMs.count() < 350                                     \
                                 ? static_cast<int>(qt_test_timeoutAsMs.count() / 7 + 1)           \
                                 : 50;                                                             \
    const int qt_test_timeoutValue = static_cast<int>(qt_test_timeoutAsMs.count());                \
    { QTRY_LOOP_IMPL(expr, qt_test_timeoutValue, qt_test_step) }                                   \
    QTRY_TIMEOUT_DEBUG_IMPL(expr, qt_test_timeoutValue, qt_test_step)
#endif
