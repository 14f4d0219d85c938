/*
 * Draws through the GL layer in a window shared by the tests and checks the outcome by reading
 * pixels back, by counting calls made through the GL function table, or by looking at what the
 * host logged. The fixture gives each test its own host, a scene with an 800 by 600 orthographic
 * camera and a black frame. Tests of shaders and uniform buffers skip themselves where the window
 * has no OpenGL 3, while the others draw in immediate mode there. Tests that read pixels apply the
 * camera, draw and call glFinish() before they read.
 */
#include "gl/builtinshaders.h"
#include "gl/camera.h"
#include "gl/geometries.h"
#include "gl/gpuobjects.h"
#include "gl/primitiverenderer.h"
#include "gl/scenebase.h"
#include "gl/shader.h"
#include "gl/shaderfunction.h"
#include "gl/spritegeometrystorages.h"
#include "gl/ubo.h"

#include "gltestsupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace lyr;
using lyr::test::readPixel;

namespace
{

const AColor Red(255, 0, 0);

// When there is no display, SetUp() skips before the scene is made; TearDown() still runs then, so
// it checks the pointer.
class GLDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!window.valid()) {
            GTEST_SKIP() << "no display";
        }
        // The drawing path follows the window: shaders with OpenGL 3, the fixed functions without.
        host.setDrawsWithShaders(window.opengl3());
        host.setHasContext(true);
        host.openGLInfo()->extensionFunctions()->tryInit();
        scene = new SceneBase();
        // The fixture's own reference, given up by delRef() in TearDown().
        scene->addRef();
        scene->setCamera(new OrthographicCamera(800, 600));
        scene->setRenderer(&host);
        // GL state outlives a test in the shared window, so depth testing and the frame are set
        // anew; frameIsBlack() relies on the clear to black.
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The window is shared by the tests: none finds the projection another test's camera left.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override
    {
        if (scene) {
            scene->delRef();
        }
    }

    // The limits leave room for rounding and blending, so the colour need not be exactly 255, 0,
    // 0.
    bool isRed(int x, int y)
    {
        const auto p = readPixel(x, y);
        return p[0] > 200 && p[1] < 50 && p[2] < 50;
    }
    // Exact, unlike isRed(): a pixel touched by even a faint colour does not count as black.
    bool isBlack(int x, int y)
    {
        const auto p = readPixel(x, y);
        return p[0] == 0 && p[1] == 0 && p[2] == 0;
    }
    // Any red pixel within one pixel of (x, y): thin lines may land a pixel away.
    bool redNear(int x, int y)
    {
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (isRed(x + dx, y + dy)) {
                    return true;
                }
            }
        }
        return false;
    }
    // Reads the whole 800 by 600 frame, four bytes a pixel. Alpha is left out of the test because
    // the frame is cleared with an alpha of 1.
    bool frameIsBlack()
    {
        std::vector<unsigned char> pixels(800 * 600 * 4);
        glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        for (size_t i = 0; i < pixels.size(); i += 4) {
            if (pixels[i] || pixels[i + 1] || pixels[i + 2]) {
                return false;
            }
        }
        return true;
    }

    lyr::test::GLWindow& window = lyr::test::sharedWindow();
    // Made anew for each test, so its logged lines hold nothing from the tests before.
    lyr::test::TestHost host;
    SceneBase* scene = nullptr;
};

TEST_F(GLDrawing, BuiltInProgramsCompileOnTheShaderPath)
{
    if (!window.opengl3()) {
        GTEST_SKIP() << "fixed-function path: the engine uploads no shader";
    }
    GPUObjects* objects = host.gpuObjects();
    // Asking twice must give the same object: the function is built once and kept.
    ASSERT_EQ(objects->defaultShaderFunctionForTextures3d(), objects->defaultShaderFunctionForTextures3d());
    for (Shader* shader : objects->defaultShaders()) {
        ASSERT_NE(shader, nullptr);
        // The first use compiles the shader and loads it to the GPU, so a source the driver
        // refuses shows here and in the warnings below.
        shader->use();
        EXPECT_TRUE(shader->isOnGPU());
    }
    EXPECT_EQ(host.count(GLHost::LogWarning), 0) << (host.lines.empty() ? "" : host.lines[0].text);
    // The texture coordinate sits where the geometries feed it.
    Shader* textured2d = objects->defaultShaders()[2];
    EXPECT_EQ(textured2d->f()->glGetAttribLocation(textured2d->shaderId(), "vertTexCoord"), 1);
    // Leaves no program bound for the next test in the shared window.
    textured2d->disable();
}

