// The game's general natives called from script on the game's context: look-ups, texts, numbers, instances,
// delayed tasks, keyboard events, the story flag and the script queue; the native table they are rows of.
#include "game/game.h"
#include "game/keymapping.h"
#include "game/maintheme.h"
#include "game/natives/gamenatives.h"
#include "utils/cp1251.h"
#include "utils/resourcetransferprocess.h"

#include "../scriptedgametesting.h"
#include "tests/irrklang/tone.h"

#include "animations/animationsanimations.h"
#include "animations/animationsgeometry.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "core/refcountable.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "font/font.h"
#include "input/controls.h"
#include "jsglue/values.h"
#include "os/clock.h"
#include "os/irrklang/control.h"
#include "os/irrklang/irrklang.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/folder.h"
#include "resource/resourcefile.h"
#include "resource/tree.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "sound/engine.h"
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

using gametesting::LogCapture;
using lyr::animations::Instance;

/// Measures a text as its length times the font size wide and the font size high.
class MeasuringFont : public lyr::Font
{
public:
    void render(const lyr::String&, const lyr::Point2D&, int) override {}
    void fillGeometries(const GeometryRenderData&, lyr::os::GLFontGeometries*, const lyr::String&,
                        const lyr::Point2D&, int) override
    {
    }
    lyr::Size2D size(const lyr::String& text, int) override
    {
        // The third argument, the size a caller may pass, is ignored: the result depends on the
        // text and the font's own current size. At font size 12, 'abcd' measures 4 * 12 = 48 wide
        // and 12 high, which is the 48x12 that the look-up test expects.
        return lyr::Size2D(static_cast<double>(text.size() * fontSize()), fontSize());
    }
    float ascent() override { return 0.0f; }
    bool load(lyr::resource::ResourceFile&, lyr::Renderer*, const picojson::value&) override { return true; }
};

// Every test gets a new fixture, so each starts with its own game, the natives registered on that
// game's context and an empty script array to record into. Changes to the config, the trees or the
// script globals do not reach the next test.
class GeneralNatives : public gametesting::ScriptedGameTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the registration below needs the game and its
        // context.
        gametesting::ScriptedGameTest::SetUp();
        game::natives::registerNatives(game, game->context(), 1, 111);
        // Script callbacks push a word into this global array and the tests read it back with
        // order.join(). One string comparison then checks both which callbacks ran and in what
        // order; an empty string means that none has run.
        run("var order = [];");
    }

    lyr::resource::Folder* defaultRoot() { return renderer.tree("")->root(); }
};

TEST_F(GeneralNatives, TheTableIsNumberedInOrderAndRegistersAnySubset)
{
    const auto& table = game::natives::nativeTable();
    std::set<std::string> names;
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].name);
        // insert() reports false for a name already in the set, so a duplicate fails at its second
        // row, and the trace names it.
        EXPECT_TRUE(names.insert(table[i].name).second);
        if (i > 0) {
            // The numbers must rise strictly from row to row, so no two rows share one; gaps are
            // allowed. The first row is skipped because it has no predecessor and i - 1 would wrap
            // around for an unsigned index.
            EXPECT_LT(table[i - 1].number, table[i].number);
        }
    }

    // Only the rows asked for reach a context; an unknown name registers nothing.
    lyr::jsglue::Context other(true);
    // This context lives on the stack, so the test takes a reference of its own. Code that takes
    // and drops a reference to it then cannot bring the count down to zero.
    other.addRef();
    // One unknown name makes the whole call report false, even next to a name the table does have.
    EXPECT_FALSE(game::natives::registerNatives(game, &other, {"floor", "no_such_native"}));
    EXPECT_TRUE(game::natives::registerNatives(game, &other, {"floor", "point_distance"}));
    for (const char* code : {"typeof floor", "typeof point_distance", "typeof ceil"}) {
        SCOPED_TRACE(code);
        lyr::String value;
        ASSERT_TRUE(other.eval(code, false, nullptr));
        // eval leaves its result on top of the Duktape stack. The text is copied before the pop
        // because the pointer from duk_get_string belongs to the heap and may not outlive the
        // value.
        value = duk_get_string(other.handle(), -1);
        duk_pop(other.handle());
        // "ceil" was not in either list, so it has to stay undefined here: registering a subset
        // must not bring in the rest of the table.
        EXPECT_EQ(std::string(value), std::string(code) == "typeof ceil" ? "undefined" : "function");
    }

    // The scripting_context global is set up by this separate call, not by registerNatives. Its
    // renderer member is a function, so a script has to call it to get at the renderer.
    game::natives::defineScriptingContext(game->context());
    EXPECT_EQ(text("typeof scripting_context.renderer"), "function");
}

