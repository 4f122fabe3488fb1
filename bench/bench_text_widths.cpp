// TextWidths over long lines: the width of a whole line of 1 Mi and 50 Mi
// characters, of digits and spaces, of kerned Latin and Cyrillic words, and
// of text mixed with marks, zero-width spaces and emoji (whose items go to
// Qt's layout); a place found half-way; a short piece far along a long line;
// against Qt's own layout of the line, on a shorter one. Runs
// on the offscreen platform (no display needed).

#include "ui/field/text_buffer.h"
#include "ui/field/text_widths.h"
#include "ui/fonts.h"
#include "ui/window_layout.h"

#include <QGuiApplication>
#include <QTextLayout>

#include <benchmark/benchmark.h>

namespace {

QFont fieldFont() {
    // The font the window gives its fields.
    const ui::WindowLayout layout;
    return ui::layoutFont(layout.fontFamily, layout.fontHeight);
}

QString repeated(QStringView piece, qsizetype length) {
    QString text;
    text.reserve(length + piece.size());
    while (text.size() < length)
        text += piece;
    text.truncate(length);
    return text;
}

constexpr qsizetype kMi = 1 << 20;

const QString& piece(int kind) {
    static const QString pieces[] = {
        QStringLiteral("123 45-6 "),
        QStringLiteral("AVATAR Привет, мир. Tw-yo 12.5 "),
        QStringLiteral("12 e\u0301 AV\u200b7 👍🏽 fi Ж "),
    };
    return pieces[kind];
}

void width(benchmark::State& state) {
    const qsizetype length = state.range(1) * kMi;
    const ui::TextBuffer text(repeated(piece(int(state.range(0))), length));
    const ui::TextWidths widths(fieldFont());
    benchmark::DoNotOptimize(widths.width(text, 0, length)); // fills the tables
    for (auto _ : state)
        benchmark::DoNotOptimize(widths.width(text, 0, length));
    state.counters["per_char"] =
        benchmark::Counter(double(length), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}
// kind (0 digits and spaces, 1 kerned words, 2 mixed) by Mi characters.
BENCHMARK(width)
    ->ArgNames({"kind", "Mi"})
    ->Args({0, 1})
    ->Args({0, 50})
    ->Args({1, 1})
    ->Args({1, 50})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond);

// A place found far along a line, as for the piece shown after scrolling.
void positionAt(benchmark::State& state) {
    const qsizetype length = state.range(1) * kMi;
    const ui::TextBuffer text(repeated(piece(int(state.range(0))), length));
    const ui::TextWidths widths(fieldFont());
    const qreal x = widths.width(text, 0, length) / 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(widths.positionAt(text, 0, length, x));
    state.counters["per_char"] =
        benchmark::Counter(double(length / 2), benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
}
BENCHMARK(positionAt)
    ->ArgNames({"kind", "Mi"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// A short piece far along a long line, as a piece shown: what a call costs
// besides its characters (finding the line's ends, looking over the line
// for right-to-left text).
void shortPiece(benchmark::State& state) {
    const qsizetype length = state.range(1) * kMi;
    const ui::TextBuffer text(repeated(piece(int(state.range(0))), length));
    const ui::TextWidths widths(fieldFont());
    const qsizetype from = length - 1000;
    benchmark::DoNotOptimize(widths.width(text, from, from + 100));
    for (auto _ : state)
        benchmark::DoNotOptimize(widths.width(text, from, from + 100));
}
BENCHMARK(shortPiece)
    ->ArgNames({"kind", "Mi"})
    ->Args({0, 1})
    ->Args({0, 50})
    ->Args({1, 50})
    ->Unit(benchmark::kMicrosecond);

// Qt's own layout of a line of 64 Ki characters, for comparison.
void qtLayout(benchmark::State& state) {
    const qsizetype length = 64 * 1024;
    const QString text = repeated(piece(int(state.range(0))), length);
    for (auto _ : state) {
        QTextLayout layout(text, fieldFont());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        benchmark::DoNotOptimize(line.cursorToX(int(length)));
    }
    state.counters["per_char"] =
        benchmark::Counter(double(length), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}
BENCHMARK(qtLayout)->ArgNames({"kind"})->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
