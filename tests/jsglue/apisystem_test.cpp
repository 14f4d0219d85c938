/*
 * Checks the settings, timer, log, log target and mouse cursor classes as scripts use them.
 * Snippets create the objects and compare results as text; where script cannot see enough, the
 * test fetches the native object behind a global or reads what was written to a file or to
 * standard output. Time comes from a clock moved by hand, so timer results are exact.
 */
#include "enginetesting.h"
#include "jsgluetesting.h"

#include "jsglue/values.h"
#include "log/consoletarget.h"
#include "os/clock.h"
#include "render/mousecursor.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{

using jsgluetesting::readFile;
using jsgluetesting::ScopedLogCapture;

// Extends the library fixture with the way back from script to native code: a snippet stores an
// object in a global variable and global() returns the pointer behind it.
class SystemAPI : public jsgluetesting::Library
{
protected:
    // The wrapped native value of a script global.
    template <typename T>
    T global(const char* name)
    {
        // The value is read at the top of the stack and popped again, so the stack stays balanced.
        // A wrong type fails the test without stopping it, and for a pointer type T() is null, so
        // callers check before dereferencing.
        duk_get_global_string(context.context(), name);
        jsglue::Maybe<T> value = jsglue::GetValue<T>::perform(&context, -1);
        duk_pop(context.context());
        EXPECT_TRUE(value.exists()) << name;
        return value.exists() ? value.value() : T();
    }
};

TEST_F(SystemAPI, SettingsAreValuesWithDefaultsAndIndependentClones)
{
    // The helper r rounds to six decimals, so a single-precision 0.1, which reads as
    // 0.10000000149, still compares as 0.1. There are constructors with three and with ten
    // arguments, and a wrong count is reported against the smaller, also for two. Changing b after
    // clone() leaves a alone, and the other way round.
    check({
        {"new LyrSettings()", "Error: Function expects 3 arguments, but 0 given"},
        {"var u = lyr.internal.uCharToInt, r = function(x) { return Math.round(x * 1e6) / 1e6; };"
         "var s = new lyr.Settings(800, 600, false);"
         "[s.width, s.height, s.isfullscreen, u(s.bpp), u(s.depth), s.fov, r(s.znear), s.zfar, s.ztest,"
         " r(s.ztestvalue)].join()",
         "800,600,false,24,8,45,0.1,100,false,0.8"},
        {"s = new LyrSettings(1024, 768, true, 32, 16, 60, 1, 500, true, 0.5);"
         "[s.width, s.height, s.isfullscreen, u(s.bpp), u(s.depth), s.fov, s.znear, s.zfar, s.ztest, s.ztestvalue]"
         ".join()",
         "1024,768,true,32,16,60,1,500,true,0.5"},
        {"var a = new lyr.Settings(800, 600, false), b = a.clone(); b.width = 1280; a.height = 720;"
         "[a.width, a.height, b.width, b.height, b instanceof LyrSettings].join()",
         "800,720,1280,600,true"},
        {"a.bpp = 32; u(a.bpp) + ',' + u(b.bpp)", "32,24"},
        {"a.clone.call(new lyr.Timer())", "TypeError: The object, passed as this, is not a lyr::Settings"},
        {"new LyrSettings(800, 600)", "Error: Function expects 3 arguments, but 2 given"},
    });
}

// Shows that elapsedInMs() takes a new reading while elapsed() repeats the last one.
TEST_F(SystemAPI, TimersMeasureOnTheInstalledClock)
{
    lyr::os::ManualClock clock;
    // Holds a pointer to the clock, so the clock is declared first and outlives it.
    lyr::os::ScopedClock installed(&clock);
    check({{"var t = new lyr.Timer(); t.start(); t.elapsed()", "0"}});
    clock.advance(250);
    check({{"var copy = t.clone(); t.elapsedInMs()", "250"}});
    clock.advance(50);
    // The clock stands at 300, yet t still reports the 250 measured before. The copy, taken from
    // the running timer, measures afresh from the same start and gets 300.
    check({
        {"t.elapsed() + ',' + copy.elapsedInMs() + ',' + t.elapsed()", "250,300,250"},
        {"t.stop(5)", "Error: Function expects 0 arguments, but 1 given"},
    });
}

