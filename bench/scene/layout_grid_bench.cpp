// Layout grids: a full update of a 20 x 20 grid with three children per cell, and laying out one
// cell again and again. Both report heap allocations per run after the first (a cell's layout
// reuses its scratch lists, the grid its track tables).

#include "layouts/grid.h"

#include "layouttestnodes.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace
{

std::atomic<long long> g_allocations{0};

} // namespace

// The replacement pair allocates with malloc and frees with free; g++ cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{

using layoutstest::BoxNode;
using lyr::layouts::Grid;

constexpr unsigned int Side = 20;
constexpr unsigned int ChildrenPerCell = 3;

void gridUpdate(benchmark::State& state)
{
    std::vector<std::unique_ptr<BoxNode>> nodes;
    Grid grid;
    grid.setRows(Side);
    grid.setColumns(Side);
    for (unsigned int r = 0; r < Side; ++r) {
        for (unsigned int c = 0; c < Side; ++c) {
            for (unsigned int k = 0; k < ChildrenPerCell; ++k) {
                nodes.push_back(std::make_unique<BoxNode>(0, 0, 10 + k, 5 + k));
                grid.cell(r, c)->addChild(nodes.back().get(), false);
            }
        }
    }
    grid.update();
    const long long before = g_allocations.load();
    for (auto _ : state) {
        grid.update();
        benchmark::ClobberMemory();
    }
    state.counters["allocations_per_update"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["cells"] = Side * Side;
    state.counters["children"] = static_cast<double>(nodes.size());
}
BENCHMARK(gridUpdate);

void cellLayout(benchmark::State& state)
{
    BoxNode a(0, 0, 10, 5), b(0, 0, 20, 6), c(0, 0, 30, 7);
    lyr::layouts::Cell cell;
    cell.AssignedArea = lyr::Rect2D(0, 0, 200, 100);
    cell.addChild(&a, false);
    cell.addChild(&b, false);
    cell.addChild(&c, false);
    const long long before = g_allocations.load();
    for (auto _ : state) {
        cell.update();
        benchmark::ClobberMemory();
    }
    state.counters["allocations_per_layout"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(cellLayout);

} // namespace
