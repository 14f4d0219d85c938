/*
 * Opens a real window through the process renderer and lets scripts query and change it, and its
 * OpenGL information, through two globals. Set-up creates the window before wrapping it, and
 * tear-down closes it after each test. Expected values come from fixed strings where the test sets
 * the state itself and from the native objects where they depend on the driver.
 */
#include "plugins/jsglue/context.h"

#include "jsgluetesting.h"

#include "gl/opengl.h"
#include "jsglue/values.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "render/window.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using jsgluetesting::evalOrError;

// The renderer's window and OpenGL information, as scripts receive them, under Xvfb. Without a window manager
// only what the window itself keeps can be checked: title, fixed size, hidden and the rectangle stack.
class WindowAPI : public ::testing::Test
{
protected:
    // The order matters: settings first, then the window and context, and then the globals, since
    // window() and opengl() are wrapped as they are at that moment. A fatal failure here makes
    // GoogleTest skip the test body.
    void SetUp() override
    {
        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings());
        ASSERT_TRUE(renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
        jsglue::PushValue<lyr::Window*>::perform(&context, renderer->window());
        duk_put_global_string(context.context(), "w");
        jsglue::PushValue<lyr::OpenGL*>::perform(&context, renderer->opengl());
        duk_put_global_string(context.context(), "gl");
    }
    // GoogleTest calls this even if the set-up failed. The script context still exists afterwards,
    // so nothing may use w or gl from here on.
    void TearDown() override { renderer->deinitRendererAfterLoop(); }

    // Gives position and size, not two corners, as "x,y,width,height".
    std::string rect() { return evalOrError(context, "var r = w.rect(); [r.p0().x, r.p0().y, r.width(), r.height()]"); }

    // Declared ahead of the context so that it already captures while the context is being built,
    // and is destroyed after it.
    jsgluetesting::ScopedLogCapture log; // the library misses the globals of other exposures here
    lyr::Renderer* renderer = nullptr;
    lyr::jsglue::Context context;
};

TEST_F(WindowAPI, TitleSizeModeVisibilityAndTheRectangleStack)
{
    struct Case
    {
        const char* code;
        const char* expected;
    };
    // A failed snippet yields its message behind "error: ", so successes and failures fit in one
    // table. The GL3 answer depends on the machine and is taken from the native window.
    const Case cases[] = {
        {"w.setTitle('Zelt'); w.title()", "Zelt"},
        {"w.valid()", "true"},
        {"w.makeFixedSize(); var f = w.fixed(); w.makeResizeable(); [f, w.fixed()].join()", "true,false"},
        {"w.hide(); var h = w.hidden(); w.show(); [h, w.hidden()].join()", "true,false"},
        {"w.isGL3compatible()", renderer->window()->isGL3compatible() ? "true" : "false"},
        {"w.setTitle(5)",
         "error: TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::String"},
        {"w.pushRect(1, 2)", "error: Error: Function expects 1 arguments, but 2 given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(evalOrError(context, c.code), c.expected);
    }
    EXPECT_EQ(renderer->window()->title(), "Zelt");

    const std::string before = rect();
    // The rectangle is built from two corners: (20, 30) and (340, 270) give a width of 320 and a
    // height of 240.
    EXPECT_EQ(evalOrError(context, "w.pushRect(new LyrRect2I(20, 30, 340, 270)); 'pushed'"), "pushed");
    EXPECT_EQ(rect(), "20,30,320,240");
    EXPECT_EQ(evalOrError(context, "w.setRect(new LyrRect2I(40, 50, 440, 350)); 'set'"), "set");
    EXPECT_EQ(rect(), "40,50,400,300");
    // setRect() replaced the current rectangle without adding to the stack, so a single pop
    // returns to the one from before the push, not to 20,30.
    EXPECT_EQ(evalOrError(context, "w.popRect(); 'popped'"), "popped");
    EXPECT_EQ(rect(), before);
}

TEST_F(WindowAPI, OpenGLInformationIsTheDriversOwn)
{
    lyr::OpenGL* gl = renderer->opengl();
    const lyr::Pair<int, int> version = gl->version();
    EXPECT_EQ(evalOrError(context, "gl.version().join()"),
              std::to_string(version.first) + "," + std::to_string(version.second));
    // Compared as numbers in the script, since std::to_string writes six decimals: 4.5 becomes
    // 4.500000, which differs as text but not as a value.
    EXPECT_EQ(evalOrError(context, "gl.versionAsDouble() == " + std::to_string(gl->versionAsDouble())), "true");
    EXPECT_EQ(evalOrError(context, "[gl.vendor(), gl.rendererString(), gl.versionAsString()].join('|')"),
              std::string(gl->vendor()) + "|" + std::string(gl->rendererString()) + "|" +
                  std::string(gl->versionAsString()));
    EXPECT_EQ(evalOrError(context, "gl.glslShadingLanguageVersion()"), std::string(gl->glslShadingLanguageVersion()));
    EXPECT_EQ(evalOrError(context, "gl.extensions().length"), std::to_string(gl->extensions().size()));
    // Whether the bare prefix counts as supported is left to the native call; the script has to
    // give the same answer.
    EXPECT_EQ(evalOrError(context, "gl.supportsExtension('GL_ARB_') + ',' + gl.supportsExtension('GL_LYR_none')"),
              std::string(gl->supportsExtension("GL_ARB_") ? "true" : "false") + ",false");
    EXPECT_EQ(evalOrError(context, "typeof LyrOpenGL + ',' + typeof LyrWindow"), "undefined,undefined")
        << "received only, never constructed";
}

} // namespace
