/*
 * Tests the engine's script context and its built-in script library: how values are turned into
 * text, which files scripts can reach, how contexts evaluate code in each other, and what a reset
 * restores. Tests on the Library fixture send code through a ready context, while those on
 * GameFolder build their own over a folder tree under root. Scripts resolve relative paths against
 * root/bin, and the tree above it marks the limit of what they may touch. A context constructed
 * with true stays bare until initialize is called. Log output is captured where a refusal is
 * visible only there.
 */
#include "plugins/jsglue/context.h"

#include "jsglue/classbinding.h"
#include "enginetesting.h"
#include "jsgluetesting.h"

#include "os/executablepath.h"
#include "tests/support/fiforelease.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <regex>

#include <sys/stat.h>

using jsgluetesting::evalText;
using jsgluetesting::GameFolder;
using jsgluetesting::Library;
using jsgluetesting::readFile;
using jsgluetesting::ScopedLogCapture;
using jsgluetesting::writeFile;
namespace fs = std::filesystem;

TEST_F(Library, EdgeCasesOfTheLibrary)
{
    struct Case
    {
        const char* code;
        const char* expected; // the dumped value, or the first line of the error
        bool ok;
    };
    // Some results need working out. Resizing the line from 0 to 2 by x 1 moves both ends outward,
    // giving -1 to 3, and the y of 5 has no effect. Resizing a circle of radius 0 by (-3, 4) adds
    // the length 5, while (-3, -4) subtracts it. The matrix row rounds to nine decimals because
    // the cosine of Math.PI / 2 is not exactly 0 in floating point.
    const Case cases[] = {
        {"[1, , 'a']", "[1, a]", true},
        {"({a: 1, b: [2]})", "{\"a\" : 1, \"b\" : [2]}", true},
        {"undefined", "undefined", true},
        {"null", "null", true},
        {"({toString: function() { return 'own'; }})", "own", true},
        {"new lyr.Point2D(1, 2)", "lyr::Point2D(1,2)", true},
        {"new lyr.Point2D(1, 2).plus(new lyr.Point2D(3, 4))", "lyr::Point2D(4,6)", true},
        {"new lyr.Point3I(6, 8, 10).divide(new lyr.Point3I(2, 2, 2))", "lyr::Point3I(3,4,5)", true},
        {"new lyr.p2d.Vector(1, 2).plus({x: 3, y: 4})", "lyr::Point2D(4,6)", true},
        {"new lyr.p2d.Vector(1, 2)", "lyr::p2d::Vector(1,2)", true},
        {"typeof new lyr.Point3D(1, 2, 3).to3I + ' ' + typeof new lyr.Point3D(1, 2, 3).to3i",
         "function undefined", true},
        {"new lyr.Point3D(1, 2, 3).to3I()", "lyr::Point3I(1,2,3)", true},
        {"new lyr.Color(255, 0, 128)", "lyr::Color(255, 0, 128)", true},
        {"new lyr.AColor(1, 2, 3, 4)", "lyr::AColor(1, 2, 3, 4)", true},
        {"new lyr.Size2I(3, 4).to2d()", "lyr::Size2D(3,4)", true},
        {"new lyr.Rect2D({x: 0, y: 0}, {x: 1, y: 0}, {x: 1, y: 1}, {x: 0, y: 1})",
         "lyr::Rect2D(lyr::Point2D(0,0), lyr::Point2D(1,0), lyr::Point2D(1,1), lyr::Point2D(0,1))", true},
        {"lyr.internal.uCharToInt('')", "0", true},
        {"lyr.util.fileExists === lyr.fs.fileExists && lyr.fs.fileExists === LyrUtilFileExists", "true", true},
        {"lyr.fs.pathDelimiter()", "/", true},
        {"context.evalFromFile('missing.js')", "Error: Cannot read file \"missing.js\"", false},
        {"var c = new lyr.input.JSControls(); var n = c.onActivate(context, function() {});"
         " typeof n + ',' + (n.length > 0) + ',' + c.onEvent(13, context, function() {}).length",
         "string,true,0", true},
        {"lyr.keyToString(lyr.KeyboardKey.Esc) + ',' + lyr.keyToString(lyr.KeyboardKey.A) + ',' +"
         " lyr.isValidKeyboardKey(lyr.KeyboardKey.KeyNone) + ',' + lyr.defaultKeyIfNotValid(45, 65)",
         "Esc,A,false,65", true},
        {"lyr.input.JSControls.prototype.onClick === lyr.input.JSControls.prototype.onMousePress", "true", true},
        {"lyr.KeyboardKey.Esc + ',' + lyr.KeyboardKey.KeyNone + ',' + lyr.KeyboardKey.Z + ',' +"
         " lyr.KeyboardKey.Numeric9",
         "256,296,90,57", true},
        {"lyr.animations.easing.ATTT_InOutBounce + ',' + lyr.animations.easing.Types.ATTT_InSine", "30,1", true},
        {"new lyr.p2d.Bound(5)", "TypeError: Argument 0 is not a lyr::p2d::BoundType", false},
        {"new lyr.p2d.Bound(2, 10).dump()", "Bottom bound at 10", true},
        {"new lyr.p2d.Bound().clone().dump()", "Left bound at 0", true},
        {"new lyr.p2d.Line(0, 0, 2, 2).center()", "lyr::Point2D(1,1)", true},
        {"new lyr.p2d.Line(0, 0)", "TypeError: Arguments 0 and 1 must have type lyr::Point2D", false},
        {"new lyr.p2d.Line(1)", "TypeError: Argument 0 is not a lyr::p2d::Cutter2D instance", false},
        {"new lyr.p2d.Line(1, 2, 'a')", "TypeError: Could not match call arguments for lyr.p2d.Line constructor",
         false},
        {"new lyr.p2d.Line().setCutter(1, 2, 'a')",
         "TypeError: Could not match call arguments for lyr.p2d.Line.setCutter", false},
        {"new lyr.p2d.Line().rotate('a')", "TypeError: Could not match argument 1 with type double", false},
        {"var l = new lyr.p2d.Line(0, 0, 2, 0); l.resizeBy({x: 1, y: 5}); l.dump()", "Line at (-1, 0) - (3, 0)",
         true},
        {"var c = new lyr.p2d.Circle(); c.resizeBy({x: -3, y: 4}); c.radius()", "5", true},
        {"var c = new lyr.p2d.Circle(); c.resizeBy({x: -3, y: -4}); c.radius()", "-5", true},
        {"new lyr.p2d.Circle({x: 1, y: 2}, 3).dump()", "Circle with center (1,2) and radius 3", true},
        {"new lyr.p2d.Circle(5)", "TypeError: Argument 0 is not a lyr::Point2D", false},
        {"new lyr.p2d.Rectangle(5)", "TypeError: Argument 0 is not a lyr::Rect2D", false},
        {"new lyr.p2d.Rectangle(new lyr.Rect2D({x: 0, y: 0}, {x: 1, y: 0}, {x: 1, y: 1}, {x: 0, y: 1})).point(4)",
         "TypeError: Please, specify value in [0..3] range", false},
        {"var m = lyr.p2d.Matrix2x2;"
         "var p = m.multiply(m.counterclockwise(Math.PI / 2), {x: 1, y: 0});"
         "Math.round(p.x * 1e9) / 1e9 + ',' + Math.round(p.y * 1e9) / 1e9",
         "0,-1", true},
        {"lyr.p2d.isRect2D(null) + ',' + lyr.p2d.isPoint2D({x: 1, y: '2'})", "false,false", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        bool ok = false;
        const std::string text = dump(c.code, &ok);
        // Compared separately from the text, because an expected error message could otherwise be
        // produced by a script that simply returned it as a value.
        EXPECT_EQ(ok, c.ok) << text;
        EXPECT_EQ(text, c.expected);
        // Holds for failing rows too: neither the value, nor the error, nor the dump step may
        // leave anything on the stack.
        EXPECT_EQ(context.getTop(), 0);
    }
}

TEST_F(Library, BasicValueTypes)
{
    // There is no success flag here, since the one row that provokes an error catches it in the
    // script and returns its name.
    struct Case
    {
        const char* code;
        const char* expected;
    };
    // Corners of a rectangle run from the origin along x first: for (0, 0, 2, 1), p1 is (2,0), p2
    // is (2,1) and p3 is (0,1). The modulo of (3, 4) is 5, and the scalar product of (1, 2) and
    // (3, 4) is 3 + 8 = 11. Colour channels accept a number or a character, and an alpha that was
    // not given reads as an empty string, which converts to 0.
    const Case cases[] = {
        {"var p = new LyrPoint2D(); p.x + ',' + p.y", "0,0"},
        {"new LyrPoint2D(3, 4).distance(new LyrPoint2D(0, 0))", "5"},
        {"var p = new LyrPoint3I(1, 2, 3); p.z = 7; p", "lyr::Point3I(1,2,7)"},
        {"new LyrRect2D(new LyrPoint2D(0, 0), new LyrPoint2D(2, 1)).p1()", "lyr::Point2D(2,0)"},
        {"new LyrRect2D(0, 0, 2, 1).p3()", "lyr::Point2D(0,1)"},
        {"new LyrRect2I(0, 0, 2, 1).width()", "2"},
        {"new LyrRectPoint3D(0, 0, 2, 1).p2()", "lyr::Point3D(2,1,0)"},
        {"var c = new LyrColor(1, 2, 3); c.b = 200; c", "lyr::Color(1, 2, 200)"},
        {"var c = new LyrAColor(1, 2, 3); lyr.internal.uCharToInt(c.a) + ',' + c.a.length", "0,0"},
        {"LyrP2DBasis().x + ',' + LyrP2DBasis().y", "0.7071067811865476,0.7071067811865476"},
        {"LyrP2DOrtho(new LyrP2DVector(2, 0), 0)", "lyr::Point2D(0,-1)"},
        {"LyrP2DModulo({x: 3, y: 4}) + ',' + LyrP2DScalar({x: 1, y: 2}, {x: 3, y: 4})", "5,11"},
        {"var s = new LyrSize2D(1, 2); var t = s.clone(); t.width = 9; s.width + ',' + t.width", "1,9"},
        {"new LyrSize2I(3, 4)", "lyr::Size2I(3,4)"},
        {"new LyrP2DVector(1, 2)", "lyr::p2d::Vector(1,2)"},
        {"new LyrP2DVector(1, 2).x", "1"},
        {"new lyr.Rect2D(0, 0, 1, 1).to2i()", "lyr::Rect2I(lyr::Point2I(0,0), lyr::Point2I(1,0), lyr::Point2I(1,1), lyr::Point2I(0,1))"},
        {"try { new LyrPoint2D('a', 1) } catch (e) { e.name }", "TypeError"},
        {"var c = new LyrColor(0, 0, 0); c.g = 'A'; c.r = 255; lyr.internal.uCharToInt(c.r) + ',' + c.g", "255,A"},
        // Fields are own properties, methods inherited from one object shared by every point.
        {"JSON.stringify(new lyr.Point2D(1, 2))", "{\"x\":1,\"y\":2}"},
        {"var a = new lyr.Point2D(1, 2), b = new lyr.Point2D(3, 4);"
         "[a.hasOwnProperty('x'), a.hasOwnProperty('distance'), a.distance === b.distance,"
         " a instanceof lyr.Point2D, console.dump(a)].join()",
         "true,false,true,true,lyr::Point2D(1,2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(dump(c.code), c.expected);
    }
}

TEST_F(Library, NativeValuesWithoutALibraryTextAreDumpedWithTheirAddress)
{
    const std::string text = dump("context");
    // The address differs from run to run, so only its form can be checked. regex_match has to
    // cover the whole text, which rules out anything before or after the type name and address.
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(lyr::jsglue::Context \*\(0x[0-9a-f]+\))"))) << text;
}

TEST_F(Library, WrappedNativeObjectsConvertToAStringLikePlainObjects)
{
    // Their prototype value is a function: Function.prototype.toString, which refuses them, was in their chain.
    const char* const objects[] = {"new lyr.Sprite2D()", "lyr.Renderer.ref()", "new lyr.db.Database()", "context"};
    for (const char* object : objects) {
        SCOPED_TRACE(object);
        // Joins five checks into one string: an explicit conversion, concatenation from either
        // side, conversion as an array element, and the presence of toString. A conversion that
        // throws would show up as error text instead.
        const std::string code = std::string("var o = ") + object +
                                 "; [String(o), '' + o, o + '', [o].join(), typeof o.toString].join('|')";
        EXPECT_EQ(jsgluetesting::evalOrError(context, code),
                  "[object Object]|[object Object]|[object Object]|[object Object]|function");
    }
}

TEST_F(Library, EvalFromFileKeepsDeclarationsLocal)
{
    writeFile(root / "bin" / "local.js", "var declared = 1; assigned = 2; declared + assigned");
    // Both variables are visible inside the file, so 1 + 2 gives 3. Afterwards only the undeclared
    // assignment has become a global, while the var has disappeared with the evaluation.
    EXPECT_EQ(dump("context.evalFromFile('local.js')"), "3");
    EXPECT_EQ(dump("typeof declared + ',' + assigned"), "undefined,2");
    // The context.eval that scripts call hides its var declarations in the same way. The C++ eval
    // differs: there a var becomes a global.
    EXPECT_EQ(dump("context.eval('var inner = 4; inner * 2')"), "8");
    EXPECT_EQ(dump("typeof inner"), "undefined");
}

TEST_F(Library, SlurpAndSpitJSONRoundTrip)
{
    EXPECT_EQ(dump("lyr.spitJSON('data.json', {a: [1, 2]})"), "true");
    // The file is written in indented form with two spaces per level and one array element per
    // line. The exact text is compared, so a change in layout fails here even if the data still
    // reads back correctly.
    EXPECT_EQ(readFile((root / "bin" / "data.json").string()), "{\n  \"a\": [\n    1,\n    2\n  ]\n}");
    EXPECT_EQ(dump("lyr.slurpJSON('data.json').a[1]"), "2");
    // A file that does not exist yields null and no exception, so scripts can test the result
    // directly.
    EXPECT_EQ(dump("lyr.slurpJSON('absent.json')"), "null");
}

TEST_F(GameFolder, TheLibraryRunsToItsEndAndStopsAtAMissingGlobal)
{
    // Starts bare so that initialize runs inside the log capture below, where messages from
    // loading the library can be examined.
    lyr::jsglue::Context context(true);
    {
        ScopedLogCapture log;
        context.initialize();
        for (const auto& line : log->lines) {
            // Less severe lines are accepted. Only a CRITICAL one would mean that the library
            // stopped early.
            EXPECT_LT(line.priority, lyr::log::CRITICAL) << line.text;
        }
    }
    EXPECT_EQ(evalText(context, "typeof lyr.animations"), "object");

    // Without one of the globals it reads, the library stops there and names it in a CRITICAL line.
    lyr::String error;
    // Removes a global that the library reads while it loads. The library has already run once in
    // this context, so the next run meets a heap where everything but this name is present.
    ASSERT_TRUE(context.eval("delete LyrThread;", true, &error)) << error;
    {
        ScopedLogCapture log;
        EXPECT_FALSE(context.evalBuiltinLibrary());
        // Counts the matching lines because the missing name has to be reported exactly once,
        // neither lost nor repeated.
        int named = 0;
        for (const auto& line : log->lines) {
            named += line.priority == lyr::log::CRITICAL &&
                     std::regex_search(line.text, std::regex("identifier 'LyrThread' undefined"));
        }
        EXPECT_EQ(named, 1);
    }
    // What the library defined before the missing global stays; what follows it does not.
    EXPECT_EQ(evalText(context, "typeof console.dump + typeof lyr.fs.fileExists + typeof lyr.animations"),
              "functionfunctionundefined");
}

TEST_F(GameFolder, BareContextHasNoEngineGlobals)
{
    lyr::jsglue::Context context(true);
    EXPECT_EQ(evalText(context, "typeof LyrSlurp + typeof console + typeof context"),
              "undefinedundefinedundefined");
    lyr::String error, result;
    EXPECT_TRUE(context.dumpTopToString(error, result)) << "an empty stack dumps to nothing";
    EXPECT_EQ(result, "");
    // Without console the dump fails with an error instead of aborting.
    EXPECT_FALSE(context.evalAndDumpToString("1 + 1", error, result));
    EXPECT_NE(error, "");
    EXPECT_EQ(context.getTop(), 0);
    // Being bare is a lasting property of the context: a reset must not bring in the engine
    // globals that the constructor left out.
    context.reset();
    EXPECT_EQ(evalText(context, "typeof LyrSlurp"), "undefined");
}

TEST_F(GameFolder, EvalAndDump)
{
    ScopedLogCapture log; // the library misses the other exposures' globals here
    lyr::jsglue::Context context;
    lyr::String error, result;
    EXPECT_TRUE(context.evalAndDumpToString("1+1", error, result)) << error;
    EXPECT_EQ(result, "2");
    EXPECT_EQ(context.getTop(), 0);
    // The old text must be cleared by a failing call, otherwise a caller that looks only at the
    // result would take the previous value for the new one.
    result = "stale";
    EXPECT_FALSE(context.evalAndDumpToString("throw new Error('boom')", "named.js", error, result));
    EXPECT_EQ(result, "");
    EXPECT_NE(error.find("boom"), std::string::npos);
    EXPECT_EQ(context.getTop(), 0);
    // The script itself succeeds and yields 1, but it has replaced the function that produces the
    // dump. The call must still report failure and leave the stack empty. It comes last because
    // dumping no longer works in this context.
    EXPECT_FALSE(context.evalAndDumpToString("console.dump = 5; 1", error, result));
    EXPECT_EQ(context.getTop(), 0);
}

TEST_F(GameFolder, EvalFromFileFindsFilesInsideTheGameFolderOnly)
{
    ScopedLogCapture log;
    lyr::jsglue::Context context;
    writeFile(root / "bin" / "here.js", "40 + 2");
    writeFile(root / "scripts" / "main.js", "'main'");
    // Placed beside the game folder, under a name derived from it. From root/bin it is reached as
    // "../../" followed by that name, so the file really exists when access to it is refused.
    writeFile(root.parent_path() / (root.filename().string() + "_outside.js"), "'outside'");
    struct Case
    {
        std::string path;
        bool ok;
        std::string expected; // the value, or the error
    };
    // Backslashes are accepted as separators and lead to the same file as slashes. A path outside
    // the tree gets the same "does not exist" message as a missing file, so a script cannot learn
    // from the error whether something is there.
    const Case cases[] = {
        {"here.js", true, "42"},
        {"../scripts/main.js", true, "main"},
        {"..\\scripts\\main.js", true, "main"},
        {(root / "bin" / "here.js").string(), true, "42"},
        {"missing.js", false, "File \"missing.js\" does not exist"},
        {(root / "bin" / "missing.js").string(), false,
         "File \"" + (root / "bin" / "missing.js").string() + "\" does not exist"},
        {"/etc/passwd", false, "File \"/etc/passwd\" does not exist"},
        {"../../" + root.filename().string() + "_outside.js", false,
         "File \"../../" + root.filename().string() + "_outside.js\" does not exist"},
        {"bin", false, "File \"bin\" does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A leftover text shows that success empties the string and that failure replaces it.
        lyr::String error = "stale";
        // Taken before the call so that both outcomes can be checked as a difference: one more
        // value on success, none on failure.
        const int top = context.getTop();
        // Must stop the test on a mismatch, since the success branch reads and pops a value that
        // would not be there.
        ASSERT_EQ(context.evalFromFile(c.path, false, &error), c.ok);
        if (c.ok) {
            EXPECT_EQ(error, "");
            ASSERT_EQ(context.getTop(), top + 1) << "the completion value stays when the heap is not cleaned";
            EXPECT_EQ(std::string(duk_safe_to_string(context.context(), -1)), c.expected);
            duk_pop(context.context());
        } else {
            EXPECT_EQ(error, c.expected);
            EXPECT_EQ(context.getTop(), top);
        }
    }
    int refused = 0;
    for (const auto& line : log->lines) {
        refused += line.priority == lyr::log::WARNING && line.text.find("outside the game folder") != std::string::npos;
    }
    // The script-side message hides the reason for a refusal, so the log is where it can be told
    // apart from a missing file. Only /etc/passwd and the file beside the tree count; the missing
    // files inside it produce no such warning.
    EXPECT_EQ(refused, 2) << "the two paths outside the tree are named in a warning";
    EXPECT_TRUE(context.evalFromFile("here.js", true, nullptr));
    EXPECT_EQ(context.getTop(), 0);
    // This file lies outside root, so removing the tree would not take it along.
    fs::remove(root.parent_path() / (root.filename().string() + "_outside.js"));
}

TEST_F(GameFolder, FileNatives)
{
    ScopedLogCapture log;
    lyr::jsglue::Context context;
    struct Case
    {
        const char* code;
        const char* expected;
    };
    // Order matters at the start: the first row creates notes.txt, which the next two rely on.
    // Paths that are missing or refused give null or false, whereas an argument of the wrong type
    // raises an error naming its position. Joining 'a/b' with '../c' drops the b and gives "a/c".
    const Case cases[] = {
        {"LyrSpit('notes.txt', 'hello')", "true"},
        {"LyrSlurp('notes.txt')", "hello"},
        {"LyrUtilFileExists('notes.txt')", "true"},
        {"LyrUtilFileExists('/etc/passwd')", "false"},
        {"LyrSlurp('/etc/passwd')", "null"},
        {"LyrSlurp('nowhere.txt')", "null"},
        {"LyrSpit('../../escape.txt', 'x')", "false"},
        {"LyrUtilPathDelimiter()", "/"},
        {"LyrUtilConcatPaths('a/b', '../c')", "a/c"},
        {"LyrUtilIsAbsolutePath('/x')", "true"},
        {"try { LyrSlurp(5) } catch (e) { e.message }",
         "Invalid type passed for argument #1. Argument #1 must have type lyr::String"},
        {"try { LyrSpit('a', 5) } catch (e) { e.message }",
         "Invalid type passed for argument #2. Argument #2 must have type lyr::String"},
        {"LyrInternalIsNativeObject(1) + ',' + LyrInternalIsNativeObject({}) + ',' + "
         "LyrInternalIsNativeObject(context)",
         "false,false,true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        lyr::String error;
        EXPECT_EQ(evalText(context, c.code, &error), c.expected) << error;
    }
    // From root/bin, two steps up lead to the parent of root, so this is where the refused write
    // would have landed.
    EXPECT_FALSE(fs::exists(root.parent_path() / "escape.txt"));
}

// Symbolic links are followed before the inside test: a link in the game folder leading out reaches nothing.
TEST_F(GameFolder, SymbolicLinksLeadingOutOfTheGameFolderAreRefused)
{
    ScopedLogCapture log;
    lyr::jsglue::Context context;
    const fs::path outside = root.parent_path() / (root.filename().string() + "_outside");
    writeFile(outside / "secret.js", "'secret'");
    fs::create_symlink(outside / "secret.js", root / "bin" / "secret.js");
    // Links a whole folder, so the path below it looks like an ordinary one. The row
    // 'out/secret.js' therefore fails only if links in the middle of a path are resolved as well,
    // not just the last part.
    fs::create_symlink(outside, root / "bin" / "out");
    writeFile(root / "data" / "inner.txt", "inner");
    // The counterpart that stays within the tree. Following links must not turn into refusing them
    // all.
    fs::create_symlink(root / "data", root / "bin" / "in");
    struct Case
    {
        const char* code;
        const char* expected;
    };
    // The last row writes through the link and reads back through the real folder,
    // '../data/written.txt', which proves that the data went to the link's target.
    const Case cases[] = {
        {"LyrSlurp('secret.js')", "null"},
        {"LyrSlurp('out/secret.js')", "null"},
        {"LyrUtilFileExists('out/secret.js')", "false"},
        {"LyrSpit('out/planted.txt', 'x')", "false"},
        {"LyrSpit('secret.js', 'x')", "false"},
        {"typeof LyrContextEvalFromFile(new LyrContext(), 'secret.js')", "error"},
        // A link that stays inside is followed.
        {"LyrSlurp('in/inner.txt')", "inner"},
        {"LyrSpit('in/written.txt', 'w') + ' ' + LyrSlurp('../data/written.txt')", "true w"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        lyr::String error;
        const std::string result = evalText(context, c.code, &error);
        // evalText gives an empty string when the script throws, and this is shown as "error" so
        // that the row can name it.
        EXPECT_EQ(result.empty() ? std::string("error") : result, c.expected) << error;
    }
    lyr::String error;
    EXPECT_FALSE(context.evalFromFile("secret.js", true, &error));
    EXPECT_FALSE(fs::exists(outside / "planted.txt"));
    // The write to 'secret.js' was refused, so the file behind the link must still have its first
    // content.
    EXPECT_EQ(readFile((outside / "secret.js").string()), "'secret'");
    fs::remove_all(outside);
}

// Every writer a script reaches is judged where its write lands: the links at the path are followed to their end, a
// dangling one too, so a link to nothing outside leads nowhere while one inside is written through; a FIFO, a
// device or a folder at the path is left as it is. Each refusal is named in a warning.
TEST_F(Library, ScriptWritesLandInsideTheGameFolderOnly)
{
    const fs::path bin = root / "bin";
    const fs::path data = root / "data";
    const fs::path outside = root.parent_path() / (root.filename().string() + "_outside");
    // The one path that the writers are given, as "x.json" relative to bin. The rows differ only
    // in what lies there beforehand.
    const fs::path path = bin / "x.json";
    struct Writer
    {
        const char* name;
        const char* code; // writes "x.json" and yields whether it did
    };
    // Three independent ways for a script to write a file. All of them have to obey the same rule,
    // so each is run against each row.
    const Writer writers[] = {
        {"LyrSpit", "LyrSpit('x.json', 'new')"},
        {"a database's saveToFile", "new LyrDBDatabase().saveToFile('x.json')"},
        {"a log file target's open", "new LyrLogFileTarget().open('x.json')"},
    };
    struct Row
    {
        const char* name;
        std::function<void()> place; // what lies at bin/x.json
        /// The file written; empty when nothing may be.
        fs::path written;
    };
    const Row rows[] = {
        {"a dangling link out", [&] { fs::create_symlink(outside / "new.json", path); }, {}},
        {"a dangling link in", [&] { fs::create_symlink(data / "new.json", path); }, data / "new.json"},
        {"a chain of links out",
         [&] {
             // A relative link target is resolved from the folder of the link, so "y.json" means
             // bin/y.json, which in turn points outside. Looking only at the first link would make
             // this chain seem harmless.
             fs::create_symlink("y.json", path);
             fs::create_symlink(outside / "new.json", bin / "y.json");
         },
         {}},
        {"a chain of links in",
         [&] {
             // From bin this leads to data/y.json, and from there "new.json" means data/new.json.
             // The file must appear there, at the end of the chain.
             fs::create_symlink("../data/y.json", path);
             fs::create_symlink("new.json", data / "y.json");
         },
         data / "new.json"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, {}},
        {"a link to /dev/null", [&] { fs::create_symlink("/dev/null", path); }, {}},
        {"a folder", [&] { fs::create_directories(path / "inside"); }, {}},
    };
    for (const Writer& writer : writers) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(writer.name) + ", " + row.name);
            // Starts each combination of writer and row with three empty folders. remove_all
            // deletes a link itself and not what it points to, so links left by the previous row
            // cannot damage anything.
            for (const fs::path& folder : {bin, data, outside}) {
                fs::remove_all(folder);
                fs::create_directories(folder);
            }
            row.place();
            // symlink_status does not follow links, so this records what lies at the path itself.
            // The later comparison would notice a writer that replaced a link with a regular file,
            // even if the content were right.
            const fs::file_type kind = fs::symlink_status(path).type();
            ScopedLogCapture log;
            std::optional<lyrtest::FifoRelease> release;
            if (kind == fs::file_type::fifo) {
                // Opening a FIFO for writing normally blocks until a reader appears. The helper
                // has to be in place before the script runs, so that a writer which does open it
                // fails the test instead of hanging it.
                release.emplace(path.string());
            }
            const std::string result = evalText(context, writer.code);
            if (release) {
                EXPECT_FALSE(release->finish()) << "the write waited on the FIFO";
            }
            EXPECT_EQ(result, row.written.empty() ? "false" : "true");
            EXPECT_EQ(fs::symlink_status(path).type(), kind) << "left as it was";
            // Checks without following links, so that even a dangling link created outside would
            // be found.
            EXPECT_FALSE(fs::exists(fs::symlink_status(outside / "new.json")));
            if (row.written.empty()) {
                bool named = false;
                for (const auto& line : log->lines) {
                    named = named || (line.priority == lyr::log::WARNING &&
                                      line.text.find("\"x.json\"") != std::string::npos);
                }
                EXPECT_TRUE(named) << "a warning names the path";
            } else {
                // The target must be a regular file in its own right and not another link, since
                // the status is taken without following.
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(row.written)));
            }
            for (const fs::path& folder : {bin, data}) {
                for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
                    // Neither a finished nor a refused write may leave a partial file behind, so
                    // both folders inside the tree are searched after each case.
                    EXPECT_EQ(entry.path().filename().string().find(".lyr-partial-"), std::string::npos)
                        << entry.path();
                }
            }
        }
    }
    fs::remove_all(outside);
}

