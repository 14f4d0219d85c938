// 2,000 sprites of one texture atlas drawn by a scene, frame after frame, on the driver's path (the shader
// path, or the fixed-function path under MESA_GL_VERSION_OVERRIDE=2.1). In the same run a plain OpenGL
// program draws the same quads. Three cases:
// - atlasSprites: every sprite white; the plain program draws every quad from one vertex array in one call.
// - tintedSprites: sprites tinted alternately in two colours; the plain program sets the colour (one uniform,
//   or glColor on the fixed-function path) and makes one draw call per quad.
// - splitSprites: white sprites with a node every 20 sprites that draws outside the batch (as a label does);
//   compared with the one-call program.
// Reports per frame, as medians of the iterations: engine_ms and engine_cpu_ms (the scene's render and
// glFinish; CPU time of the whole process, which includes the driver's rasteriser threads), baseline_ms and
// baseline_cpu_ms, ratio and cpu_ratio (engine / baseline; the goal is at most 1.5 for atlasSprites and
// tintedSprites) and allocs (heap allocations of the engine's frame, mean; the goal is none).

#include "gl/extensionfunctions.h"
#include "gl/glheaders.h"
#include "gl/opengl.h"
#include "gl/shaderfunction.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "texture/texture.h"
#include "tests/support/countingallocator.h"
#include "imageformats/decoders.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <new>
#include <vector>

#include <unistd.h>


namespace
{

constexpr int kAtlasSide = 64;
constexpr int kCell = 16;
constexpr int kSplitEvery = 20;

const lyr::AColor kWhite(255, 255, 255, 0);
const lyr::AColor kTints[2] = {lyr::AColor(255, 160, 96, 0), lyr::AColor(96, 200, 255, 0)};

enum class Case
{
    White,
    Tinted,
    Split,
};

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
    lyr::AColor color;
};

std::vector<Quad> layout(int count, Case what)
{
    std::vector<Quad> quads;
    for (int i = 0; i < count; ++i) {
        const double x = (i * 37) % 780, y = (i * 53) % 580;
        const int cell = i % 16;
        const double cx = (cell % 4) * kCell, cy = (cell / 4) * kCell;
        quads.push_back({lyr::Rect2D(x, y, x + 20, y + 20), lyr::Rect2D(cx, cy, cx + kCell, cy + kCell),
                         what == Case::Tinted ? kTints[i % 2] : kWhite});
    }
    return quads;
}

// A node that draws outside the quad batch and draws nothing itself: it only ends the batch's run.
class Interruption : public lyr::SceneNode
{
public:
    void render() override {}
};

// The plain program: one vertex buffer of every quad's two triangles, drawn in one call, or quad by quad
// with the quad's colour set before each call.
class Baseline
{
public:
    Baseline(lyr::os::ExtensionFunctions* f, const std::vector<Quad>& quads, bool shaders, bool perQuad)
        : m_f(f), m_shaders(shaders), m_per_quad(perQuad)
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
            m_colors.push_back(q.color);
        }
        m_vertices = static_cast<int>(quads.size() * 6);
        if (!m_shaders) {
            return;
        }
        const char* vs = "#version 130\nin vec2 p; in vec2 t; out vec2 tc;\n"
                         "void main() { tc = t; gl_Position = vec4(p.x / 400.0 - 1.0, p.y / 300.0 - 1.0, 0.0, 1.0); }";
        const char* fs = "#version 130\nin vec2 tc; uniform sampler2D s; uniform vec4 k; out vec4 c;\n"
                         "void main() { c = texture(s, tc) * k; }";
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
        m_color_location = f->glGetUniformLocation(m_program, "k");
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
            if (m_per_quad) {
                for (size_t q = 0; q < m_colors.size(); ++q) {
                    float c[4];
                    lyr::ShaderFunction::colorToUniform(m_colors[q], c);
                    m_f->glUniform4f(m_color_location, c[0], c[1], c[2], c[3]);
                    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(q * 6), 6);
                }
            } else {
                m_f->glUniform4f(m_color_location, 1.0f, 1.0f, 1.0f, 1.0f);
                glDrawArrays(GL_TRIANGLES, 0, m_vertices);
            }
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
            if (m_per_quad) {
                for (size_t q = 0; q < m_colors.size(); ++q) {
                    const lyr::AColor& c = m_colors[q];
                    glColor4ub(c.r(), c.g(), c.b(), static_cast<GLubyte>(255 - c.a()));
                    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(q * 6), 6);
                }
            } else {
                glColor4ub(255, 255, 255, 255);
                glDrawArrays(GL_TRIANGLES, 0, m_vertices);
            }
            glColor4ub(255, 255, 255, 255);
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
    bool m_per_quad;
    std::vector<float> m_data;
    std::vector<lyr::AColor> m_colors;
    int m_vertices = 0;
    GLuint m_program = 0, m_vao = 0, m_buffer = 0;
    GLint m_color_location = -1;
};