TEST_F(GLDrawing, RedQuadAtTheCentre)
{
    const Rect2D area(Point2D(350, 250), Point2D(450, 350));
    if (window.opengl3()) {
        ShaderFunction* function = host.gpuObjects()->defaultShaderFunctionWithoutTextures2d();
        // A quad taken from the pool is loaded before its vertices are set, and goes back with
        // storeGeometry() once drawn.
        os::GLUntexturedGeometry2D* quad = host.gpuObjects()->takeUntextured2D();
        quad->loadToGPU();
        quad->setVertices(area);
        scene->camera()->apply();
        function->apply(scene, &Red);
        quad->drawIndexedQuad();
        function->disable();
        scene->camera()->restore();
        host.gpuObjects()->storeGeometry(quad);
    } else {
        scene->camera()->apply();
        glColor4ub(255, 0, 0, 255);
        glBegin(GL_QUADS);
        for (const Point2D& p : {area.p0(), area.p1(), area.p2(), area.p3()}) {
            glVertex2d(p.x(), p.y());
        }
        glEnd();
        scene->camera()->restore();
    }
    glFinish();
    EXPECT_TRUE(isRed(400, 300));
    EXPECT_TRUE(isBlack(100, 100));
    // Ten pixels right of the quad's edge at x 450, which shows that the camera keeps one unit to
    // one pixel.
    EXPECT_TRUE(isBlack(460, 300));
    EXPECT_EQ(host.count(GLHost::LogWarning), 0) << (host.lines.empty() ? "" : host.lines[0].text);
}

// Nothing is cleared between the two circles, so the first check must find the frame still black.
// The triangle's corners lie 200 from the centre at 0, 120 and 240 degrees: (600, 300), (300, 473)
// and (300, 127). The middle of its first edge is thus at (450, 387).
TEST_F(GLDrawing, CirclesAndTheirSegmentCounts)
{
    PrimitiveRenderer primitives;
    // Drawn inside the scene's camera, as a scene draws them.
    scene->camera()->apply();
    // Two segments draw nothing at all.
    primitives.circle(scene, Point2D(400, 300), 200, Red, 2);
    glFinish();
    EXPECT_TRUE(frameIsBlack());

    // Three segments: a triangle whose first corner is at angle 0, right of the centre.
    primitives.circle(scene, Point2D(400, 300), 200, Red, 3);
    scene->camera()->restore();
    glFinish();
    EXPECT_TRUE(redNear(599, 300));
    EXPECT_TRUE(redNear(300, 300));  // the edge between the corners at 120 and 240 degrees
    EXPECT_TRUE(redNear(450, 387));  // middle of the first edge
    EXPECT_FALSE(redNear(200, 300)); // on the circle, but not on the triangle
    EXPECT_EQ(host.count(GLHost::LogWarning), 0) << (host.lines.empty() ? "" : host.lines[0].text);
}

TEST_F(GLDrawing, LineAndRectangleOutline)
{
    PrimitiveRenderer primitives;
    scene->camera()->apply();
    primitives.line(scene, Point2D(100, 100), Point2D(300, 100), Red);
    primitives.rectangle(scene, Rect2D(Point2D(500, 400), Point2D(700, 500)), Red);
    // Without a scene the call must do nothing; the last check looks for this line at y 50.
    primitives.line(nullptr, Point2D(0, 50), Point2D(800, 50), Red);
    scene->camera()->restore();
    glFinish();
    EXPECT_TRUE(redNear(200, 100));
    EXPECT_TRUE(redNear(600, 400));
    EXPECT_TRUE(redNear(700, 450));
    // The middle of the rectangle stays black, as only its outline is drawn.
    EXPECT_FALSE(redNear(600, 450));
    EXPECT_FALSE(redNear(400, 50));
}

// Immediate mode sets the current GL colour to draw the line. Had it not put the old one back, red
// would read 1.0 here instead of 10 / 255, about 0.04.
TEST_F(GLDrawing, ImmediateModeRestoresTheCurrentColour)
{
    if (window.opengl3()) {
        // Forces the immediate path even in a window that could use shaders.
        host.setDrawsWithShaders(false);
    }
    glColor4ub(10, 20, 30, 40);
    PrimitiveRenderer().line(scene, Point2D(0, 0), Point2D(10, 10), AColor(255, 255, 255, 255));
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_NEAR(c[0], 10 / 255.0, 0.01);
    EXPECT_NEAR(c[3], 40 / 255.0, 0.01);
}