// Without a known game folder, or with one that is "/", nothing is reachable.
TEST_F(GameFolder, WithoutAGameFolderEveryPathIsRefused)
{
    ScopedLogCapture log;
    lyr::jsglue::Context context;
    writeFile(root / "bin" / "here.txt", "here");
    // An absolute path beside the game folder that is writable in principle, so a file there would
    // prove that a refusal failed.
    const std::string anywhere = (root.parent_path() / (root.filename().string() + "_anywhere.txt")).string();
    // Clears the configured root. The setters used here act on no particular context, and the one
    // created above has to follow their changes.
    lyr::jsglue::Context::setFileRoot("");
    // Three values that give no usable game folder: the parent of "/zelt" is "/", "/" has no
    // parent but itself, and a relative path names no fixed place.
    for (const char* folder : {"/zelt", "/", "relative/bin"}) {
        SCOPED_TRACE(folder);
        lyr::os::set_executable_folder(folder);
        // here.txt exists and was written by this test, so null can only mean refusal and not a
        // missing file.
        EXPECT_EQ(evalText(context, "String(LyrSlurp('" + (root / "bin" / "here.txt").string() + "'))"), "null");
        EXPECT_EQ(evalText(context, "LyrSpit('" + anywhere + "', 'x')"), "false");
    }
    // Setting the root to "/" explicitly must not open the whole file system either.
    lyr::jsglue::Context::setFileRoot("/");
    EXPECT_EQ(evalText(context, "String(LyrSlurp('" + (root / "bin" / "here.txt").string() + "'))"), "null");
    EXPECT_FALSE(fs::exists(anywhere));
    EXPECT_TRUE(log->contains("Scripts may not reach the path \"" + anywhere + "\": the game folder is unknown"));
}

