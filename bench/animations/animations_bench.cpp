// Frames of the animations process over 2,000 running instances (half movement, half colour):
// time per instance per frame, and heap allocations per steady-state frame (the goal is none).

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/setstate.h"
#include "os/clock.h"
#include "testobjects.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{

std::atomic<long> g_allocations{0};

/// A node with its own area and colour setters, as sprites have.
class SpriteLike : public animtest::Node
{
public:
    const lyr::Rect2D& getArea() const { return area; }
    void setArea(const lyr::Rect2D& value) { area = value; }
    void setColor(const lyr::AColor& value) { color = value; }
};

class Slide : public animtest::Move
{
public:
    using animtest::Move::Move;
    lyr::animations::setstate::AbstractSetStateCommand* stateCommand(lyr::db::Object* object) override
    {
        return new Through(static_cast<SpriteLike*>(object));
    }

private:
    struct Through : lyr::animations::setstate::TypedCommand<lyr::Point2D>
    {
        explicit Through(SpriteLike* sprite) : sprite(sprite) {}
        AbstractSetStateCommand* clone() const override { return new Through(sprite); }
        void call(const lyr::Point2D& p) override
        {
            sprite->setArea(lyr::animations::setstate::centeredAt(sprite->getArea(), p));
        }
        SpriteLike* sprite;
    };
};

class Fade : public animtest::Tint
{
public:
    using animtest::Tint::Tint;
    lyr::animations::setstate::AbstractSetStateCommand* stateCommand(lyr::db::Object* object) override
    {
        return lyr::animations::setstate::makeMethodCall<lyr::AColor>(static_cast<SpriteLike*>(object),
                                                                    &SpriteLike::setColor);
    }
};

void BM_FramesOf2000Instances(benchmark::State& state)
{
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped(&clock);
    const int count = 2000;
    auto slide = lyr::makeRef<Slide>(lyr::Point2D(0, 0), lyr::Point2D(100, 50), 1000);
    auto fade = lyr::makeRef<Fade>(1000);
    slide->setLooped(true);
    fade->setLooped(true);
    const long atStart = g_allocations.load();
    lyr::animations::Animations animations;
    lyr::Vector<lyr::Ref<SpriteLike>> sprites;
    for (int i = 0; i < count; ++i) {
        auto sprite = lyr::makeRef<SpriteLike>();
        auto instance = lyr::makeRef<lyr::animations::Instance>();
        instance->setAnimation(i % 2 == 0 ? static_cast<lyr::animations::Animation*>(slide.get()) : fade.get());
        instance->setObject(sprite.get());
        animations.add(instance.get());
        sprites.push_back(sprite);
    }
    clock.advance(1);
    animations.process();  // starts them all
    // Shows that allocations are counted at all: setting up allocates plenty.
    state.counters["setup_allocations"] = static_cast<double>(g_allocations.load() - atStart);
    slide->times.clear();
    slide->times.shrink_to_fit();
    // The test animation records its times; keep the record out of the measure.
    slide->times.reserve(static_cast<size_t>(count) * 4096);
    long frames = 0;
    long allocations = 0;
    for (auto _ : state) {
        if (slide->times.size() + count > slide->times.capacity()) {
            state.PauseTiming();
            slide->times.clear();
            state.ResumeTiming();
        }
        clock.advance(16);
        const long before = g_allocations.load();
        animations.process();
        allocations += g_allocations.load() - before;
        ++frames;
    }
    state.counters["ns_per_instance"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    state.counters["allocations_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0.0;
}
BENCHMARK(BM_FramesOf2000Instances)->Unit(benchmark::kMicrosecond);

} // namespace

void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