TEST_F(SystemAPI, ALogOfItsOwnWritesToAFileTargetInsideTheGameFolder)
{
    // A directory of this name makes open('folder') fail for a path that is inside the game folder
    // but is not a file.
    std::filesystem::create_directories(root / "bin" / "folder");
    check({
        {"var log = new lyr.log.Log(); var f = new lyr.log.FileTarget('{1}|{3}{2}{4}', 1);"
         "[f.open('../../outside.log'), f.open('/tmp/lyr_outside.log'), f.open('folder'), f.open('game.log')].join()",
         "false,false,false,true"},
        {"log.addTarget(f); log.user('plain', 'a.js', 3, ''); log.user('named', 'a.js', 4, 'QUEST');"
         "log.internal('hidden', 'a.js', 5); log.pushSubsystem('boss'); log.warning('hot', '', 6);"
         "log.pushSubsystem('eye', 'b.js', 7); log.popSubsystem(); log.popSubsystem(); log.critical('c', 'c.js', 8);"
         "log.removeTarget(f); log.fatal('gone', 'c.js', 9); 'done'",
         "done"},
        {"log.pushSubsystem('a', 'b')", "Error: Function expects 1 arguments, but 2 given"},
        {"log.message('text')", "Error: Function expects 3 arguments, but 1 given"},
        {"LyrInternalLogAddTarget(log, {})",
         "TypeError: Invalid type passed for argument #2. Argument #2 must have type lyr::log::ConsoleTarget *"},
        {"LyrInternalLogRemoveTarget(log, new lyr.Timer())",
         "TypeError: Invalid type passed for argument #2. Argument #2 must have type lyr::log::ConsoleTarget *"},
    });
    // In the pattern, {1} is the priority or the given name, {3} the place, {2} the subsystem and
    // {4} the text. The internal line is missing because of the target's level 1, the fatal one
    // because the target was removed before. Entering is logged before the push and leaving before
    // the pop, so 'Entering eye' carries the prefix boss and 'Leaving eye' the prefix eye. Just
    // the innermost subsystem is shown.
    EXPECT_EQ(readFile((root / "bin" / "game.log").string()),
              "USER|[a.js,3] plain\n"
              "QUEST|[a.js,4] named\n"
              "DEBUG|Entering boss\n"
              "WARNING|[,6] boss: hot\n"
              "DEBUG|[b.js,7] boss: Entering eye\n"
              "DEBUG|eye: Leaving eye\n"
              "DEBUG|boss: Leaving boss\n"
              "CRITICAL|[c.js,8] c\n");
    EXPECT_FALSE(std::filesystem::exists(root.parent_path() / "outside.log"));
}

TEST_F(SystemAPI, TheProcessLogIsReachedThroughLogRef)
{
    ScopedLogCapture log;
    check({{"LyrLogRef().warning('from script', 'w.js', 7); new lyr.log.Log().ref() instanceof LyrLog", "true"}});
    // Fatal, because front() on an empty list would be undefined behaviour.
    ASSERT_FALSE(log->lines.empty());
    EXPECT_EQ(log->lines.front().priority, lyr::log::WARNING);
    EXPECT_EQ(log->lines.front().text, "from script");
    EXPECT_EQ(log->lines.front().line, 7);
}

TEST_F(SystemAPI, ConsoleTargetsFormatWithTheDefaultsOrTheirArguments)
{
    // Both targets are created here, but just the plain one is attached; the custom one has to
    // wait until its turn in the output check.
    check({
        {"var plain = new lyr.log.ConsoleTarget(); var custom = new lyr.log.ConsoleTarget('{1}:{4}', 3, false, false);"
         "var log = new lyr.log.Log(); log.addTarget(plain); 'ok'",
         "ok"},
        {"new lyr.log.ConsoleTarget(1, 2, 3, 4, 5)", "Error: Function expects 0 arguments, but 5 given"},
        {"new lyr.log.ConsoleTarget(1)",
         "TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::String"},
    });
    auto* plain = global<lyr::log::ConsoleTarget*>("plain");
    auto* custom = global<lyr::log::ConsoleTarget*>("custom");
    ASSERT_TRUE(plain && custom);
    // Goes through each priority value in order, from the internal one to fatal, and compares the
    // second colour of the pair.
    for (int p = lyr::log::LYRIX_INTERNAL; p <= lyr::log::FATAL; ++p) {
        SCOPED_TRACE(p);
        EXPECT_NE(plain->colors(static_cast<lyr::log::Priority>(p)).second, lyr::log::NONE) << "coloured by default";
        EXPECT_EQ(custom->colors(static_cast<lyr::log::Priority>(p)).second, lyr::log::NONE);
    }
    // Capturing has to start before the snippet runs, or its lines would go to the real output.
    testing::internal::CaptureStdout();
    check({{"log.internal('deep', 'x.js', 1); log.removeTarget(plain); log.addTarget(custom);"
            "log.debug('quiet', 'x.js', 2); log.message('loud', 'x.js', 3); 'ok'",
            "ok"}});
    const std::string printed = testing::internal::GetCapturedStdout();
    // The whole output must match, so a printed 'quiet' line would fail: the custom target's level
    // 3 drops debug and lets messages pass. The line breaks inside the raw string are part of the
    // pattern.
    EXPECT_TRUE(std::regex_match(printed, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d: \[LYRIX\] \[x\.js,1\] deep
MESSAGE:loud
)"))) << printed;
}

TEST_F(SystemAPI, AMouseCursorOfTheScriptsOwn)
{
    // No native reference is kept here; the script global made from this pointer is what holds the
    // sprite.
    lyr::Sprite2D* sprite = new lyr::Sprite2D();
    jsglue::PushValue<lyr::Sprite2D*>::perform(&context, sprite);
    duk_put_global_string(context.context(), "sprite");
    check({
        {"var m = new lyr.MouseCursor(); m.setPosition(new lyr.Point2D(3, 4)); m.hide(); m.show(); m.position()",
         "null"},
        {"m.setImage(sprite); 'set'", "set"},
    });
    auto* cursor = global<lyr::MouseCursor*>("m");
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(cursor->customCursor());
    // Clearing twice checks that a cursor without an image accepts the call. The refused
    // setImage(5) must not install one either, which the native check below confirms.
    check({
        {"m.clearCursorImage(); m.clearCursorImage(); 'cleared'", "cleared"},
        {"m.setImage(5)", "TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::Sprite2D *"},
    });
    EXPECT_FALSE(cursor->customCursor());
}

} // namespace