// Counts glBufferSubData calls made through the table.
int g_sub_data_calls = 0;
// Set by the lookup in the camera test; countingSubData() must not be called before that.
PFNGLBUFFERSUBDATAPROC g_real_sub_data = nullptr;
// Stands in the function table for the real call and passes it on, so the buffer is still written.
// APIENTRY gives it the calling convention the table's pointers expect.
void APIENTRY countingSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    ++g_sub_data_calls;
    g_real_sub_data(target, offset, size, data);
}

// The camera makes two buffer writes when it has changed and none when it has not. The steps run
// in order on one camera, so each "unchanged" row depends on the apply before it.
TEST_F(GLDrawing, CameraWritesItsBufferOnlyAfterAChange)
{
    if (!window.opengl3()) {
        GTEST_SKIP() << "camera buffers belong to the shader path";
    }
    lyr::test::TestHost counting(true);
    // Set before tryInit(), which fills the table through this lookup. The lambda captures
    // nothing, so that it converts to a plain function pointer; the counter and the real function
    // are globals for that reason.
    counting.openGLInfo()->extensionFunctions()->setLookup([](const char* name) -> void* {
        void* real = SDL_GL_GetProcAddress(name);
        if (std::strcmp(name, "glBufferSubData") == 0) {
            g_real_sub_data = reinterpret_cast<PFNGLBUFFERSUBDATAPROC>(real);
            return reinterpret_cast<void*>(&countingSubData);
        }
        return real;
    });
    counting.openGLInfo()->extensionFunctions()->tryInit();
    scene->setRenderer(&counting);
    g_sub_data_calls = 0;

    struct Step
    {
        const char* name;
        void (*change)(Camera*);
        int writes;
    };
    const Step steps[] = {
        {"first apply", [](Camera*) {}, 2},
        {"unchanged", [](Camera*) {}, 0},
        {"setAngle", [](Camera* c) { c->setAngle(0.5); }, 2},
        {"move", [](Camera* c) { c->move(Point2D(3, 4)); }, 2},
        {"unchanged again", [](Camera*) {}, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The count is cumulative, so each step compares with its own start.
        const int before = g_sub_data_calls;
        step.change(scene->camera());
        scene->camera()->apply();
        EXPECT_EQ(g_sub_data_calls - before, step.writes);
    }
    // Another camera writing the same buffer makes this one write again.
    OrthographicCamera other(640, 480);
    other.setScene(scene);
    other.apply();
    other.setScene(nullptr);
    const int before = g_sub_data_calls;
    // This camera has not changed since its last apply, but the buffer now holds the other one's
    // values. Skipping the writes would draw with the wrong camera.
    scene->camera()->apply();
    EXPECT_EQ(g_sub_data_calls - before, 2);
}

TEST_F(GLDrawing, FailedShaderIsLoggedOnceAndWritesNoUniform)
{
    if (!window.opengl3()) {
        GTEST_SKIP() << "shader path only";
    }
    Ref<Shader> good = makeRef<Shader>();
    good->setRenderer(&host);
    good->setVertexProgram(builtin_shaders::UntexturedVertex2D);
    good->setFragmentProgram("#version 300 es\nprecision mediump float;uniform vec4 _gl_Color;out vec4 color;\n"
                             "void main()\n{    color = _gl_Color;\n}");
    // Leaves a working program bound, so that the checks below can tell whether the failed shader
    // unbinds it.
    good->use();
    ASSERT_TRUE(good->isOnGPU());

    Ref<Shader> bad = makeRef<Shader>();
    bad->setRenderer(&host);
    bad->setVertexProgram(builtin_shaders::UntexturedVertex2D);
    bad->setFragmentProgram("");
    bad->use();
    // The second use must not compile the same source again: one warning is expected, not two.
    bad->use();
    // Both shaders name their uniform _gl_Color. With the good program still bound, this could
    // change its colour; the current program being 0 rules that out.
    bad->setUniformVariable("_gl_Color", 1.0f, 0.0f, 0.0f, 1.0f);
    int compile_warnings = 0;
    for (const auto& line : host.lines) {
        // rfind() from position 0 matches only at the start of the line, so this adds 1 for each
        // line that begins with the message.
        compile_warnings += line.text.rfind("Unable to compile fragment shader with error, listed below\n", 0) == 0;
    }
    EXPECT_EQ(compile_warnings, 1);
    EXPECT_FALSE(bad->isOnGPU());
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    // A failed shader answers 0 here, which is also a valid location in GL, so isOnGPU() is what
    // tells the failure; the block index does have a value of its own for it.
    EXPECT_EQ(bad->getUniformLocation("_gl_Color"), 0);
    EXPECT_EQ(bad->getUniformBlockIndex("_LGLCameraInfo"), GL_INVALID_INDEX);

    // A changed source is compiled again.
    bad->setFragmentProgram(good->fragmentProgram().value());
    bad->use();
    EXPECT_TRUE(bad->isOnGPU());
    bad->disable();
}

TEST_F(GLDrawing, UniformBufferCopiesNeverShareAGLBuffer)
{
    if (!window.opengl3()) {
        GTEST_SKIP() << "uniform buffers belong to the shader path";
    }
    os::UBO buffer(&host, 128);
    // No GL buffer exists until the first write; an id of -1, as an unsigned number, stands for
    // that.
    EXPECT_EQ(buffer.id(), static_cast<unsigned int>(-1));
    const float data[16] = {1};
    // 16 floats are 64 bytes, so at offset 64 they end exactly at the buffer's size of 128.
    buffer.setSubData(64, 64, data);
    EXPECT_NE(buffer.id(), static_cast<unsigned int>(-1));
    // A copy takes the size but not the id. With a shared id, unloading one object would delete
    // the buffer the other still uses.
    os::UBO copy(buffer);
    EXPECT_EQ(copy.id(), static_cast<unsigned int>(-1));
    os::UBO assigned(&host, 16);
    assigned.setSubData(0, 16, data);
    // The target had a buffer of its own; after the assignment it has none, and its size is 128
    // instead of 16.
    assigned = buffer;
    EXPECT_EQ(assigned.id(), static_cast<unsigned int>(-1));
    EXPECT_EQ(assigned.size(), 128u);
    buffer.tryUnload();
    // Unloading a second time must do nothing and log nothing.
    buffer.tryUnload();
    EXPECT_EQ(host.count(GLHost::LogWarning), 0) << (host.lines.empty() ? "" : host.lines[0].text);
}

TEST_F(GLDrawing, PooledQuadsDrawAndThePoolIsLastInFirstOut)
{
    // Set before this test asks for the pools, so that they start with two quads and the third
    // take finds none.
    host.pool_size = 2;
    GPUObjects* objects = host.gpuObjects();
    os::GLTexturedGeometry2D* a = objects->takeTextured2D();
    os::GLTexturedGeometry2D* b = objects->takeTextured2D();
    os::GLTexturedGeometry2D* grown = objects->takeTextured2D();  // the pool was empty: a new quad
    EXPECT_NE(grown, a);
    EXPECT_NE(grown, b);
    EXPECT_EQ(objects->spriteGeometryStorages()->m_textured2d.takenCount(), 3u);

    EXPECT_TRUE(objects->storeGeometry(a));
    EXPECT_TRUE(objects->storeGeometry(b));
    // Were it accepted, b would be in the pool twice and go out to two users at once.
    EXPECT_FALSE(objects->storeGeometry(b));  // a second give-back is refused
    EXPECT_TRUE(host.contains("given back twice"));
    EXPECT_FALSE(objects->storeGeometry(static_cast<os::GLTexturedGeometry2D*>(nullptr)));
    // Stored as a, then b, so they come out as b, then a.
    EXPECT_EQ(objects->takeTextured2D(), b);
    EXPECT_EQ(objects->takeTextured2D(), a);
    EXPECT_NE(objects->takeTextured2D(), b);  // b was stored once, so it is handed out once

    // A quad never taken can be given to the pool and comes out next.
    auto* foreign = new os::GLUntexturedGeometry2D(&host, 4);
    EXPECT_TRUE(objects->storeGeometry(foreign));
    EXPECT_EQ(objects->takeUntextured2D(), foreign);

    if (!window.opengl3()) {
        return;  // pooled quads are drawn on the shader path only
    }
    // Being in the pool does not mean being on the GPU: this quad was made by the test and is
    // loaded before it is drawn, 20 by 20 around the centre.
    foreign->loadToGPU();
    foreign->setVertices(Rect2D(Point2D(390, 290), Point2D(410, 310)));
    ShaderFunction* function = objects->defaultShaderFunctionWithoutTextures2d();
    scene->camera()->apply();
    function->apply(scene, &Red);
    foreign->drawIndexedQuad();
    function->disable();
    glFinish();
    EXPECT_TRUE(isRed(400, 300));
    // No points give no geometry, while the same number of points gives the same object again.
    EXPECT_EQ(objects->texturedGeometry2DForPoints(0), nullptr);
    EXPECT_EQ(objects->texturedGeometry2DForPoints(6), objects->texturedGeometry2DForPoints(6));
}

} // namespace
