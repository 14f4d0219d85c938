// 2,000 sprites of one texture atlas drawn by a scene, frame after frame, on the driver's path (the shader
// path, or the fixed-function path under MESA_GL_VERSION_OVERRIDE=2.1). In the same run a plain OpenGL
// program draws the same quads from one vertex array in one call. Reports per frame: engine_ms (the scene's
// render and glFinish), baseline_ms, ratio (engine / baseline; the goal is at most 1.5) and allocs (heap
// allocations of the engine's frame; the goal is none).

#include "gl/extensionfunctions.h"
#include "gl/glheaders.h"
#include "gl/opengl.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "texture/texture.h"
#include "tests/support/countingallocator.h"
#include "imageformats/decoders.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <new>
#include <vector>

#include <unistd.h>


namespace
{

constexpr int kAtlasSide = 64;
constexpr int kCell = 16;

// An atlas of 16 cells of 16 x 16 pixels, each a different colour, loaded from a BMP file as a resource
// list would.
lyr::Texture* atlas(lyr::Renderer* renderer)
{
    std::vector<unsigned char> pixels(kAtlasSide * kAtlasSide * 3);
    for (int y = 0; y < kAtlasSide; ++y) {
        for (int x = 0; x < kAtlasSide; ++x) {
            unsigned char* p = &pixels[(y * kAtlasSide + x) * 3];
            const int cell = (y / kCell) * 4 + x / kCell;
            p[0] = static_cast<unsigned char>(cell * 16);
            p[1] = static_cast<unsigned char>(255 - cell * 16);
            p[2] = static_cast<unsigned char>(x * 4);
        }
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / ("lyr_scene_bench_" + std::to_string(::getpid()) + ".bmp")).string();
    auto* texture = new lyr::Texture();
    if (!lyr::imageformats::dumpToBMP(path, kAtlasSide, kAtlasSide, 3, pixels.data()) ||
        !texture->load(lyr::String(path), renderer)) {
        std::abort();
    }
    texture->m_build_mipmaps = false;
    std::filesystem::remove(path);
    return texture;
}

struct Quad
{
    lyr::Rect2D area;
    lyr::Rect2D cell;  // texture pixels
};

std::vector<Quad> layout(int count)
{
    std::vector<Quad> quads;
    for (int i = 0; i < count; ++i) {
        const double x = (i * 37) % 780, y = (i * 53) % 580;
        const int cell = i % 16;
        const double cx = (cell % 4) * kCell, cy = (cell / 4) * kCell;
        quads.push_back({lyr::Rect2D(x, y, x + 20, y + 20), lyr::Rect2D(cx, cy, cx + kCell, cy + kCell)});
    }
    return quads;
}

// The plain program: one vertex buffer of every quad's two triangles, drawn in one call.
class Baseline
{
public:
    Baseline(lyr::os::ExtensionFunctions* f, const std::vector<Quad>& quads, bool shaders)
        : m_f(f), m_shaders(shaders)
    {
        for (const Quad& q : quads) {
            const int order[6] = {0, 1, 2, 0, 2, 3};
            for (int k : order) {
                m_data.push_back(static_cast<float>(q.area[k].x()));
                m_data.push_back(static_cast<float>(q.area[k].y()));
                // The picture's top-left corner goes to the quad's top-left corner (corner 3).
                const lyr::Point2D& t = q.cell[3 - k];
                m_data.push_back(static_cast<float>(t.x() / kAtlasSide));
                m_data.push_back(static_cast<float>(t.y() / kAtlasSide));
            }
        }
        m_vertices = static_cast<int>(quads.size() * 6);
        if (!m_shaders) {
            return;
        }
        const char* vs = "#version 130\nin vec2 p; in vec2 t; out vec2 tc;\n"
                         "void main() { tc = t; gl_Position = vec4(p.x / 400.0 - 1.0, p.y / 300.0 - 1.0, 0.0, 1.0); }";
        const char* fs = "#version 130\nin vec2 tc; uniform sampler2D s; out vec4 c;\n"
                         "void main() { c = texture(s, tc); }";
        m_program = f->glCreateProgram();
        for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
            GLuint shader = f->glCreateShader(type);
            f->glShaderSource(shader, 1, &source, nullptr);
            f->glCompileShader(shader);
            f->glAttachShader(m_program, shader);
        }
        f->glBindAttribLocation(m_program, 0, "p");
        f->glBindAttribLocation(m_program, 1, "t");
        f->glLinkProgram(m_program);
        f->glGenVertexArrays(1, &m_vao);
        f->glBindVertexArray(m_vao);
        f->glGenBuffers(1, &m_buffer);
        f->glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
        f->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_data.size() * sizeof(float)), m_data.data(),
                        GL_STATIC_DRAW);
        f->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
        f->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                                 reinterpret_cast<const void*>(2 * sizeof(float)));
        f->glEnableVertexAttribArray(0);
        f->glEnableVertexAttribArray(1);
        f->glBindVertexArray(0);
    }

    void draw(lyr::Texture* texture)
    {
        glEnable(GL_TEXTURE_2D);
        texture->bind();
        if (m_shaders) {
            m_f->glUseProgram(m_program);
            m_f->glBindVertexArray(m_vao);
            glDrawArrays(GL_TRIANGLES, 0, m_vertices);
            m_f->glBindVertexArray(0);
            m_f->glUseProgram(0);
        } else {
            glMatrixMode(GL_PROJECTION);
            glPushMatrix();
            glLoadIdentity();
            glOrtho(0, 800, 0, 600, -1, 1);
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            glLoadIdentity();
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glVertexPointer(2, GL_FLOAT, 4 * sizeof(float), m_data.data());
            glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(float), m_data.data() + 2);
            glColor4ub(255, 255, 255, 255);
            glDrawArrays(GL_TRIANGLES, 0, m_vertices);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
            glPopMatrix();
            glMatrixMode(GL_PROJECTION);
            glPopMatrix();
            glMatrixMode(GL_MODELVIEW);
        }
    }

