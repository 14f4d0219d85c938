// The game's services: sounds and looped script sounds, random numbers, script evaluation, sprite options and key
// names, on the process renderer (no window) with a manually rendered audio device.
#include "game/game.h"

#include "game/gamehelpers.h"
#include "game/maintheme.h"
#include "tests/game/gametesting.h"
#include "tests/irrklang/tone.h"

#include "jsglue/callables.h"
#include "os/irrklang/control.h"
#include "os/irrklang/irrklang.h"
#include "render/renderer.h"
#include "resource/folder.h"
#include "resource/resourcefile.h"
#include "resource/tree.h"
#include "scene/sprite2doptions.h"
#include "sound/engine.h"
#include "sound/sound.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Tag for reaching one member of Game: the nested type spells out the pointer-to-member type, a
// hash from handle to playing sound. It must match the declaration of m_looped_sounds exactly, or
// the instantiation below stops compiling.
struct LoopedSounds
{
    using type = lyr::Hash<int, irrklang::ISound*> Game::*;
};

} // namespace

// C++ does not apply access checks to names in an explicit instantiation, so the member can be
// named here even where ordinary code may not. The fixture's looped() reads the pointer back
// through Exposed.
template struct gametesting::Expose<LoopedSounds, &Game::m_looped_sounds>;

namespace
{

using gametesting::LogCapture;

// The raw 32-bit draw behind a full-span randomInt.
uint32_t rawDraw(Game& game)
{
    // With the full int range the result is INT_MIN plus the draw, so subtracting INT_MIN in
    // unsigned arithmetic gives the draw back: a result of -2147483647 means a draw of 1. Each
    // call takes one draw, which makes it a probe for the generator's current position.
    return static_cast<uint32_t>(game.randomInt(INT_MIN, INT_MAX)) - static_cast<uint32_t>(INT_MIN);
}

// Hands back a raw pointer that the fixture then registers in a tree. A failed load is a non-fatal
// expectation, so the test is marked failed but the pointer is still returned.
lyr::irrklang::Sound* loadSound(const std::string& path)
{
    auto* sound = new lyr::irrklang::Sound();
    lyr::resource::ResourceFile file{lyr::String(path)};
    EXPECT_TRUE(sound->load(file, nullptr, picojson::value()));
    return sound;
}

// The default tree holds the sound "a" and a resource "plain" that is no sound; its subtree holds the sounds "b" and
// "plain". Root is the temporary layout: root/bin is the executable's folder, root/scripts the game's scripts.
class GameServices : public gametesting::TemporaryFolder
{
protected:
    // The folder comes first because the tone file is written under root, and manual rendering is
    // switched on before the renderer and the game are obtained.
    void SetUp() override
    {
        TemporaryFolder::SetUp();
        ::irrklang::setManualRendering(true);
        renderer = lyr::Renderer::ref();
        game = new Game(renderer);
        const std::string tone = (root / "tone.wav").string();
        ASSERT_TRUE(lyrtest::writeTone(tone, {lyrtest::kWav16, 1, 44100, 0.05}));
        lyr::resource::Tree* tree = renderer->tree("");
        soundA = loadSound(tone);
        tree->root()->addResource("a", soundA, true);
        // A texture stands under the same name as a sound in the subtree, so a search that matched
        // on name alone would stop here.
        tree->root()->addResource("plain", new lyr::Texture(), true);
        subtree = new lyr::resource::Tree(renderer);
        soundB = loadSound(tone);
        subtree->root()->addResource("b", soundB, true);
        subPlain = loadSound(tone);
        subtree->root()->addResource("plain", subPlain, true);
        tree->addSubtree(subtree);
        // The two volumes differ, so a test can tell which one was applied, and both are exact
        // binary fractions, so they can be compared without a tolerance.
        game->config().m_music_volume = 0.25;
        game->config().m_sound_volume = 0.75;
    }
    void TearDown() override
    {
        // The game was built on the renderer pointer, so it goes before the renderer is reset. The
        // renderer itself came from ref() and is not deleted here.
        delete game;
        renderer->reset();
        ::irrklang::setManualRendering(false);
        TemporaryFolder::TearDown();
    }