// Wall and process CPU time of one measured stretch, in milliseconds.
class Stopwatch
{
public:
    Stopwatch() : m_wall(std::chrono::steady_clock::now()), m_cpu(cpuMilliseconds()) {}
    double wall() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_wall).count();
    }
    double cpu() const { return cpuMilliseconds() - m_cpu; }

private:
    static double cpuMilliseconds()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }

    std::chrono::steady_clock::time_point m_wall;
    double m_cpu;
};

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

void sprites(benchmark::State& state, Case what)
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
    const std::vector<Quad> quads = layout(count, what);
    lyr::Ref<lyr::Scene> scene(new lyr::Scene());
    renderer->add(scene.get());
    for (size_t i = 0; i < quads.size(); ++i) {
        if (what == Case::Split && i % kSplitEvery == 0) {
            scene->add(new Interruption());
        }
        auto* sprite = new lyr::Sprite2D(texture.get(), quads[i].cell, quads[i].area, true);
        sprite->setColor(quads[i].color);
        scene->add(sprite);
    }
    Baseline baseline(renderer->openGLInfo()->extensionFunctions(), quads, shaders, what == Case::Tinted);
    // Warm-up: quads taken and filled, programs compiled, the texture uploaded.
    for (int i = 0; i < 3; ++i) {
        scene->render();
        baseline.draw(texture.get());
    }
    glFinish();
    std::vector<double> engine, engineCpu, plain, plainCpu;
    long allocations = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        const long allocated = lyrtest::allocationCount();
        const Stopwatch e;
        scene->render();
        glFinish();
        engine.push_back(e.wall());
        engineCpu.push_back(e.cpu());
        allocations += lyrtest::allocationCount() - allocated;
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        const Stopwatch b;
        baseline.draw(texture.get());
        glFinish();
        plain.push_back(b.wall());
        plainCpu.push_back(b.cpu());
        state.SetIterationTime(engine.back() / 1000.0);
    }
    const double engineMs = median(engine), plainMs = median(plain);
    const double engineCpuMs = median(engineCpu), plainCpuMs = median(plainCpu);
    state.counters["engine_ms"] = engineMs;
    state.counters["engine_cpu_ms"] = engineCpuMs;
    state.counters["baseline_ms"] = plainMs;
    state.counters["baseline_cpu_ms"] = plainCpuMs;
    state.counters["ratio"] = plainMs > 0 ? engineMs / plainMs : 0.0;
    state.counters["cpu_ratio"] = plainCpuMs > 0 ? engineCpuMs / plainCpuMs : 0.0;
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.SetLabel(shaders ? "shader path" : "fixed-function path");
    renderer->clear();
    renderer->runOnce();
    scene = nullptr;
    texture = nullptr;
    renderer->deinitRendererAfterLoop();
}

void atlasSprites(benchmark::State& state)
{
    sprites(state, Case::White);
}

void tintedSprites(benchmark::State& state)
{
    sprites(state, Case::Tinted);
}

void splitSprites(benchmark::State& state)
{
    sprites(state, Case::Split);
}

BENCHMARK(atlasSprites)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(tintedSprites)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(splitSprites)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