private:
    lyr::os::ExtensionFunctions* m_f;
    bool m_shaders;
    std::vector<float> m_data;
    int m_vertices = 0;
    GLuint m_program = 0, m_vao = 0, m_buffer = 0;
};

double millisecondsOf(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void atlasSprites(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    lyr::Renderer* renderer = lyr::Renderer::ref();
    renderer->init(lyr::Settings());
    if (!renderer->initRendererBeforeLoop()) {
        state.SkipWithError("no window or context (is a display running?)");
        return;
    }
    const bool shaders = renderer->drawsWithShaders();
    lyr::Ref<lyr::Texture> texture(atlas(renderer));
    const std::vector<Quad> quads = layout(count);
    lyr::Ref<lyr::Scene> scene(new lyr::Scene());
    renderer->add(scene.get());
    for (const Quad& q : quads) {
        scene->add(new lyr::Sprite2D(texture.get(), q.cell, q.area, true));
    }
    Baseline baseline(renderer->openGLInfo()->extensionFunctions(), quads, shaders);
    // Warm-up: quads taken and filled, programs compiled, the texture uploaded.
    for (int i = 0; i < 3; ++i) {
        scene->render();
        baseline.draw(texture.get());
    }
    glFinish();
    double engine = 0.0, plain = 0.0;
    long allocations = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        const long allocated = lyrtest::allocationCount();
        auto start = std::chrono::steady_clock::now();
        scene->render();
        glFinish();
        const double e = millisecondsOf(start);
        allocations += lyrtest::allocationCount() - allocated;
        glClear(GL_COLOR_BUFFER_BIT);
        start = std::chrono::steady_clock::now();
        baseline.draw(texture.get());
        glFinish();
        const double b = millisecondsOf(start);
        engine += e;
        plain += b;
        state.SetIterationTime(e / 1000.0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engine / n;
    state.counters["baseline_ms"] = plain / n;
    state.counters["ratio"] = plain > 0 ? engine / plain : 0.0;
    state.counters["allocs"] = static_cast<double>(allocations) / n;
    state.SetLabel(shaders ? "shader path" : "fixed-function path");
    renderer->clear();
    renderer->runOnce();
    scene = nullptr;
    texture = nullptr;
    renderer->deinitRendererAfterLoop();
}

BENCHMARK(atlasSprites)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
