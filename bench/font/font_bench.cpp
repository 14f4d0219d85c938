/*
 * Times loading a face into lyr::freetype::FontImpl, laying out 1,000 characters and measuring
 * them. The cached size range is set through static functions and so is shared by all three
 * benchmarks; each sets its own range before it loads a font. The lower bound is included and the
 * upper one is not: 25 and 30 give five sizes, 27 and 28 give just size 27, which the last two
 * then select.
 */
#include "font/ftfixedsizefont.h"
#include "font/ftfontimpl.h"

#include <benchmark/benchmark.h>

namespace
{

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Loading the face and building the five sizes 25 to 29 (glyph rendering, packing, kerning).
void BM_LoadDejaVuFiveSizes(benchmark::State& state)
{
    lyr::freetype::FontImpl::setMinCacheFontSize(25);
    lyr::freetype::FontImpl::setMaxCacheFontSize(30);
    for (auto _ : state) {
        lyr::freetype::FontImpl font;
        benchmark::DoNotOptimize(font.load(kDejaVu));
    }
}
BENCHMARK(BM_LoadDejaVuFiveSizes)->Unit(benchmark::kMillisecond);

lyr::String thousandCharacters()
{
    lyr::String text;
    const char* words[] = {"Lorem ", "ipsum ", "\xCF\xF0\xE8\xE2\xE5\xF2 ", "dolor ", "\x97 ", "sit amet, "};
    // Adds whole words, with a newline after every ninth, until 1,000 is reached or passed; the
    // resize below then cuts the text to exactly 1,000.
    for (int i = 0; text.size() < 1000; ++i) {
        text += words[i % 6];
        if (i % 9 == 8)
            text += "\n";
    }
    text.resize(1000);
    return text;
}

// Laying out 1,000 characters at a cached size into vertex and texture-coordinate arrays.
void BM_Layout1000Characters(benchmark::State& state)
{
    lyr::freetype::FontImpl::setMinCacheFontSize(27);
    lyr::freetype::FontImpl::setMaxCacheFontSize(28);
    lyr::freetype::FontImpl font;
    font.load(kDejaVu);
    font.setSize(27);
    const lyr::String text = thousandCharacters();
    for (auto _ : state) {
        // New vectors in each iteration, so the time includes growing them from empty.
        lyr::Vector<double> positions, coordinates;
        font.layout(text, lyr::Point2D(0, 0), 0, 1.0f, positions, coordinates);
        benchmark::DoNotOptimize(positions.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Layout1000Characters);

// Measuring the same text.
void BM_Measure1000Characters(benchmark::State& state)
{
    lyr::freetype::FontImpl::setMinCacheFontSize(27);
    lyr::freetype::FontImpl::setMaxCacheFontSize(28);
    lyr::freetype::FontImpl font;
    font.load(kDejaVu);
    font.setSize(27);
    const lyr::String text = thousandCharacters();
    for (auto _ : state)
        benchmark::DoNotOptimize(font.size(text, 1.0f, 0));
}
BENCHMARK(BM_Measure1000Characters);

} // namespace
