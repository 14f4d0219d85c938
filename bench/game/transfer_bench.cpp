// The resource transfer process on the main thread: CPU time of the frame that uploads one texture (with mipmaps)
// per size, and the frames and time to drain a tree of 200 textures. Run under xvfb-run.

#include "utils/resourcetransferprocess.h"

#include "imageformats/decoders.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/errors.h"
#include "resource/tree.h"
#include "texture/texture.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Times texture uploads through a transfer process driven directly on the calling thread. A lazily
// built shared setup holds the renderer and a temporary folder; bitmaps are generated there on
// demand and listed in a JSON resource tree registered with the renderer by name. Each benchmark
// unloads its textures untimed, queues the tree under that same name, then calls the process and
// waits for GL to finish.
struct Setup
{
    lyr::Renderer* renderer = nullptr;
    std::filesystem::path folder;
    bool valid = false;
};

// The static is initialised on the first call only, so the benchmarks share one renderer, and a
// failed start makes each of them skip.
Setup& setup()
{
    static Setup s = [] {
        Setup made;
        lyr::registerTextureResourceTypes();
        made.renderer = lyr::Renderer::ref();
        made.renderer->init(lyr::Settings());
        made.valid = made.renderer->initRendererBeforeLoop();
        made.folder = std::filesystem::temp_directory_path() / ("zelt_transfer_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(made.folder);
        return made;
    }();
    return s;
}

// Writes the bitmap only if it is missing, so the 200 entries of one tree share a single file. The
// process id in the folder name keeps concurrent runs apart.
std::string image(unsigned int side)
{
    const std::string path = (setup().folder / ("tile" + std::to_string(side) + ".bmp")).string();
    if (!std::filesystem::exists(path)) {
        std::vector<unsigned char> pixels(static_cast<size_t>(side) * side * 3);
        for (size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = static_cast<unsigned char>(i * 7);
        }
        lyr::imageformats::dumpToBMP(path, side, side, 3, pixels.data());
    }
    return path;
}

// Entries are named t0 to t(count - 1), the names the benchmarks look up. The caller owns the
// returned errors, which are deleted unread.
lyr::Ref<lyr::resource::Tree> makeTree(const std::string& name, unsigned int side, int count)
{
    lyr::Ref<lyr::resource::Tree> tree = lyr::makeRef<lyr::resource::Tree>(setup().renderer);
    std::string list = "[";
    for (int i = 0; i < count; ++i) {
        list += (i ? "," : "") + std::string(R"({"type":"lyr::Texture","filename":")") + image(side) +
                R"(","name":"t)" + std::to_string(i) + R"("})";
    }
    list += "]";
    for (lyr::resource::Error* error : tree->loadFromString(list)) {
        delete error;
    }
    setup().renderer->addTree(name, tree.get());
    return tree;
}

void uploadOneTexture(benchmark::State& state)
{
    if (!setup().valid) {
        state.SkipWithError("no display");
        return;
    }
    const auto side = static_cast<unsigned int>(state.range(0));
    lyr::Ref<lyr::resource::Tree> tree = makeTree("upload", side, 1);
    auto* texture = tree->get<lyr::Texture>("t0");
    utils::ResourceTransferProcess process(utils::RTTT_Upload, setup().renderer);
    for (auto _ : state) {
        state.PauseTiming();
        texture->unload();
        process.addTaskForTreeFromOtherThread("upload");
        // Finishes pending GL work before the clock resumes, so it is not billed to the upload.
        glFinish();
        state.ResumeTiming();
        process.process();
        glFinish();
    }
    setup().renderer->removeTree("upload");
}
// The argument is the side in pixels: 256 gives 196,608 bytes of pixels, 2048 gives 12,582,912, 64
// times as many.
BENCHMARK(uploadOneTexture)->Arg(256)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

void drainTreeOf200(benchmark::State& state)
{
    if (!setup().valid) {
        state.SkipWithError("no display");
        return;
    }
    lyr::Ref<lyr::resource::Tree> tree = makeTree("drain", 64, 200);
    std::vector<lyr::Texture*> textures;
    for (int i = 0; i < 200; ++i) {
        textures.push_back(tree->get<lyr::Texture>(std::string("t").append(std::to_string(i))));
    }
    utils::ResourceTransferProcess process(utils::RTTT_Upload, setup().renderer);
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (lyr::Texture* texture : textures) {
            texture->unload();
        }
        process.addTaskForTreeFromOtherThread("drain");
        state.ResumeTiming();
        // Restarted in each iteration, so the counter reports the last drain and not a sum.
        frames = 0;
        while (process.hasTasks()) {
            process.process();
            ++frames;
        }
        glFinish();
    }
    state.counters["frames"] = frames;
    setup().renderer->removeTree("drain");
}
BENCHMARK(drainTreeOf200)->Unit(benchmark::kMillisecond);

} // namespace