TEST_F(GameFolder, EvaluationInAnotherContext)
{
    ScopedLogCapture log;
    lyr::jsglue::Context context;
    struct Case
    {
        const char* code;
        const char* expected;
    };
    // The global other is created in the second row and used by the two that follow. Its variable
    // shared stays in its own heap, so the calling context sees undefined. An error from the other
    // context is raised again in the caller with the full text as its message, hence the split at
    // the first newline. In the last row a context evaluates in itself while already running.
    const Case cases[] = {
        {"try { LyrContextEval({}, '1') } catch (e) { e.message }",
         "Invalid type passed for argument #1. Argument #1 must have type lyr::jsglue::Context*"},
        {"var other = new LyrContext(); LyrContextEval(other, 'var shared = 5'); typeof shared", "undefined"},
        {"try { LyrContextEval(other, 'throw new Error(\"far\")') } catch (e) { e.message.split('\\n')[0] }",
         "Error: far"},
        {"try { LyrContextEvalFromFile(other, 'missing.js') } catch (e) { e.message }",
         "File \"missing.js\" does not exist"},
        {"LyrContextEval(context, 'nested = 7'); nested", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        lyr::String error;
        EXPECT_EQ(evalText(context, c.code, &error), c.expected) << error;
    }
}

TEST(EngineContext, ClassBindingsAreStoredUnderThePointerNameToo)
{
    lyr::jsglue::Context context(true);
    EXPECT_TRUE(context.addClassBinding("Thing", new jsglue::ClassBinding()));
    // A plain name is stored twice, so that both "Thing" and "Thing *" lead to a binding.
    EXPECT_NE(context.getClassBinding("Thing"), nullptr);
    EXPECT_NE(context.getClassBinding("Thing *"), nullptr);
    auto* again = new jsglue::ClassBinding();
    EXPECT_FALSE(context.addClassBinding("Thing", again));
    // A refused binding remains the caller's, so it has to be deleted here. The accepted ones are
    // left to the context.
    delete again;
    // A name that already ends in " *" is stored as it is: no second star is added, and the name
    // without the star is not registered either.
    EXPECT_TRUE(context.addClassBinding("Other *", new jsglue::ClassBinding()));
    EXPECT_EQ(context.getClassBinding("Other * *"), nullptr);
    EXPECT_EQ(context.getClassBinding("Other"), nullptr);
}

TEST_F(GameFolder, ResetRestoresTheEngineGlobals)
{
    ScopedLogCapture log;
    lyr::jsglue::Context context;
    EXPECT_EQ(evalText(context, "mine = 1; typeof mine"), "number");
    // Discards what scripts have defined, here mine, and then installs the natives and the script
    // library again. console.dump stands for the library, which has to be evaluated anew after the
    // natives it reads are back.
    context.reset();
    EXPECT_EQ(evalText(context, "typeof mine + ',' + typeof LyrSlurp + ',' + typeof console.dump"),
              "undefined,function,function");
}
