/*
 * Times CollisionTest over the ordered pairs of four shape kinds. The kind numbers passed as
 * benchmark arguments choose what makeShape builds, and its offset shifts the shape along x, so
 * one fixed shape is tested in turn against two placements of the other.
 */
#include "p2d/collisiontest.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

using lyr::Point2D;
using namespace lyr::p2d;

std::unique_ptr<CollisionShape> makeShape(int kind, double offset)
{
    switch (kind) {
    case 0: return std::make_unique<Rectangle>(lyr::Rect2D(offset, 0, offset + 2, 2));
    case 1: return std::make_unique<Circle>(Point2D(offset + 1, 1), 1);
    case 2: return std::make_unique<Line>(Point2D(offset, 0), Point2D(offset + 2, 2));
    default: return std::make_unique<Bound>(BT_LEFT, offset);
    }
}

// Pair tests per second for shape kinds (a, b); the second shape alternates between overlapping and apart.
void BM_PairTest(benchmark::State& state)
{
    const int a = static_cast<int>(state.range(0));
    const int b = static_cast<int>(state.range(1));
    auto first = makeShape(a, 0);
    auto near = makeShape(b, 1);
    auto far = makeShape(b, 5);
    CollisionTest test;
    // One call before the loop keeps any first-call work out of the timing.
    test.invoke(first.get(), near.get());
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(test.invoke(first.get(), flip ? near.get() : far.get()));
        flip = !flip;
    }
    state.SetItemsProcessed(state.iterations());
    // The order must match the cases of makeShape, since the same kind number indexes both.
    static const char* const names[] = {"Rectangle", "Circle", "Line", "Bound"};
    state.SetLabel(std::string(names[a]) + "-" + names[b]);
}

void pairs(benchmark::internal::Benchmark* b)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            b->Args({i, j});
        }
    }
}

BENCHMARK(BM_PairTest)->Apply(pairs);

} // namespace
