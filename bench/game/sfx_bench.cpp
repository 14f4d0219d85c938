// The background effects drawn by a scene, frame after frame, against scenes of plain sprites that draw the same
// quads with the same texture, areas and coordinates:
// - spanningSprite: one spanning sprite over 800 x 600 with 32 x 32 tiles (475 tiles) against 475 sprites; the goal
//   is a ratio of at most 1.2.
// - panningSprite: one panning sprite over 800 x 600 against its four quadrants as plain sprites; the goal is a
//   ratio of at most 1.5.
// Reports per frame, as medians of the iterations: engine_ms (the effect's scene: render and glFinish),
// baseline_ms (the plain scene), ratio (engine / baseline) and allocs (heap allocations of the effect's frame,
// mean; the goal is none after the first frame).

#include "bench/support/frametiming.h"
#include "sfx/panningsprite.h"
#include "sfx/spanningsprite.h"

#include "gl/glheaders.h"
#include "imageformats/decoders.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"
#include "tests/support/countingallocator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

using benchsupport::median;

constexpr int kTile = 32;

enum class Effect
{
    Spanning,
    Panning,
};

// A 32 x 32 picture loaded from a BMP file as a resource list would, under "bench_tiles", with the options
// "bench_tile" over all of it.
lyr::Texture* addPicture(lyr::Renderer* renderer)
{
    std::vector<unsigned char> pixels(kTile * kTile * 3);
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            unsigned char* p = &pixels[(y * kTile + x) * 3];
            p[0] = static_cast<unsigned char>(x * 8);
            p[1] = static_cast<unsigned char>(y * 8);
            p[2] = static_cast<unsigned char>(128);
        }
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zelt_sfx_bench_" + std::to_string(::getpid()) + ".bmp")).string();
    auto* texture = new lyr::Texture();
    if (!lyr::imageformats::dumpToBMP(path, kTile, kTile, 3, pixels.data()) ||
        !texture->load(lyr::String(path), renderer)) {
        std::abort();
    }
    texture->m_build_mipmaps = false;
    std::filesystem::remove(path);
    lyr::resource::Folder* root = renderer->tree("")->root();
    root->addResource("bench_tiles", texture, true);
    auto* options = new lyr::Sprite2D::Options();
    options->Texture = "bench_tiles";
    options->TextureRectangle = lyr::Rect2D(0, 0, kTile, kTile);
    root->addResource("bench_tile", options, true);
    return texture;
}

class Stopwatch
{
public:
    Stopwatch() : m_wall(std::chrono::steady_clock::now()) {}
    double wall() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_wall).count();
    }

private:
    std::chrono::steady_clock::time_point m_wall;
};

void effect(benchmark::State& state, Effect what)
{
    lyr::Renderer* renderer = lyr::Renderer::ref();
    renderer->init(lyr::Settings());
    if (!renderer->initRendererBeforeLoop()) {
        state.SkipWithError("no window or context (is a display running?)");
        return;
    }
    lyr::Texture* texture = addPicture(renderer);
    const lyr::Rect2D screen(0, 0, 800, 600);

    lyr::Ref<lyr::Scene> effectScene(new lyr::Scene());
    lyr::Ref<lyr::Scene> plainScene(new lyr::Scene());
    renderer->add(effectScene.get());
    renderer->add(plainScene.get());
    size_t quads = 0;
    if (what == Effect::Spanning) {
        auto* spanning = new sfx::SpanningSprite();
        spanning->init(renderer, "bench_tile", screen);
        spanning->setScene(effectScene.get());
        effectScene->addNode(spanning);
        spanning->forEachTile([&](const lyr::Rect2D& area, const lyr::Rect2D& coordinates) {
            plainScene->addNode(new lyr::Sprite2D(texture, coordinates, area, true));
            ++quads;
        });
    } else {
        auto* panning = new sfx::PanningSprite();
        // A period no frame of the run reaches the end of: the quadrants barely move.
        panning->init(renderer, "bench_tile", screen, lyr::Point2D(1, 0.5), 1e9);
        panning->setScene(effectScene.get());
        effectScene->addNode(panning);
        effectScene->render();
        for (lyr::Sprite2D* quadrant : panning->quadrants()) {
            plainScene->addNode(new lyr::Sprite2D(texture, quadrant->textureCoordinates(), quadrant->area(), true));
            ++quads;
        }
    }
    // Warm-up: quads taken and filled, programs compiled, the texture uploaded.
    for (int i = 0; i < 3; ++i) {
        effectScene->render();
        plainScene->render();
    }
    glFinish();
    std::vector<double> engine, plain;
    long allocations = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        const long allocated = lyrtest::allocationCount();
        const Stopwatch e;
        effectScene->render();
        glFinish();
        // Counted before the timing lists grow.
        allocations += lyrtest::allocationCount() - allocated;
        engine.push_back(e.wall());
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        const Stopwatch b;
        plainScene->render();
        glFinish();
        plain.push_back(b.wall());
        state.SetIterationTime(engine.back() / 1000.0);
    }
    const double engineMs = median(engine), plainMs = median(plain);
    state.counters["engine_ms"] = engineMs;
    state.counters["baseline_ms"] = plainMs;
    state.counters["ratio"] = plainMs > 0 ? engineMs / plainMs : 0.0;
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["quads"] = static_cast<double>(quads);
    state.SetLabel(renderer->drawsWithShaders() ? "shader path" : "fixed-function path");
    effectScene->clear();
    plainScene->clear();
    renderer->clear();
    renderer->runOnce();
    effectScene = nullptr;
    plainScene = nullptr;
    renderer->tree("")->root()->removeResource("bench_tile", true);
    renderer->tree("")->root()->removeResource("bench_tiles", true);
    renderer->deinitRendererAfterLoop();
}

void spanningSprite(benchmark::State& state)
{
    effect(state, Effect::Spanning);
}

void panningSprite(benchmark::State& state)
{
    effect(state, Effect::Panning);
}

BENCHMARK(spanningSprite)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(panningSprite)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