    // Returns the game's live table and not a copy: tests count its entries and also plant one by
    // hand.
    lyr::Hash<int, irrklang::ISound*>& looped() { return game->*gametesting::Exposed<LoopedSounds>::member; }

    lyr::Renderer* renderer = nullptr;
    Game* game = nullptr;
    lyr::resource::Tree* subtree = nullptr;
    lyr::irrklang::Sound* soundA = nullptr;
    lyr::irrklang::Sound* soundB = nullptr;
    lyr::irrklang::Sound* subPlain = nullptr;
};

// Results are compared by pointer, so "plain" must give the very sound registered in the subtree
// and an unknown name must give null.
TEST_F(GameServices, SoundsAreFoundInTheRootAsSoundsOnlyThenInTheSubtrees)
{
    struct Row
    {
        const char* name;
        lyr::irrklang::Sound* expected;
    };
    const Row rows[] = {
        {"a", soundA},
        {"b", soundB},
        {"plain", subPlain},
        {"nothing", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(game->findSoundSource(row.name), row.expected);
    }
}

// The volume is read from the sound source's default volume. "b" is played first as music and then
// as a plain sound, so the second row also shows that the volume is set again for each play and
// not left over from the last one.
TEST_F(GameServices, PlaySoundUsesTheMusicVolumeOnlyWhenAskedTo)
{
    struct Row
    {
        const char* name;
        bool looped;
        bool music;
        float volume;
    };
    const Row rows[] = {
        {"b", false, true, 0.25f},
        {"b", true, false, 0.75f},
        {"a", true, true, 0.25f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (row.looped ? " looped" : "") + (row.music ? " music" : ""));
        irrklang::ISound* playing = game->playSound(row.name, row.looped, row.music);
        ASSERT_NE(playing, nullptr);
        EXPECT_EQ(playing->isLooped(), row.looped);
        ASSERT_NE(playing->getSoundSource(), nullptr);
        EXPECT_FLOAT_EQ(playing->getSoundSource()->getDefaultVolume(), row.volume);
        playing->stop();
    }
    LogCapture log;
    EXPECT_EQ(game->playSound("nothing", false, false), nullptr);
    game->playTheme("nothing");
    // The theme object exists even when no sound was found for it, and then reports a volume of
    // zero. Once "a" is found it reports the music volume.
    EXPECT_EQ(game->mainTheme()->volume(), 0.0);
    game->playTheme("a");
    EXPECT_EQ(game->mainTheme()->volume(), 0.25);
    EXPECT_TRUE(log.lines().empty()) << "a missing name is not logged";
}

// A new handle is the largest one in the table plus one. With first = INT_MIN + 1: "a" gets first,
// is cancelled, and gets first again from the empty table; "b" gets first + 1; after first is
// cancelled the largest is still first + 1, so "a" gets first + 2.
TEST_F(GameServices, LoopedSoundHandlesStartBelowZeroAndGrowFromTheLargest)
{
    // This is INT_MIN + 1. INT_MIN itself is the result for a sound that could not be started, so
    // it is no handle.
    const int first = -2147483647;
    EXPECT_EQ(game->scriptedPlayLoopedSound("a"), first);
    game->scriptedCancelLoopedSound(first);
    EXPECT_FALSE(soundA->isPlaying());
    EXPECT_EQ(game->scriptedPlayLoopedSound("a"), first) << "the largest handle was freed";
    EXPECT_EQ(game->scriptedPlayLoopedSound("b"), first + 1);
    game->scriptedCancelLoopedSound(first);
    EXPECT_EQ(game->scriptedPlayLoopedSound("a"), first + 2) << "a freed handle below the largest is not reused";
    // Cancelling a handle that is not in the table, INT_MIN included, changes nothing: the entries
    // first + 1 and first + 2 remain.
    game->scriptedCancelLoopedSound(12345);
    game->scriptedCancelLoopedSound(INT_MIN);
    ASSERT_EQ(looped().size(), 2u);
    for (const auto& entry : looped()) {
        EXPECT_TRUE(entry.second->isLooped());
        EXPECT_FLOAT_EQ(entry.second->getSoundSource()->getDefaultVolume(), 0.75f) << "the sound volume";
    }
    LogCapture log;
    EXPECT_EQ(game->scriptedPlayLoopedSound("nothing"), INT_MIN);
    EXPECT_TRUE(log.lines().empty());
}

// Handles grow from the largest, so with INT_MAX taken there is no next one; adding one would
// overflow. The call must then give INT_MIN, log a single warning and start no sound.
TEST_F(GameServices, NoLoopedSoundStartsWhenTheLargestHandleIsTaken)
{
    irrklang::ISound* held = soundA->play2D(0.5, true);
    ASSERT_NE(held, nullptr);
    // irrKlang objects are reference counted. This sound enters the table by hand and is still
    // read after its handle is cancelled, so the test takes a reference of its own.
    held->grab();
    // Planting the entry reaches the end of the handle range at once, which playing sounds one
    // after another could not do in practice.
    looped().insert(INT_MAX, held);
    {
        LogCapture log;
        EXPECT_EQ(game->scriptedPlayLoopedSound("b"), INT_MIN);
        // A fatal assertion, since the next line indexes the first captured line and needs at
        // least one to exist.
        ASSERT_EQ(log.atLeast(lyr::log::WARNING).size(), 1u);
        EXPECT_EQ(log.lines()[0].priority, lyr::log::WARNING);
    }
    EXPECT_FALSE(soundB->isPlaying()) << "nothing started that no handle could stop";
    EXPECT_EQ(looped().size(), 1u);
    game->scriptedCancelLoopedSound(INT_MAX);
    EXPECT_TRUE(held->isFinished());
    EXPECT_TRUE(looped().empty());
}

TEST_F(GameServices, ALoopedSoundOutlivesItsResource)
{
    const int handle = game->scriptedPlayLoopedSound("b");
    // The level's tree is unloaded while the sound loops: the handle stays safe to cancel.
    renderer->tree("")->removeSubtree(subtree);
    // Only the handle is used from here on. The fixture's pointers into the subtree must not be
    // read after its removal.
    game->scriptedCancelLoopedSound(handle);
    EXPECT_TRUE(looped().empty());
}

// Random numbers follow the drawing rules over raw MT19937 outputs, so sequences are reproducible from a seed.
TEST_F(GameServices, RandomNumbersFollowTheRulesOnRawDraws)
{
    const uint32_t seed = 20240601;
    // The reference runs in step with the game's generator: each reference() stands for one draw
    // the game is expected to take. The C++ standard fixes the output of mt19937 for a given seed,
    // so the comparison holds on every platform.
    std::mt19937 reference(seed);

    game->reseedGenerator(seed);
    // A range of one value still uses up a draw, which the bare reference() call below skips.
    // Without that the two sequences would be one apart.
    EXPECT_EQ(game->randomInt(5, 5), 5);
    reference();
    EXPECT_EQ(rawDraw(*game), static_cast<uint32_t>(reference())) << "equal bounds take one draw";

    game->reseedGenerator(seed);
    const int forward = game->randomInt(3, 7);
    game->reseedGenerator(seed);
    // The same seed with swapped bounds gives the same number, so the order of the bounds does not
    // matter.
    EXPECT_EQ(game->randomInt(7, 3), forward);
    EXPECT_GE(forward, 3);
    EXPECT_LE(forward, 7);

    game->reseedGenerator(seed);
    reference.seed(seed);
    // The range covers all 2^32 values, so the draw is used without scaling or rejection. A draw
    // of 5 gives INT_MIN + 5, which is -2147483643.
    EXPECT_EQ(game->randomInt(INT_MIN, INT_MAX), static_cast<int>(static_cast<uint32_t>(INT_MIN) + reference()));

    // Between INT_MIN and 0 the span is 2^31 + 1 values: scaling 1, and draws from 2^31 + 1 up are rejected.
    const uint32_t limit = 2147483649u;
    // Zero means no seed found yet, which is why the candidates start at 1. About half of all
    // draws are at or above the limit, so roughly one seed in four has a rejected first draw
    // followed by an accepted second, and the search ends quickly.
    uint32_t rejecting = 0;
    for (uint32_t candidate = 1; rejecting == 0; ++candidate) {
        std::mt19937 probe(candidate);
        const uint32_t d1 = probe();
        const uint32_t d2 = probe();
        if (d1 >= limit && d2 < limit) {
            rejecting = candidate;
        }
    }
    // The game must throw away the first draw and build its result from the second. The raw draw
    // afterwards must then be the third, which shows that no further one was taken.
    game->reseedGenerator(rejecting);
    reference.seed(rejecting);
    reference();
    const uint32_t second = reference();
    EXPECT_EQ(game->randomInt(INT_MIN, 0), static_cast<int>(static_cast<uint32_t>(INT_MIN) + second));
    EXPECT_EQ(rawDraw(*game), static_cast<uint32_t>(reference())) << "the rejected draw and its successor";

    // Doubles take exactly two draws: the first is the low half.
    game->reseedGenerator(seed);
    reference.seed(seed);
    for (int i = 0; i < 1000; ++i) {
        const uint32_t low = reference();
        const uint32_t high = reference();
        // The two draws form a 64-bit number, high * 2^32 + low, divided by 2^64. For example low
        // = 0 and high = 2^31 give 0.5, so the value drawn between 1 and 2 is 1.5.
        double u = (static_cast<double>(low) + static_cast<double>(high) * 4294967296.0) / 18446744073709551616.0;
        // A double holds 53 bits, so a 64-bit number close to 2^64 rounds up to it and the
        // quotient becomes exactly 1. The replacement is the largest double below 1.
        if (u >= 1.0) {
            u = 0.9999999999999999;
        }
        const double value = game->randomDouble(2.0, 1.0);
        ASSERT_EQ(value, 1.0 + u) << i;
        ASSERT_GE(value, 1.0);
        ASSERT_LT(value, 2.0);
    }
    // After a thousand doubles both generators must stand at the same place; one draw more or less
    // in any call would show here.
    EXPECT_EQ(rawDraw(*game), static_cast<uint32_t>(reference()));
    EXPECT_EQ(game->randomDouble(-3.5, -3.5), -3.5);
}

// Where the bounds are large and close, or far apart, the sum rounds: the larger bound is still never drawn.
TEST_F(GameServices, RandomDoublesStayBelowTheLargerBoundWhateverTheRounding)
{
    // Doubles near 1e16 are 2 apart, so 1e16 and 1e16 + 2 are neighbours, as are 1.0 and its
    // nextafter: only the lower bound can come out. Between -1e308 and 1e308 the difference,
    // 2e308, is beyond the largest double, so computing it directly gives infinity.
    struct Row
    {
        double a;
        double b;
    };
    const Row rows[] = {
        {1e16, 1e16 + 2},
        {1e16 + 2, 1e16},
        {1.0, std::nextafter(1.0, 2.0)},
        {-1e308, 1e308},
        {0.0, 1.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.a << ", " << row.b);
        const double lo = std::min(row.a, row.b);
        const double hi = std::max(row.a, row.b);
        bool varied = false;
        const double first = game->randomDouble(row.a, row.b);
        for (int i = 0; i < 2000; ++i) {
            const double value = game->randomDouble(row.a, row.b);
            ASSERT_GE(value, lo);
            ASSERT_LT(value, hi);
            varied = varied || value != first;
        }
        // Variation is expected exactly when some double lies strictly between the bounds. For
        // neighbours, each of the 2000 draws must equal the first.
        EXPECT_EQ(varied, std::nextafter(lo, hi) != hi) << "a range of more than one value is drawn from";
    }
}

// The loader screen draws on the main thread while start-up scripts draw on the loader thread.
TEST_F(GameServices, DrawsFromTwoThreadsEachTakeTheirOwnDraws)
{
    const uint32_t seed = 77;
    game->reseedGenerator(seed);
    // A const int with a constant initialiser can be read in the lambda without being captured, so
    // the capture list holds only this.
    const int perThread = 20000;
    auto draw = [this]() {
        for (int i = 0; i < perThread; ++i) {
            game->randomDouble(0.0, 1.0);
        }
    };
    std::thread other(draw);
    draw();
    other.join();
    std::mt19937 reference(seed);
    // Two threads with 20000 doubles each, at two draws per double, make 80000 draws, which is 4 *
    // perThread. How the threads interleave does not matter; a draw lost or handed out twice would
    // leave the generator at another position.
    reference.discard(4 * perThread);
    EXPECT_EQ(rawDraw(*game), static_cast<uint32_t>(reference()));
}

// Each game draws its seed from the random device, first thing in its construction, never keeping the default seed.
TEST_F(GameServices, EachNewGameDrawsAFreshSeed)
{
    // Never repeating within a run, whatever number of values a game's construction takes.
    static size_t next = 0;
    // The counter is static so that the source lambda can use it without a capture. It keeps its
    // value between repeated runs in one process, hence the reset.
    next = 0;
    // The step 7919 is odd and so shares no factor with 32768: the values 1234, 9153, 17072 and so
    // on repeat only after 32768 calls.
    random_device::setSource([]() { return static_cast<int>((1234 + 7919 * next++) % 32768); });
    const size_t firstAt = next;
    Game* first = new Game(renderer);
    // Remembers how far the first construction moved the source, so the second game's seed can be
    // found without knowing how many values a game takes.
    const size_t secondAt = next;
    Game* second = new Game(renderer);
    // The seed a source value gives.
    const auto seedOf = [](size_t index) {
        next = index;
        random_device device;
        return device();
    };
    const uint32_t firstSeed = seedOf(firstAt);
    const uint32_t secondSeed = seedOf(secondAt);
    random_device::setSource(nullptr);

    std::mt19937 expectedFirst(firstSeed);
    std::mt19937 expectedSecond(secondSeed);
    // Left at the standard's default seed: a game that never seeded its generator would produce
    // this draw.
    std::mt19937 defaultSeeded;
    const uint32_t drawFirst = rawDraw(*first);
    const uint32_t drawSecond = rawDraw(*second);
    EXPECT_EQ(drawFirst, static_cast<uint32_t>(expectedFirst()));
    EXPECT_EQ(drawSecond, static_cast<uint32_t>(expectedSecond()));
    EXPECT_NE(firstSeed, secondSeed);
    EXPECT_NE(drawFirst, static_cast<uint32_t>(defaultSeeded()));
    delete second;
    delete first;
}

// The echo is the code behind "> ", and the result follows only when it has text: a declaration or
// an empty string logs the echo alone, and empty code logs nothing. Line breaks are dropped from a
// result, while the escapes in the echoed code are ordinary characters and stay.
TEST_F(GameServices, TheConsoleEvaluationLogsTheEchoAndTheResultUnderItsName)
{
    struct Row
    {
        const char* code;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"1 + 2", {"> 1 + 2", "3"}},
        {"var declared = 1", {"> var declared = 1"}},
        {"'two\\r\\nlines'", {"> 'two\\r\\nlines'", "twolines"}},
        {"''", {"> ''"}},
        {"", {}},
        {"throw new Error('first\\nsecond')", {"> throw new Error('first\\nsecond')"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        LogCapture log;
        game->evalWithResult(row.code, "CONSOLE");
        const std::vector<gametesting::Logged>& lines = log.lines();
        // A throwing row logs one line more than its table lists. That error line is checked
        // separately by its beginning, since more text may follow the message.
        const bool failing = std::string(row.code).rfind("throw", 0) == 0;
        ASSERT_EQ(lines.size(), row.lines.size() + (failing ? 1 : 0));
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].priority, lyr::log::USER);
            EXPECT_EQ(lines[i].userPriority, "CONSOLE");
            if (i < row.lines.size()) {
                EXPECT_EQ(lines[i].text, row.lines[i]);
            }
        }
        if (failing) {
            const std::string& error = lines.back().text;
            // Searching backwards from position 0 can only match at the start, so rfind(text, 0)
            // == 0 serves as a starts-with test.
            EXPECT_EQ(error.rfind("Failed to evaluate script : Error: firstsecond", 0), 0u) << error;
            EXPECT_EQ(error.find_first_of("\r\n"), std::string::npos);
        }
    }
    // Evaluations share one global scope, so the variable declared by an earlier row is still
    // there, even after the row that threw.
    EXPECT_EQ(game->evalAndGet<int>("declared").valueOr(0), 1);
}

