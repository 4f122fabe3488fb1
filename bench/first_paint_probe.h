#pragma once

class QWidget;

namespace bench {

// Watches `window` for its first paint, for bench/startup.sh: notes the
// realtime clock when the first Paint event reaches the window or a widget
// in it, and once that paint is over prints
//   first_paint_ns=<CLOCK_REALTIME then> vmhwm_kb=<peak resident memory>
// on stdout and quits the application. Install it before show(); it costs
// both sides of the comparison the same. Run under callgrind (built where
// valgrind's headers are), it dumps the counts so far at that paint, into
// <output file>.1, so that the instructions to the first paint can be told
// from those of quitting.
void reportFirstPaintAndQuit(QWidget* window);

} // namespace bench
