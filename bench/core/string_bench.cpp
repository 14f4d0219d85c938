/*
 * Times replacing, removing and counting substrings in lyr::String on 1 MB texts, with a
 * hand-written loop for comparison. Each benchmark builds its source text once, outside the timed
 * loop. The calls that edit in place work on a copy assigned afresh in every iteration, because
 * the first call would leave nothing to find; that copy is part of their time. Counting leaves the
 * text alone and needs no copy.
 */
#include "core/lyrstring.h"

#include <benchmark/benchmark.h>

namespace {

// 1 MB of text with `pairs` CRLF line ends spread evenly.
lyr::String makeText(size_t pairs) {
    const size_t size = 1 << 20;
    lyr::String text(std::string(size, 'x'));
    // Rounded down: 20,000 pairs give a step of 52, the last pair starts at 1,039,948 and the tail
    // stays plain. pairs must be 1 to 524,288; more would make the step 1, where pairs overwrite
    // each other, or 0, which divides by zero.
    const size_t step = size / pairs;
    for (size_t i = 0; i + 1 < size && i / step < pairs; i += step) {
        text[i] = '\r';
        text[i + 1] = '\n';
    }
    return text;
}

void BM_ReplaceAllCrlf(benchmark::State& state) {
    const lyr::String text = makeText(static_cast<size_t>(state.range(0)));
    lyr::String s;
    for (auto _ : state) {
        s.assign(text);
        s.replaceAllOccurrences("\r\n", "\n");
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReplaceAllCrlf)->Arg(20000)->Unit(benchmark::kMillisecond);

// The yardstick for the line above: one hand-written pass that folds CRLF into a new std::string.
void BM_FoldCrlfByHand(benchmark::State& state) {
    const lyr::String text = makeText(static_cast<size_t>(state.range(0)));
    std::string out;
    for (auto _ : state) {
        out.resize(text.size());
        size_t w = 0;
        for (const char c : text) {
            // A '\r' is written out first and overwritten if '\n' follows, so "a\r\nb" ends as
            // "a\nb" with w at 3, while a lone '\r' or '\n' is kept. w never passes the read
            // position, so the input's size is room enough.
            if (c == '\n' && w > 0 && out[w - 1] == '\r')
                out[w - 1] = '\n';
            else
                out[w++] = c;
        }
        out.resize(w);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FoldCrlfByHand)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_RemoveAllCarriageReturns(benchmark::State& state) {
    const lyr::String text = makeText(static_cast<size_t>(state.range(0)));
    lyr::String s;
    for (auto _ : state) {
        s.assign(text);
        s.removeAllOccurrences("\r");
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RemoveAllCarriageReturns)->Arg(20000)->Unit(benchmark::kMillisecond);

// Every removal forms a new occurrence just before it: "((((...))))" without "()".
void BM_RemoveAllNested(benchmark::State& state) {
    // 524,288 of each bracket. A single pass that never looks back would find just the one pair in
    // the middle.
    const size_t half = 1 << 19;
    const lyr::String text(std::string(half, '(') + std::string(half, ')'));
    lyr::String s;
    for (auto _ : state) {
        s.assign(text);
        s.removeAllOccurrences("()");
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_RemoveAllNested)->Unit(benchmark::kMillisecond);

void BM_CountOccurrences(benchmark::State& state) {
    const lyr::String text = makeText(20000);
    for (auto _ : state) benchmark::DoNotOptimize(text.getOccurrences("\r\n"));
}
BENCHMARK(BM_CountOccurrences)->Unit(benchmark::kMillisecond);

}  // namespace