TEST_F(GeneralNatives, ValuesFromScript)
{
    struct Case
    {
        const char* name;
        const char* expression;  // gives a text
        const char* expected;
    };
    // The value of the last statement is compared, so numbers are turned into text with '' + and
    // calls without a useful result end in 'done', which shows that they returned without
    // throwing. The mixed points give 6 / 3 = 2 and 9 / 3 = 3. floor(-2.5) is -3, not -2, as it
    // rounds down and does not cut off the fraction. The random cases draw 500 values: rand_int
    // may return both bounds, rand_double must stay below the larger. -2147483648 is INT32_MIN,
    // the result for a loop that did not start.
    const Case cases[] = {
        {"middle of none", "var p = middle_point_between([]); p.x + ',' + p.y", "0,0"},
        {"middle of one", "var p = middle_point_between([{x: 2, y: 4}]); p.x + ',' + p.y", "2,4"},
        {"middle of two", "var p = middle_point_between([{x: 0, y: 0}, {x: 2, y: 4}]); p.x + ',' + p.y", "1,2"},
        {"middle of wrapped points", "var p = middle_point_between([new lyr.Point2D(1, 1), {x: 2, y: 3}, {x: 3, y: 5}]);"
                                     " p.x + ',' + p.y", "2,3"},
        {"distance", "'' + point_distance({x: 1, y: 1}, {x: 4, y: 5})", "5"},
        {"floor", "floor(2.5) + ',' + floor(-2.5)", "2,-3"},
        {"ceil", "ceil(2.1) + ',' + ceil(-2.1)", "3,-2"},
        {"atan2 takes y first", "(atan2(1, 0) === Math.PI / 2) + ',' + atan2(0, -1).toFixed(5)", "true,3.14159"},
        {"rand_int in either order",
         "var lo = 99, hi = -99; for (var i = 0; i < 500; ++i) { var v = rand_int(5, 1);"
         " if (v !== Math.floor(v)) throw new Error('fraction'); lo = Math.min(lo, v); hi = Math.max(hi, v); }"
         " (lo >= 1) + ',' + (hi <= 5)", "true,true"},
        {"rand_double below the larger",
         "var ok = true; for (var i = 0; i < 500; ++i) { var v = rand_double(2, 1); ok = ok && v >= 1 && v < 2; }"
         " '' + ok", "true"},
        {"unknown sound", "_play_sound('no/such/sound'); 'done'", "done"},
        {"unknown looped sound", "'' + _scripted_play_looped_sound('no/such/sound')", "-2147483648"},
        {"cancelling an unknown handle", "_scripted_cancel_looped_sound(12); 'done'", "done"},
        {"unknown theme", "_game_play_theme('no/such/theme'); _game_stop_theme(); 'done'", "done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(c.expression), c.expected);
    }
}

TEST_F(GeneralNatives, LanguageStrings)
{
    const std::string russian = "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82";  // "Привет" in UTF-8
    // The same word in the code page takes one byte for each letter: the 12 UTF-8 bytes above
    // become 6.
    const std::string cp1251 = "\xcf\xf0\xe8\xe2\xe5\xf2";
    struct Case
    {
        const char* name;
        unsigned int language;
        std::vector<std::string> texts;
        std::string expected;
    };
    // Only entry 1 is converted. Entry 0 comes back byte for byte even when it holds Russian text,
    // both in English and as the fallback for a Russian player, so the third case expects UTF-8
    // and not the code page bytes.
    const Case cases[] = {
        {"English takes entry 0 unchanged", 0, {russian, "second"}, russian},
        {"Russian takes entry 1 in code page 1251", 1, {"Hello", russian}, cp1251},
        {"Russian without entry 1 takes entry 0", 1, {russian}, russian},
        {"an empty list gives the empty text", 1, {}, ""},
        {"an empty list in English", 0, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The natives were registered once in SetUp, so changing the language here works only
        // because get_lang_string reads the config at each call.
        game->config().m_language = c.language;
        lyr::Vector<lyr::String> texts;
        for (const std::string& t : c.texts) {
            texts.push_back(t);
        }
        setGlobal<lyr::Vector<lyr::String>>("texts", texts);
        EXPECT_EQ(text("get_lang_string(texts)"), c.expected);
    }
}

// A Russian text whose first letter is "я" (0xFF in the code page, Duktape's mark of a hidden symbol) reaches the
// script as a string: it concatenates, compares and indexes as one, and handed back to a native it is the same
// code page text.
TEST_F(GeneralNatives, CodePageTextsStartingWithTheSymbolMarkAreStrings)
{
    // Language 1 selects the entry that is converted to the code page. With language 0 the calls
    // below would return "apple" and never meet the 0xFF byte.
    game->config().m_language = 1;
    struct Case
    {
        const char* name;
        std::string russian;  // UTF-8
        const char* length;
        bool marked;
    };
    const Case cases[] = {
        {"a word", "\xd1\x8f\xd0\xb1\xd0\xbb\xd0\xbe\xd0\xba\xd0\xbe", "6", true},  // "яблоко"
        {"the letter alone", "\xd1\x8f", "1", true},
        {"with Latin after it", "\xd1\x8f ok", "4", true},
        {"a capital", "\xd0\xaf\xd0\xba", "2", false},  // "Як": 0xDF, never a mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setGlobal<lyr::Vector<lyr::String>>("texts", lyr::Vector<lyr::String>{"apple", c.russian});
        EXPECT_EQ(text("typeof get_lang_string(texts)"), "string");
        // error() gives "<no error>" when the code throws nothing. Were the text taken for a
        // symbol, this concatenation would throw a TypeError, since JavaScript does not convert
        // symbols to strings implicitly.
        EXPECT_EQ(error("var label = 'Label: ' + get_lang_string(texts);"), "<no error>");
        EXPECT_EQ(text("'' + (get_lang_string(texts) === get_lang_string(texts))"), "true");
        // The length counts characters, not UTF-8 bytes: the lone letter is two bytes in the
        // source text but has length 1, and with " ok" after it the length is 4.
        EXPECT_EQ(text("'' + get_lang_string(texts).length"), c.length);
        // For the marked texts the script must see the same first character as in the unconverted
        // entry of the array. The capital does not begin with the mark and is not held to this.
        if (c.marked) {
            EXPECT_EQ(text("'' + (get_lang_string(texts).charAt(0) === texts[1].charAt(0))"), "true");
        }
        EXPECT_EQ(text("'' + ({}[get_lang_string(texts)] === undefined)"), "true");
        // Handed back to a native: the code page bytes.
        EXPECT_EQ(value<lyr::String>("get_lang_string(texts)"), utf8_to_cp1251(c.russian));
        // Here the script has built a new string from the result. It must convert to the same
        // bytes, so the way back cannot depend on receiving the very value that the native
        // returned.
        EXPECT_EQ(value<lyr::String>("'' + get_lang_string(texts)"), utf8_to_cp1251(c.russian));
    }
}

// The game's natives that take numbers refuse one that is not finite with a WARNING naming the native and change
// nothing (a delay is taken as 0 instead); a font size outside 1 to 4 times the window's height is refused too. The
// maths natives give NaN for NaN.
TEST_F(GeneralNatives, NumbersThatAreNotFiniteAreRefusedWithAWarningNamingTheNative)
{
    lyr::Ref<MeasuringFont> font(new MeasuringFont());
    // A starting size of 10 that no case below asks for: if a refused call still changed the font,
    // the check at the end of the loop would show it.
    font->setSize(10);
    ASSERT_TRUE(defaultRoot()->addResource("Mono", font.get(), true));
    const double height = renderer.settings()->height();
    // The limit follows the window, so it is computed and not written out. A height of 600, for
    // instance, would allow sizes up to 2400, and 2401 would be the first one refused.
    const std::string largest = std::to_string(static_cast<int>(4 * height));
    struct Case
    {
        std::string code;
        const char* result;
        std::string warning;  // empty: none
    };
    // Argument numbers in the warnings count from 1. A refused call returns undefined instead of
    // throwing, so the script goes on. A point is checked alike whether it is a plain object or a
    // wrapped lyr.Point2D. The add_panning_sprite rows also pass null as the first argument, yet
    // the bad number is the only thing warned about. In the last row the NaN stays in x, and y is
    // still 1.
    const Case cases[] = {
        {"'' + rand_double(NaN, 1)", "undefined", "rand_double: a number that is not finite (argument 1) is refused"},
        {"'' + rand_int(0, Infinity)", "undefined", "rand_int: a number that is not finite (argument 2) is refused"},
        {"'' + get_text_size('Mono', NaN, 'abc')", "undefined",
         "get_text_size: a font size of nan (argument 2) is outside 1 to " + largest + ": refused"},
        {"'' + get_text_size('Mono', 0, 'abc')", "undefined",
         "get_text_size: a font size of 0 (argument 2) is outside 1 to " + largest + ": refused"},
        {"'' + get_text_size('Mono', -1, 'abc')", "undefined",
         "get_text_size: a font size of -1 (argument 2) is outside 1 to " + largest + ": refused"},
        {"'' + get_text_size('Mono', " + largest + " + 1, 'abc')", "undefined",
         "get_text_size: a font size of " + std::to_string(static_cast<int>(4 * height) + 1) +
             " (argument 2) is outside 1 to " + largest + ": refused"},
        {"add_panning_sprite(null, 'x', new lyr.Rect2D(0, 0, 1, 1), {x: NaN, y: 0}, 100); 'done'", "done",
         "add_panning_sprite: a number that is not finite (argument 4) is refused"},
        {"add_panning_sprite(null, 'x', new lyr.Rect2D(0, 0, 1, 1), new lyr.Point2D(0, Infinity), 100); 'done'",
         "done", "add_panning_sprite: a number that is not finite (argument 4) is refused"},
        {"add_panning_sprite(null, 'x', new lyr.Rect2D(0, NaN, 1, 1), {x: 1, y: 0}, 100); 'done'", "done",
         "add_panning_sprite: a number that is not finite (argument 3) is refused"},
        {"'' + floor(NaN) + ',' + atan2(NaN, 1)", "NaN,NaN", ""},
        {"var p = middle_point_between([{x: NaN, y: 1}]); '' + p.y", "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A new capture for each case, so the count of warnings below belongs to this call alone.
        LogCapture log;
        EXPECT_EQ(text(c.code), c.result);
        const std::vector<gametesting::Logged> warnings = log.atLeast(lyr::log::WARNING);
        if (c.warning.empty()) {
            EXPECT_TRUE(warnings.empty());
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0].text, c.warning);
        }
        // get_text_size sets the size on the font that all users of the resource share, so a
        // refused size has to be turned down before it gets there.
        EXPECT_EQ(font->fontSize(), 10u) << "the shared font keeps its size";
    }
    // The largest size is taken.
    EXPECT_EQ(text("'' + get_text_size('Mono', " + largest + ", 'a').height"), largest);

    // A delay that is not a number fires at the next frame.
    LogCapture log;
    run("var fired = 0; _add_delayed_task(NaN, function() { fired += 1; });"
        "_add_delayed_task(-Infinity, function() { fired += 1; });");
    frame(1);
    // The second frame shows that each task fires once: the count stays at 2 instead of growing to
    // 4. The two warnings checked below are one for each bad delay.
    frame(1);
    EXPECT_EQ(text("'' + fired"), "2");
    EXPECT_EQ(log.atLeast(lyr::log::WARNING).size(), 2u);
}

TEST_F(GeneralNatives, ResourceLookUps)
{
    // Sprite options whose corners are not in order.
    lyr::Ref<lyr::Sprite2D::Options> options(new lyr::Sprite2D::Options());
    // The size is the extent of all four corners, whatever their order: x runs from -10 to 30,
    // which is 40 wide, and y from -15 to 45, which is 60 high. Subtracting two fixed corners
    // would give other numbers, even negative ones.
    options->Rectangle = lyr::Rect2D(lyr::Point2D(30, 5), lyr::Point2D(10, 45), lyr::Point2D(-10, 20),
                                     lyr::Point2D(25, -15));
    ASSERT_TRUE(defaultRoot()->addResource("ui/panel", options.get(), true));

    lyr::Ref<MeasuringFont> font(new MeasuringFont());
    font->setSize(10);
    ASSERT_TRUE(defaultRoot()->addResource("Mono", font.get(), true));

    // An animation only in a subtree, and a resource of another class under its name in the root.
    lyr::Ref<lyr::resource::Tree> subtree(new lyr::resource::Tree(&renderer));
    lyr::Ref<lyr::animations::Rotate> spin(new lyr::animations::Rotate());
    ASSERT_TRUE(subtree->root()->addResource("spin", spin.get(), true));
    ASSERT_TRUE(renderer.tree("")->addSubtree(subtree.get()));
    lyr::Ref<lyr::Sprite2D::Options> decoy(new lyr::Sprite2D::Options());
    // A look-up that stopped at the first match by name could end at this object, which is no
    // animation, and give null. The query must match the class as well and still reach the one in
    // the subtree.
    ASSERT_TRUE(defaultRoot()->addResource("spin", decoy.get(), true));
    setGlobal<lyr::animations::Animation*>("spin", spin.get());

    struct Case
    {
        const char* name;
        const char* expression;
        const char* expected;
    };
    // A missing resource and one of the wrong class give the same answer, a size of 0x0 or null,
    // so a script cannot tell them apart and needs no try block.
    const Case cases[] = {
        {"sprite size", "var s = get_sprite_size('ui/panel'); s.width + 'x' + s.height", "40x60"},
        {"sprite size of missing options", "var s = get_sprite_size('ui/none'); s.width + 'x' + s.height", "0x0"},
        {"sprite size of a resource of another class", "var s = get_sprite_size('Mono'); s.width + 'x' + s.height",
         "0x0"},
        {"text size of a missing font", "var s = get_text_size('Nope', 12, 'abc'); s.width + 'x' + s.height",
         "0x0"},
        {"text size of a known font", "var s = get_text_size('Mono', 12, 'abcd'); s.width + 'x' + s.height",
         "48x12"},
        {"animation found only in a subtree", "'' + (query_tree_animation('spin') === null)", "false"},
        {"missing animation", "'' + query_tree_animation('none')", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(c.expression), c.expected);
    }
    // The font keeps the size of the last call for every later user.
    EXPECT_EQ(font->fontSize(), 12u);
    // The pointer survives the trip through the script: what comes back is the very object stored
    // in the subtree, not a copy.
    EXPECT_EQ(value<lyr::animations::Animation*>("query_tree_animation('spin')"), spin.get());

    // The mark is kept by name in the game's upload process. No texture of this name has been
    // added here, so a script can set it before the texture exists.
    run("make_texture_repeatable('textures/tiles');");
    EXPECT_TRUE(game->uploadProcess()->isRepeatable("textures/tiles"));
    EXPECT_FALSE(game->uploadProcess()->isRepeatable("textures/other"));
    renderer.tree("")->removeSubtree(subtree.get());
}

TEST_F(GeneralNatives, DatabaseQueriesGiveTheFirstObjectOfTheClass)
{
    // The table and its objects are created with new and not deleted in this test; they are held
    // by the containers they are added to. The raw pointers compared below are good only while the
    // database and its table live.
    lyr::Ref<lyr::db::Database> database(new lyr::db::Database());
    auto* table = new lyr::db::Table();
    ASSERT_TRUE(database->addTable("objects", table));
    auto* sprite = new lyr::Sprite2D();
    sprite->setObjectName("title");
    table->add(sprite);
    auto* label = new lyr::Label();
    label->setObjectName("title");
    table->add(label);
    auto* lone = new lyr::Sprite2D();
    lone->setObjectName("picture");
    table->add(lone);
    ASSERT_TRUE(renderer.addDatabase("menu", database.get()));

    // The sprite comes first in the table: the label is still the one found.
    EXPECT_EQ(value<lyr::Label*>("query_label('menu', 'title')"), label);
    EXPECT_EQ(value<lyr::Sprite2D*>("query_sprite2d('menu', 'title')"), sprite);
    // "picture" exists only as a sprite, so asking for a label of that name gives null, as an
    // unknown database does. Joined to an empty string the two results read "nullnull".
    EXPECT_EQ(text("'' + query_label('menu', 'picture') + query_label('nodb', 'title')"), "nullnull");
    EXPECT_EQ(value<lyr::Sprite2D*>("query_sprite2d('menu', 'picture')"), lone);
    EXPECT_EQ(value<lyr::Renderer*>("get_renderer()"), &renderer);
    renderer.removeDatabase("menu");
}

TEST_F(GeneralNatives, ArgumentsAreCheckedBeforeTheNativeRuns)
{
    struct Case
    {
        const char* code;
        const char* expected;
    };
    // undefined is refused as a wrong type, while null passes this check and is left to the native
    // to handle. A delayed task takes a function and not a string of code, and the script queue
    // takes an array even for one file.
    const Case cases[] = {
        {"_play_instance(5)",
         "TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::animations::Instance*"},
        {"_play_instance(undefined)",
         "TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::animations::Instance*"},
        {"_add_delayed_task(0, 'order.push(1)')",
         "TypeError: Invalid type passed for argument #2. Argument #2 must have type lyr::jsglue::CompiledFunction"},
        {"get_text_size('Mono', 12)", "Error: Function expects 3 arguments, but 2 given"},
        {"enqueueJSFiles('main.js')", "TypeError: Invalid type passed for argument #1. Argument #1 must have type "
                                      "lyr::Vector<lyr::String>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(error(c.code), c.expected);
    }
    EXPECT_TRUE(game->queuedScriptFiles().empty());
}

TEST_F(GeneralNatives, NullArgumentsAreLoggedAndChangeNothing)
{
    // With a scene in place, the call that adds a null node cannot end early for want of a scene,
    // so its warning must come from the null itself.
    lyr::Ref<lyr::Scene> scene(new lyr::Scene());
    renderer.add(scene.get());
    const char* const calls[] = {
        "_set_on_instance_start_callback(null, function() { order.push('start'); })",
        "_set_on_instance_end_callback(null, function() { order.push('end'); })",
        "_play_instance(null)",
        "_cancel_instance(null)",
        "_add_node_to_last_scene(null)",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        LogCapture log;
        run(call);
        // Takes the part of the call before the parenthesis, so "_play_instance(null)" gives
        // "_play_instance". The warning has to contain that name, which lets a script author find
        // the call.
        const std::string native(call, std::string(call).find('('));
        ASSERT_EQ(log.atLeast(lyr::log::WARNING).size(), 1u);
        // atLeast(WARNING) also returns graver messages, so the exact priority is checked
        // separately: a null argument is not a critical error.
        EXPECT_EQ(log.atLeast(lyr::log::WARNING)[0].priority, lyr::log::WARNING);
        EXPECT_NE(log.atLeast(lyr::log::WARNING)[0].text.find(native), std::string::npos);
    }
    EXPECT_EQ(scene->objectCount(), 0u);
    EXPECT_EQ(renderer.animations()->count(), 0u);

    // set_animation_parent_folder with null does nothing, silently.
    LogCapture log;
    run("set_animation_parent_folder(null, 'anywhere');");
    EXPECT_TRUE(log.atLeast(lyr::log::WARNING).empty());
    renderer.clear();
}

TEST_F(GeneralNatives, InstancesPlayWithScriptCallbacksAndCancel)
{
    lyr::Ref<lyr::Sprite2D> sprite(new lyr::Sprite2D());
    lyr::Ref<lyr::animations::Rotate> rotate(new lyr::animations::Rotate());
    rotate->setTime(100);
    lyr::Ref<Instance> instance(new Instance());
    instance->setAnimation(rotate.get());
    instance->setObject(sprite.get());
    // The instance starts out finished, so playing it must clear that state first; the check after
    // the script relies on it.
    instance->markAsFinished();
    setGlobal<Instance*>("instance", instance.get());

    // Setting a callback adds to those already there and does not replace them. The second end
    // callback throws on purpose: the third must still run, and the error must appear once in the
    // log at CRITICAL.
    run("_set_on_instance_start_callback(instance, function() { order.push('start'); });"
        "_set_on_instance_end_callback(instance, function() { order.push('end'); });"
        "_set_on_instance_end_callback(instance, function() { throw new Error('end failed'); });"
        "_set_on_instance_end_callback(instance, function() { order.push('after'); });"
        "_play_instance(instance);");
    EXPECT_FALSE(instance->finished());
    EXPECT_EQ(renderer.animations()->countProcesses(instance.get()), 1u);
    EXPECT_EQ(text("order.join()"), "");

    LogCapture log;
    // Playing only queues the instance. The start callback runs in the first frame, even one of no
    // length, and the 101 ms after it go past the rotation's 100 ms and end it.
    frame(0);
    EXPECT_EQ(text("order.join()"), "start");
    frame(101);
    EXPECT_EQ(text("order.join()"), "start,end,after");
    EXPECT_TRUE(instance->finished());
    const auto critical = log.atLeast(lyr::log::CRITICAL);
    ASSERT_EQ(critical.size(), 1u);
    EXPECT_NE(critical[0].text.find("end failed"), std::string::npos);

    // Played again, then cancelled while it runs: ended at once and out of the process.
    run("order = []; _play_instance(instance);");
    frame(0);
    EXPECT_TRUE(instance->started());
    run("_cancel_instance(instance);");
    EXPECT_TRUE(instance->finished());
    EXPECT_EQ(renderer.animations()->countProcesses(instance.get()), 0u);

    // An instance running in another process is still cancelled.
    lyr::animations::Animations other;
    // The cancel above left the instance finished, so the state is cleared before it is run again.
    // This process is not the renderer's, which shows that cancelling acts on the instance itself
    // as well as on the renderer's list.
    instance->clearFinished();
    other.add(instance.get());
    other.process();
    ASSERT_TRUE(instance->started());
    run("_cancel_instance(instance);");
    EXPECT_TRUE(instance->finished());
    EXPECT_FALSE(instance->started());
    EXPECT_EQ(renderer.animations()->count(), 0u);
}

TEST_F(GeneralNatives, DelayedTasksRunInALaterFrame)
{
    // The number of user steps before any task is added. Every delayed task is a step in the
    // pipeline, so getting back to this number shows that a task is removed after it has run or
    // thrown.
    const size_t steps = renderer.pipeline()->userSteps().size();
    // A delay of 0 runs in the next frame, never during the call; one added by a task runs a frame after it.
    run("_add_delayed_task(0, function() {"
        "  order.push('outer');"
        "  _add_delayed_task(0, function() { order.push('inner'); });"
        "});");
    EXPECT_EQ(text("order.join()"), "");
    frame(0);
    EXPECT_EQ(text("order.join()"), "outer");
    frame(0);
    EXPECT_EQ(text("order.join()"), "outer,inner");
    // One more frame in which nothing may happen: a task left in the pipeline would add its word
    // again.
    frame(0);
    EXPECT_EQ(text("order.join()"), "outer,inner");
    EXPECT_EQ(renderer.pipeline()->userSteps().size(), steps);

    // 100 ms on the manual clock; the game's pause does not hold it.
    run("order = []; _add_delayed_task(100, function() { order.push('late'); });");
    game->pause();
    // 60 + 39 = 99 ms is still too early; the 1 ms after that reaches 100 and fires the task. The
    // delay is therefore met at exactly its length, not only after it.
    frame(60);
    frame(39);
    EXPECT_EQ(text("order.join()"), "");
    frame(1);
    EXPECT_EQ(text("order.join()"), "late");

    // A task that throws is logged at CRITICAL and leaves the pipeline.
    LogCapture log;
    run("_add_delayed_task(0, function() { throw new Error('task failed'); });");
    frame(0);
    const auto critical = log.atLeast(lyr::log::CRITICAL);
    ASSERT_EQ(critical.size(), 1u);
    EXPECT_NE(critical[0].text.find("task failed"), std::string::npos);
    EXPECT_EQ(renderer.pipeline()->userSteps().size(), steps);
}

TEST_F(GeneralNatives, DelayedTaskAddedFromAnotherThreadDuringAFrameRunsInTheNext)
{
    // As a start-up script on the loader's thread while the main loop draws the loader screen.
    renderer.pipeline()->append(new lyr::pipeline::Task(new lyr::pipeline::Function<std::function<void()>>([this] {
        // This step runs inside a frame, so the task is added from another thread while the
        // pipeline is going through its steps. It must be kept for the next frame and neither run
        // in this one nor disturb the walk.
        std::thread loader([this] { run("_add_delayed_task(0, function() { order.push('loaded'); });"); });
        // Joining inside the step makes the main thread wait, so only one thread uses the script
        // context at a time. A std::thread destroyed while still joinable would end the program.
        loader.join();
    })));
    frame(0);
    EXPECT_EQ(text("order.join()"), "");
    frame(0);
    EXPECT_EQ(text("order.join()"), "loaded");
}

TEST_F(GeneralNatives, NodesGoToTheLastScene)
{
    lyr::Ref<lyr::Label> label(new lyr::Label());
    setGlobal<lyr::SceneNode*>("node", label.get());
    // No scene: nothing adopts the node.
    run("_add_node_to_last_scene(node);");
    EXPECT_EQ(label->scene(), nullptr);

    // With two scenes the test can tell which one is chosen: the one added to the renderer last
    // gets the node, and the first stays empty.
    lyr::Ref<lyr::Scene> first(new lyr::Scene());
    lyr::Ref<lyr::Scene> last(new lyr::Scene());
    renderer.add(first.get());
    renderer.add(last.get());
    run("_add_node_to_last_scene(node);");
    EXPECT_EQ(first->objectCount(), 0u);
    ASSERT_EQ(last->objectCount(), 1u);
    EXPECT_EQ(last->objects()[0], label.get());
    renderer.clear();
}

TEST_F(GeneralNatives, AnimationParentFolderFromTheTrees)
{
    lyr::Ref<lyr::resource::Tree> subtree(new lyr::resource::Tree(&renderer));
    ASSERT_TRUE(subtree->root()->addFolder("frames/sub", new lyr::resource::Folder()));
    ASSERT_TRUE(renderer.tree("")->addSubtree(subtree.get()));
    ASSERT_TRUE(defaultRoot()->addFolder("frames/main", new lyr::resource::Folder()));
    lyr::Ref<lyr::animations::TextureCoordinatesList> list(new lyr::animations::TextureCoordinatesList());
    setGlobal<lyr::animations::Animation*>("list", list.get());

    // The four calls build on each other. A path found nowhere leaves the list without a folder,
    // one found in the subtree is taken, one in the root replaces it, and a second failed look-up
    // keeps the last good folder instead of clearing it.
    run("set_animation_parent_folder(list, 'frames/none');");
    EXPECT_EQ(list->parentFolder(), nullptr);
    run("set_animation_parent_folder(list, 'frames/sub');");
    EXPECT_EQ(list->parentFolder(), subtree->root()->folder("frames/sub"));
    run("set_animation_parent_folder(list, 'frames/main');");
    EXPECT_EQ(list->parentFolder(), defaultRoot()->folder("frames/main"));
    run("set_animation_parent_folder(list, 'frames/none');");
    EXPECT_EQ(list->parentFolder(), defaultRoot()->folder("frames/main"));
    // The list points into a tree's folder, so the pointer is cleared before the trees are taken
    // apart.
    list->setParentFolder(nullptr);
    renderer.tree("")->removeSubtree(subtree.get());
}

TEST_F(GeneralNatives, KeyboardEventsStoryFlagAndQueue)
{
    lyr::input::Controls controls;
    int pressed = 0;
    // The condition is joined to the event type, so the handler runs only for key presses that
    // arrive while the game has keyboard events enabled. Of the three presses below the middle one
    // is dropped, not delayed: the count goes 1, 1, 2.
    controls.add(lyr::input::ET_KeyPress & new game::KeyboardEventsEnabled(game),
                 new lyr::input::VoidStdFunctionHandler([&pressed] { ++pressed; }));
    const lyr::input::KeyPressEvent press;
    controls.postEvent(lyr::input::ET_KeyPress, press);
    run("_game_disable_keyboard_events();");
    controls.postEvent(lyr::input::ET_KeyPress, press);
    EXPECT_EQ(pressed, 1);
    run("_game_enable_keyboard_events();");
    controls.postEvent(lyr::input::ET_KeyPress, press);
    EXPECT_EQ(pressed, 2);

    // The story flag lives in the saved game and is written only by a save.
    EXPECT_EQ(text("'' + _game_has_played_story()"), "false");
    run("_game_set_has_played_story(true);");
    EXPECT_TRUE(game->progressStatus().m_has_played_story);
    EXPECT_EQ(text("'' + _game_has_played_story()"), "true");
    run("_game_set_has_played_story(false);");
    EXPECT_EQ(text("'' + _game_has_played_story()"), "false");
    // Setting the flag twice must leave no file anywhere below the test's folder. Directories are
    // allowed, since only regular files would hold a save.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        EXPECT_FALSE(entry.is_regular_file()) << "written: " << entry.path();
    }

    // The queue: appended in order, duplicates kept; an empty list changes nothing.
    run("enqueueJSFiles(['hooks.js', 'act.js']); enqueueJSFiles([]); enqueueJSFiles(['hooks.js']);");
    EXPECT_EQ(game->queuedScriptFiles(), (lyr::Vector<lyr::String>{"hooks.js", "act.js", "hooks.js"}));
}

TEST_F(GeneralNatives, PendingCallbacksRunOnTheContextAfterAReset)
{
    lyr::Ref<lyr::Sprite2D> sprite(new lyr::Sprite2D());
    lyr::Ref<lyr::animations::Rotate> rotate(new lyr::animations::Rotate());
    rotate->setTime(10);
    lyr::Ref<Instance> instance(new Instance());
    instance->setAnimation(rotate.get());
    instance->setObject(sprite.get());
    setGlobal<Instance*>("instance", instance.get());
    // The callbacks assign to fired and ended without var, which creates globals on whichever heap
    // they run. typeof is used because it gives "undefined" for a missing name, where reading kept
    // directly would throw a ReferenceError. A result of "string" would mean that the old heap was
    // still in use.
    run("var kept = 'old heap';"
        "_set_on_instance_end_callback(instance, function() { ended = typeof kept; });"
        "_add_delayed_task(0, function() { fired = typeof kept; });"
        "_play_instance(instance);");

    // The reset deletes the natives and the heap: the stored functions run on the fresh one, seeing its globals.
    game->context()->reset();
    LogCapture log;
    // This frame runs the delayed task and starts the instance; the 20 ms of the next one go past
    // the rotation's 10 ms and bring on the end callback.
    frame(0);
    frame(20);
    EXPECT_TRUE(log.atLeast(lyr::log::CRITICAL).empty());
    EXPECT_EQ(text("fired + ',' + ended"), "undefined,undefined");
    // The reset took the natives away too, so scripts that need them have to wait for another
    // registerNatives on this context.
    EXPECT_EQ(text("typeof _add_delayed_task"), "undefined");
}

TEST_F(GeneralNatives, CallbacksOutliveTheGameWithoutReachingIt)
{
    lyr::Ref<lyr::Sprite2D> sprite(new lyr::Sprite2D());
    lyr::Ref<lyr::animations::Rotate> rotate(new lyr::animations::Rotate());
    rotate->setTime(10);
    lyr::Ref<Instance> instance(new Instance());
    instance->setAnimation(rotate.get());
    instance->setObject(sprite.get());
    setGlobal<Instance*>("instance", instance.get());
    run("_set_on_instance_start_callback(instance, function() { order.push('start'); });"
        "_add_delayed_task(50, function() { order.push('late'); });");
    // Counted after the script has run, so the delayed task is included and exactly one step fewer
    // is expected once the game is gone.
    const size_t steps = renderer.pipeline()->userSteps().size();

    // The game and its context go: the task leaves the pipeline with them, while the instance (kept by the test)
    // keeps a callback that must call nothing.
    delete game;
    // Cleared so that a later delete of this pointer does nothing instead of freeing the game a
    // second time.
    game = nullptr;
    EXPECT_EQ(renderer.pipeline()->userSteps().size(), steps - 1);
    // The instance was never played through the renderer, so a separate process starts it and sets
    // off the stored start callback, whose context no longer exists. The start itself must still
    // go through.
    lyr::animations::Animations other;
    other.add(instance.get());
    other.process();
    EXPECT_TRUE(instance->started());
    // Goes past the task's 50 ms, the moment at which a step left behind would have called into
    // the deleted context.
    frame(60);
}

/// Sounds "theme", "click" and "loop" (a 50 ms tone each) in the default tree, on a manually rendered device.
class SoundNatives : public gametesting::TemporaryFolder
{
protected:
    void SetUp() override
    {
        // The base creates the temporary folder that the tone file is written to below.
        gametesting::TemporaryFolder::SetUp();
        ::irrklang::setManualRendering(true);
        game = new Game(&renderer);
        game::natives::registerNatives(game, game->context(), 1, 111);
        const std::string tone = (root / "tone.wav").string();
        ASSERT_TRUE(lyrtest::writeTone(tone, {lyrtest::kWav16, 1, 44100, 0.05}));
        for (const char* name : {"theme", "click", "loop"}) {
            auto* sound = new lyr::irrklang::Sound();
            lyr::resource::ResourceFile file{lyr::String(tone)};
            ASSERT_TRUE(sound->load(file, nullptr, picojson::value()));
            renderer.tree("")->root()->addResource(name, sound, true);
        }
        // The two volumes differ so that each check shows which setting a native used, and both
        // are exact in binary, so no rounding gets into the comparisons.
        game->config().m_music_volume = 0.25;
        game->config().m_sound_volume = 0.75;
    }
    void TearDown() override
    {
        // The reverse of the set-up: the game goes while the device is still rendered by hand, and
        // only then is manual rendering switched off.
        delete game;
        ::irrklang::setManualRendering(false);
        gametesting::TemporaryFolder::TearDown();
    }
    void run(const std::string& code)
    {
        lyr::String error;
        // A failed ASSERT returns from this helper only; the test that called it carries on with
        // its next line.
        ASSERT_TRUE(game->context()->eval(code, true, &error)) << code << ": " << error;
    }
    lyr::irrklang::Sound* sound(const char* name) { return renderer.tree("")->get<lyr::irrklang::Sound>(name); }
    /// Mixes that long and polls the device, as frames would.
    void play(unsigned int milliseconds)
    {
        ::irrklang::renderFrames(lyr::irrklang::Engine::eref(), ::irrklang::kManualRate * milliseconds / 1000);
        // Mixing alone only moves the sounds forward. The update afterwards lets the engine notice
        // what has ended, so isPlaying() is meaningful only after both steps.
        lyr::irrklang::Engine::update();
    }

    // The game is built on this renderer and deleted in TearDown, before the fixture's members are
    // destroyed, so the renderer outlives it.
    lyr::Renderer renderer;
    Game* game = nullptr;
};

TEST_F(SoundNatives, ThemeSoundsAndLoopedSounds)
{
    // The theme at the music volume; an unknown name leaves it playing as it was.
    game::MainTheme* theme = game->mainTheme();
    run("_game_play_theme('theme');");
    ASSERT_TRUE(theme->isPlaying());
    ::irrklang::ISound* playing = theme->instance();
    ASSERT_NE(playing, nullptr);
    EXPECT_DOUBLE_EQ(theme->volume(), 0.25);
    // Changed before the failing call on purpose: if the unknown name restarted the theme or set
    // its volume again, the volume would read 0.5 instead of 0.25.
    game->config().m_music_volume = 0.5;
    run("_game_play_theme('no/such/theme');");
    EXPECT_TRUE(theme->isPlaying());
    EXPECT_FALSE(theme->isFading());
    EXPECT_EQ(theme->instance(), playing);
    EXPECT_DOUBLE_EQ(theme->volume(), 0.25);
    // Stopping begins a fade and does not cut the theme off, so the check is for fading and not
    // for silence.
    run("_game_stop_theme();");
    EXPECT_TRUE(theme->isFading());

    // A sound once, at the sound volume.
    run("_play_sound('click');");
    ASSERT_TRUE(sound("click")->isPlaying());
    EXPECT_FLOAT_EQ(sound("click")->s()->getDefaultVolume(), 0.75f);
    // 100 ms is twice the length of the tone, so a sound played once has ended by then.
    play(100);
    EXPECT_FALSE(sound("click")->isPlaying());

    // Looped until its handle is cancelled; an unknown name has no handle.
    EXPECT_NE(game->evalAndGet<int>("handle = _scripted_play_looped_sound('loop')").valueOr(INT32_MIN), INT32_MIN);
    EXPECT_FLOAT_EQ(sound("loop")->s()->getDefaultVolume(), 0.75f);
    // Four times the tone's length: only a sound that repeats can still be playing.
    play(200);
    EXPECT_TRUE(sound("loop")->isPlaying());
    // A handle that was not given out must leave the running loop alone; only the exact one stops
    // it.
    run("_scripted_cancel_looped_sound(handle + 1);");
    EXPECT_TRUE(sound("loop")->isPlaying());
    run("_scripted_cancel_looped_sound(handle);");
    EXPECT_FALSE(sound("loop")->isPlaying());
    // The fallback is 0 here, not INT32_MIN, so an evaluation that failed could not pass for the
    // answer to an unknown name.
    EXPECT_EQ(game->evalAndGet<int>("_scripted_play_looped_sound('no/such/sound')").valueOr(0), INT32_MIN);
}

} // namespace