// A successful evaluation logs nothing, not even its value of 6. A failure logs a fixed heading
// first and then the error, which names the function that was not found.
TEST_F(GameServices, EvalInContextLogsAFailureAsTwoWarnings)
{
    LogCapture log;
    game->evalInContext("var quiet = 3; quiet * 2");
    EXPECT_TRUE(log.lines().empty());
    game->evalInContext("missingFunction()");
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].priority, lyr::log::WARNING);
    EXPECT_EQ(log.lines()[0].text, "Failed to evaluate script:");
    EXPECT_EQ(log.lines()[1].priority, lyr::log::WARNING);
    EXPECT_NE(log.lines()[1].text.find("missingFunction"), std::string::npos);
}

TEST_F(GameServices, LocalScriptsComeFromTheScriptsFolderBesideTheExecutables)
{
    gametesting::writeFile(root / "scripts" / "good.js", "var loaded = 42;");
    gametesting::writeFile(root / "scripts" / "throws.js", "function f() {\n  throw new Error('boom');\n}\nf();");
    gametesting::writeFile(root / "scripts" / "broken.js", "var = ;");
    // A directory with a script's name exists on disk but cannot be read as a file; it must be
    // reported just like a missing script.
    std::filesystem::create_directories(root / "scripts" / "folder.js");

    // A script that cannot be read gives one FATAL line with its path, relative to the
    // executable's folder. One that is read but fails to parse or run gives two: the path first,
    // then the error.
    struct Row
    {
        const char* name;
        bool loaded;
        std::vector<std::string> fatal; // the beginnings of the FATAL lines
        const char* inError;            // a text the error line holds
    };
    const Row rows[] = {
        {"good.js", true, {}, nullptr},
        {"missing.js", false, {"Unable to load ../scripts/missing.js"}, nullptr},
        {"folder.js", false, {"Unable to load ../scripts/folder.js"}, nullptr},
        {"throws.js", false, {"Failed to eval ../scripts/throws.js", "Error: boom"}, "throws.js"},
        {"broken.js", false, {"Failed to eval ../scripts/broken.js", "SyntaxError"}, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        EXPECT_EQ(game->tryLoadLocalScript(row.name), row.loaded);
        const std::vector<gametesting::Logged> fatal = log.atLeast(lyr::log::FATAL);
        ASSERT_EQ(fatal.size(), row.fatal.size());
        for (size_t i = 0; i < fatal.size(); ++i) {
            EXPECT_EQ(fatal[i].text.rfind(row.fatal[i], 0), 0u) << fatal[i].text;
        }
        if (row.inError != nullptr) {
            EXPECT_NE(fatal.back().text.find(row.inError), std::string::npos) << fatal.back().text;
        }
    }
    EXPECT_EQ(game->evalAndGet<int>("loaded").valueOr(0), 42);
}

// Reached from inside a native, the three evaluations leave that native's frame alone.
TEST_F(GameServices, EvaluationsFromInsideANativeKeepItsFrame)
{
    gametesting::writeFile(root / "scripts" / "good.js", "var fromFile = 5;");
    struct Seen
    {
        std::vector<int> tops;
    } seen;
    lyr::jsglue::Context* context = game->context();
    // The native records the stack height on entry and again after each evaluation, successful and
    // failing ones alike. An evaluation that left a value behind or popped one too many would
    // change the height.
    context->registerCallable(
        "probe", new ::jsglue::RetLambda2<double, double, double>([this, context, &seen](double a, double b) {
            seen.tops.push_back(context->getTop());
            game->evalInContext("var fromEval = 1;");
            seen.tops.push_back(context->getTop());
            game->evalInContext("throw new Error('inner')");
            seen.tops.push_back(context->getTop());
            game->evalWithResult("fromEval + 1", "CONSOLE");
            seen.tops.push_back(context->getTop());
            game->evalWithResult("nonsense(", "CONSOLE");
            seen.tops.push_back(context->getTop());
            game->tryLoadLocalScript("good.js");
            seen.tops.push_back(context->getTop());
            game->tryLoadLocalScript("missing.js");
            seen.tops.push_back(context->getTop());
            gametesting::writeFile(root / "scripts" / "bad.js", "throw new Error('x');");
            game->tryLoadLocalScript("bad.js");
            seen.tops.push_back(context->getTop());
            return a * 10 + b;
        }),
        true);
    LogCapture log;
    // The script checks the caller's side: kept must survive the nested evaluations, probe(7, 8)
    // gives 7 * 10 + 8 = 78, and the variables set by the inner evaluation and by the file are
    // visible as 1 and 5.
    const lyr::Maybe<lyr::String> result =
        game->evalAndGet<lyr::String>("var kept = 41; var r = probe(7, 8); [kept, r, fromEval, fromFile].join()");
    ASSERT_TRUE(result.exists());
    EXPECT_EQ(std::string(result.value()), "41,78,1,5");
    // One height from entry and one after each of the seven evaluations.
    ASSERT_EQ(seen.tops.size(), 8u);
    for (int top : seen.tops) {
        EXPECT_EQ(top, seen.tops[0]);
    }
    // The frame holds just the two arguments of probe.
    EXPECT_EQ(seen.tops[0], 2);
}

// Options and texture are looked up separately, each through the whole tree: "hero" lies in the
// root while its texture lies in the subtree. Options whose texture is not found are still
// returned, with a null texture, and a name that belongs to a texture gives two nulls.
TEST_F(GameServices, SpriteOptionsAndTheirTextureAreFoundByName)
{
    lyr::resource::Tree* tree = renderer->tree("");
    auto* withTexture = new lyr::Sprite2D::Options();
    withTexture->Texture = "sheet";
    tree->root()->addResource("hero", withTexture, true);
    auto* orphan = new lyr::Sprite2D::Options();
    orphan->Texture = "no such texture";
    tree->root()->addResource("orphan", orphan, true);
    auto* deep = new lyr::Sprite2D::Options();
    deep->Texture = "sheet";
    subtree->root()->addResource("deep", deep, true);
    auto* sheet = new lyr::Texture();
    subtree->root()->addResource("sheet", sheet, true);

    struct Row
    {
        const char* name;
        lyr::Sprite2D::Options* options;
        lyr::Texture* texture;
    };
    const Row rows[] = {
        {"hero", withTexture, sheet},
        {"orphan", orphan, nullptr},
        {"deep", deep, sheet},
        {"sheet", nullptr, nullptr},
        {"nothing", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Game::SpriteOptionsAndTexture found = game->fetchSpriteOptionsByName(row.name);
        EXPECT_EQ(found.first, row.options);
        EXPECT_EQ(found.second, row.texture);
    }

    // The expression is evaluated and its string value, 'hero', is used as the name to look up.
    ASSERT_TRUE(game->context()->eval("var heroName = 'hero'; var number = 3;"));
    EXPECT_EQ(game->fetchSpriteOptionsFromVariable("heroName").first, withTexture);
    LogCapture log;
    // Neither expression yields a name: one is a number and the other fails to evaluate. Both must
    // give a pair of nulls.
    for (const char* expression : {"number", "undefinedVariable"}) {
        SCOPED_TRACE(expression);
        const Game::SpriteOptionsAndTexture found = game->fetchSpriteOptionsFromVariable(expression);
        EXPECT_EQ(found.first, nullptr);
        EXPECT_EQ(found.second, nullptr);
    }
}

TEST_F(GameServices, KeyNamesFollowTheConfiguredLanguage)
{
    EXPECT_EQ(std::string(game->keyToString(lyr::KeyLeft)), "ALeft");
    // The language is read from the configuration on each call, so the change takes effect on the
    // same game object.
    game->config().m_language = 1;
    EXPECT_EQ(std::string(game->keyToString(lyr::KeyLeft)), "\xD1\xF2\xF0\xE5\xEB\xEA\xE0 \xE2\xEB\xE5\xE2\xEE");
    // A letter key keeps its name in the second language too.
    EXPECT_EQ(std::string(game->keyToString(lyr::Z)), "Z");
}

} // namespace
