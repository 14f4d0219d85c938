// The story: its four screens' files and registrations, the sequence through the transition (recorded, see the
// wrappers below), the story's end and its after-clear tasks, a screen with the player, and the disclaimer's reveals
// and layout on the staged screen database, on a manual clock.
#include "game/storyscreen.h"

#include "gametesting.h"
#include "gamewindowtesting.h"
#include "screencalls.h"
#include "screentesting.h"

#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/keymapping.h"
#include "game/leveltransition.h"
#include "game/player/player.h"
#include "game/story/disclaimerscreen.h"
#include "game/story/story1.h"
#include "game/story/story2.h"
#include "game/story/story3.h"
#include "game/console/debugconsole.h"
#include "utils/cp1251.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "db/dbdatabase.h"
#include "db/json.h"
#include "gl/fpsinterpolation.h"
#include "input/events.h"
#include "log/log.h"
#include "os/clock.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/sprite2d.h"
#include "scene/way.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

/// The tasks the story queued on the transition, kept to be run by the tests.
std::vector<std::function<game::PrefetchTaskResult()>> prefetchTasks;
// Both task lists are globals because the extern "C" wrappers that fill them receive only the
// transition, not the fixture. They outlive a test, so SetUp and TearDown empty them.
std::vector<std::function<void()>> afterClearTasks;

/// The cut scene's tree load (see heldLoad): held back while loadHeld is set, counted in loads.
std::mutex loadMutex;
// heldLoad waits on this for at most 5 ms at a time. A notification from holdLoad ends the wait
// early, while a shut-down needs no notification because the flag is looked at again after each
// short wait.
std::condition_variable loadReleased;
bool loadHeld = false;
// heldLoad reads this only after its wait has ended, so a test can start a held load, prepare the
// files, set this and then release the load. It then applies to the load already under way.
bool realLoad = false;
// Atomic because the loader thread raises it while the test thread polls it without loadMutex.
std::atomic<int> loads{0};

// Appends the call and its object under one lock, so that the two lists keep matching indices even
// when the loader thread records at the same time as the test.
void recordStory(const void* object, const std::string& call)
{
    std::lock_guard<std::mutex> guard(gametesting::screenCallsLock());
    gametesting::screenCalls().calls.push_back(call);
    gametesting::screenCalls().objects.push_back(object);
}

// A tag in the style of gametesting::Exposed: it carries only the type of a pointer to a private
// member. The explicit instantiation below ties it to the real member, and a test then reads
// object->*Exposed<Tag>::member.
struct ScreensOf
{
    using type = lyr::PtrVector<game::story::CommonScreen> game::StoryScreen::*;
};
struct ExecutablePathOf
{
    using type = lyr::String lyr::Renderer::*;
};
struct PositionCallbacksOf
{
    using type = lyr::Hash<lyr::String, lyr::Vector<lyr::Pair<double, game::player::Player::PositionCallback*>>>
        game::player::Player::*;
};

} // namespace

// These compile although the members are private, because the language does not apply access
// checks to the names in an explicit instantiation. They must stand at namespace scope outside the
// anonymous namespace, and each type has to match its member's declaration exactly.
template struct gametesting::Expose<ScreensOf, &game::StoryScreen::m_screens>;
template struct gametesting::Expose<ExecutablePathOf, &lyr::Renderer::m_executable_path>;
template struct gametesting::Expose<PositionCallbacksOf, &game::player::Player::m_position_callbacks>;

// The transition's screen form and task queues, the tree unloading and the main-thread hop, recorded.
extern "C" {

// The linker sends calls of the mangled member function here, so the name must match the mangled
// signature letter for letter, and the object arrives as an ordinary first parameter. Nothing is
// started: a test that needs the screen itself loads, populates and fires it by hand, as
// showDisclaimer and WalkingTest::show do.
void __wrap__ZN4game15LevelTransition15startTransitionERKN3lyr6StringES4_S4_(game::LevelTransition* transition,
                                                                              const lyr::String& file,
                                                                              const lyr::String& level,
                                                                              const lyr::String& state)
{
    recordStory(transition, "startTransition " + file + " " + level + " " + state);
}

// The task is kept and not run, so a test can check first that it was queued before the transition
// began, then run it and look at what it loads.
void __wrap__ZN4game15LevelTransition24addTaskForPrefetchThreadERKSt8functionIFNS_18PrefetchTaskResultEvEE(
    game::LevelTransition* transition, const std::function<game::PrefetchTaskResult()>& task)
{
    recordStory(transition, "prefetch task");
    prefetchTasks.push_back(task);
}

// Kept for runAfterClearTasks, which stands in for the moment when the transition has cleared the
// old screen.
void __wrap__ZN4game15LevelTransition17addAfterClearTaskERKSt8functionIFvvEE(game::LevelTransition* transition,
                                                                              const std::function<void()>& task)
{
    recordStory(transition, "after-clear task");
    afterClearTasks.push_back(task);
}

// Answers success without unloading anything, so the trees a test has loaded stay usable, and a
// table of cases can end the story several times within one game.
game::PrefetchTaskResult __wrap__ZN4Game20performUnloadingTreeERKN3lyr6StringE(Game* game, const lyr::String& tree)
{
    recordStory(game, "Game::performUnloadingTree " + tree);
    return game::PrefetchTaskResult::success();
}

// Under --wrap the __real_ name reaches the game's own function. heldLoad needs it to run the true
// load when a test asks for one or the game is closing.
game::PrefetchTaskResult __real__ZN4Game18performLoadingTreeERKN3lyr6StringES3_(Game*, const lyr::String&,
                                                                               const lyr::String&);

bool __real__ZN4Game15runOnMainThreadERKSt8functionIFvvEE(Game*, const std::function<void()>&);
// Unlike the other wrappers in this block it passes the call on, so the function handed over does
// run. The tests rely on that: the databases are gone and the script's clean-up has been counted
// once the after-clear tasks have run.
bool __wrap__ZN4Game15runOnMainThreadERKSt8functionIFvvEE(Game* game, const std::function<void()>& function)
{
    recordStory(game, "Game::runOnMainThread");
    return __real__ZN4Game15runOnMainThreadERKSt8functionIFvvEE(game, function);
}

} // extern "C"

namespace
{

/// Holds the load back while loadHeld is set (a shut-down lets it go, as the game's own waits do; at most ten seconds,
/// so a fault shows as a slow close rather than a hung test), then runs the game's own load where realLoad is set or
/// the game shuts down, or answers success.
game::PrefetchTaskResult heldLoad(Game* game, const lyr::String& tree, const lyr::String& list)
{
    // Counted before the wait, so that startHeldLoad can tell that the loader has arrived here and
    // is being held. Counting after the wait would leave that poll running into its deadline.
    ++loads;
    bool real = false;
    {
        std::unique_lock<std::mutex> lock(loadMutex);
        // 2000 rounds of at most 5 ms give the ten seconds. The shut-down flag is read again in
        // each round, so a closing game is noticed within about 5 ms even though nobody notifies
        // the condition.
        for (int i = 0; i < 2000 && loadHeld && !game->isShuttingDown(); ++i) {
            loadReleased.wait_for(lock, std::chrono::milliseconds(5));
        }
        // Decided after the wait and under the lock, so a choice made while the load was held
        // still counts. The load itself runs after the block, with the lock released, because
        // holdLoad needs the same mutex.
        real = realLoad || game->isShuttingDown();
    }
    return real ? __real__ZN4Game18performLoadingTreeERKN3lyr6StringES3_(game, tree, list)
                : game::PrefetchTaskResult::success();
}

using game::story::DisclaimerScreen;

/// A screen with the player, on the database "storytest"; it records its own steps.
class PlayerScreen : public game::story::CommonScreen
{
public:
    void initializeLinks() override { steps.push_back("initializeLinks"); }
    void start() override { steps.push_back("start"); }
    void init() override { steps.push_back("init"); }
    // The file is that of the first walking screen, but the database name is its own. The player's
    // callbacks and current level can therefore be told apart from those of "story1".
    lyr::Pair<lyr::String, lyr::String> filenameAndName() override { return {"../screens/story1.json", "storytest"}; }
    bool hasPlayer() override { return true; }
    PositionCallbacks callbacks() override
    {
        // One entry at x 300 is enough, since the test only counts what reaches the player. The
        // callback is allocated here and its ownership goes out with the list.
        PositionCallbacks list;
        list.push_back({300.0, new lyr::util::FreeZeroArgCallback<game::player::Player>(&noop)});
        return list;
    }
    static void noop() {}

    // Filled in call order by the three overrides, which lets the test prove that the links are
    // made before the start.
    std::vector<std::string> steps;
};

class StoryScreenTest : public screentesting::ScreenTest
{
protected:
    // This static function hides the base's function of the same name, so the base's suite set-up
    // has to be called by hand, and first.
    static void SetUpTestSuite()
    {
        ScreenTest::SetUpTestSuite();
        gametesting::registerEngineTypesOnce();
    }

    void SetUp() override
    {
        ScreenTest::SetUp();
        // An ASSERT that fails in the base's SetUp only returns from that function. Without this
        // check the set-up would go on with a renderer that may not be ready.
        if (HasFatalFailure()) {
            return;
        }
        // The recorder and the task lists are shared by the whole program, so whatever an earlier
        // test left would otherwise show up in this test's expected calls.
        gametesting::screenCalls().clear();
        prefetchTasks.clear();
        afterClearTasks.clear();
        // The manual clock is made current before the game is created, so the game never sees real
        // time, and time moves only where a test advances it.
        scopedClock = std::make_unique<lyr::os::ScopedClock>(&clock);
        // The default resolution is the reference that the actual one is compared with. The layout
        // test's "twice the default height" case, for example, is 1200 against this 600.
        ScreenResolution::setDefaultResolution(800, 600);
        ScreenResolution::setActualResolution(800, 600);
        game = std::make_unique<Game>(renderer);
        story = game->storyScreen();
        disclaimer = story->disclaimerScreen();
        // One text per language, picked by the index in m_language. The second body is already in
        // single bytes and must be shown unchanged, whereas the second header is UTF-8 and must
        // come out converted; the layout test checks both.
        disclaimer->setDisclaimerTexts({"Line one\nLine two", "\xdd\xf2\xee"});
        disclaimer->setHeaderTexts({"Before the story", "Прежде"});
        disclaimer->setSignTexts({"- the makers", "- создатели"});
        game->evalInContext("var game = {cleanStory3: function() { cleaned = (typeof cleaned == 'number' ? "
                            "cleaned : 0) + 1; }};");
        // The macro leaves SetUp when the helper has failed fatally, so the story is not set up
        // without its base resources.
        ASSERT_NO_FATAL_FAILURE(loadSubtree("story_base", "resources/base/story_base.json"));
        story->setup();
    }
    void TearDown() override
    {
        // The game goes while the manual clock is still the current one, so nothing in its
        // destruction meets real time. Only then is the previous clock put back, and the queued
        // tasks are dropped without being run.
        game.reset();
        scopedClock.reset();
        gametesting::screenCalls().clear();
        prefetchTasks.clear();
        afterClearTasks.clear();
        ScreenTest::TearDown();
    }

    std::vector<std::string>& calls() { return gametesting::screenCalls().calls; }
    // Hands over the calls made since the last look and leaves the recorder empty. Each
    // expectation therefore covers only the steps just before it, and a bare takeCalls() discards
    // calls that do not matter.
    std::vector<std::string> takeCalls()
    {
        std::vector<std::string> taken;
        taken.swap(calls());
        gametesting::screenCalls().objects.clear();
        return taken;
    }
    /// The disclaimer as the transition shows it: its database loaded and populated (the screen's setup), then the
    /// load events (its init).
    void showDisclaimer()
    {
        // Removes what an earlier showing left, both the scenes and the prefetched database. A
        // second showing in the same test then starts from the file's own values and not from
        // labels already laid out or revealed.
        renderer->clear();
        game->clearPrefetchedLevels(lyr::Vector<lyr::String>{"disclaimer"});
        // A failed ASSERT leaves only this helper. Callers have to wrap it in
        // ASSERT_NO_FATAL_FAILURE, or they would go on to use labels that are null.
        ASSERT_TRUE(game->prefetchLevel("../screens/disclaimer.json", "disclaimer"));
        game->populateRendererFrom("disclaimer");
        game->fireOnLoadEvents("disclaimer");
    }
    // Always one single frame, however long the span. after(60000) moves the clock by a minute and
    // draws once, so anything that needs several frames must be driven in a loop.
    void after(double ms)
    {
        clock.advance(ms);
        frame();
    }
    lyr::Label* label(const char* name) { return query<lyr::Label>("disclaimer", name, renderer); }
    lyr::animations::Instance* instance(const char* name)
    {
        lyr::db::Database* database = renderer->database("disclaimer");
        // The conditional yields an empty list when the database is not loaded, so the answer is
        // null both then and when no animation has that name. Objects of another type under the
        // same name are passed over.
        for (lyr::db::Object* object : database ? database->queryByName(name) : lyr::Vector<lyr::db::Object*>()) {
            if (auto* found = dynamic_cast<lyr::animations::Instance*>(object)) {
                return found;
            }
        }
        return nullptr;
    }
    // False for an animation that does not exist as well as for one that is not running, so an
    // EXPECT_FALSE on it does not prove that the animation is in the database.
    bool running(const char* name)
    {
        lyr::animations::Instance* found = instance(name);
        return found && renderer->animations()->find(found) >= 0;
    }
    int cleaned() { return game->evalAndGet<int>("typeof cleaned == 'number' ? cleaned : 0").value(); }
    void runAfterClearTasks()
    {
        std::vector<std::function<void()>> tasks;
        // The list is taken out before the tasks run, so a task that queues another does not
        // disturb the loop, and each task runs once. A later check that the list is empty then
        // shows that nothing new was queued.
        tasks.swap(afterClearTasks);
        for (const auto& task : tasks) {
            task();
        }
    }

    // Declared before the scoped clock and the game, so it is destroyed after both, which would
    // otherwise keep using a dead clock.
    lyr::os::ManualClock clock;
    std::unique_ptr<lyr::os::ScopedClock> scopedClock;
    std::unique_ptr<Game> game;
    game::StoryScreen* story = nullptr;
    DisclaimerScreen* disclaimer = nullptr;
    lyr::input::KeyPressEvent anyKey;
};

TEST_F(StoryScreenTest, EachScreenNamesItsFileForTheActualResolution)
{
    // A folder of its own as the executable's, with ../screens/ beside it.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("zelt_story_" + std::to_string(::getpid()));
    // Only the second screen gets a file for 1280 x 720 in this folder. It alone may change its
    // name in the table below, while the others must fall back to their plain file.
    std::filesystem::create_directories(root / "bin");
    std::filesystem::create_directories(root / "screens");
    // An empty object is enough, because the test asks only for the file's name and loads nothing.
    gametesting::writeFile(root / "screens" / "story2_1280_720.json", "{}");
    // A reference into the renderer, so assigning to it changes the path that the screens look
    // beside. The old value is put back at the end, and the checks in between are all EXPECTs, so
    // a failing one cannot skip that.
    lyr::String& executablePath = renderer->*gametesting::Exposed<ExecutablePathOf>::member;
    const lyr::String saved = executablePath;
    executablePath = (root / "bin").string();

    struct Case
    {
        double width, height;
        const char* story1;
        const char* story2;
        const char* story3;
    };
    // The fractional row shows that the size is cut to whole pixels: 1280.9 by 720.4 still finds
    // the 1280_720 file, where rounding would look for 1281. A width that is not a number must end
    // at the plain file too.
    const Case cases[] = {
        {800, 600, "../screens/story1.json", "../screens/story2.json", "../screens/story3.json"},
        {1280, 720, "../screens/story1.json", "../screens/story2_1280_720.json", "../screens/story3.json"},
        {1280.9, 720.4, "../screens/story1.json", "../screens/story2_1280_720.json", "../screens/story3.json"},
        {1024, 768, "../screens/story1.json", "../screens/story2.json", "../screens/story3.json"},
        {NAN, 720, "../screens/story1.json", "../screens/story2.json", "../screens/story3.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        ScreenResolution::setActualResolution(c.width, c.height);
        const char* expected[] = {"../screens/disclaimer.json", c.story1, c.story2, c.story3};
        const char* names[] = {"disclaimer", "story1", "story2", "story3"};
        for (unsigned int i = 0; i < 4; ++i) {
            const lyr::Pair<lyr::String, lyr::String> file = story->screen(i)->filenameAndName();
            EXPECT_EQ(std::string(file.first), expected[i]);
            EXPECT_EQ(std::string(file.second), names[i]);
        }
    }
    // The list ends at index 3, and an index past it answers null instead of reading beyond the
    // end.
    EXPECT_EQ(story->screen(4), nullptr);
    executablePath = saved;
    std::filesystem::remove_all(root);
}

TEST_F(StoryScreenTest, SetupRegistersEveryScreenAndPlayingStartsAtTheDisclaimer)
{
    for (const char* name : {"disclaimer", "story1", "story2", "story3"}) {
        SCOPED_TRACE(name);
        // SetUp has called setup() once, so exactly one callback per screen is expected. A larger
        // count would mean that a screen's work is done more than once at each showing.
        EXPECT_EQ(game->populateCallbacks()[name].size(), 1u);
        EXPECT_EQ(game->startCallbacks()[name].size(), 1u);
    }
    // The name is registered even though the list is empty: this fixture gives the road no
    // positions, and a screen without positions has no callbacks to offer.
    auto& positions = game->player()->*gametesting::Exposed<PositionCallbacksOf>::member;
    EXPECT_TRUE(positions.contains("story1"));
    EXPECT_TRUE(positions["story1"].empty()) << "no screen of the story has position callbacks yet";

    story->startPlaying();
    // The order matters here: the load of the base tree is queued first, so that it is already
    // there when the transition starts.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"prefetch task",
                                                     "startTransition ../screens/disclaimer.json disclaimer story"}));
    ASSERT_EQ(prefetchTasks.size(), 1u);
    EXPECT_TRUE(prefetchTasks[0]().isSuccess());
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"Game::performLoadingTree story_base story_base"});

    story->playScreen(2);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"startTransition ../screens/story2.json story2 story"});
    EXPECT_EQ(story->currentScreen(), 2u);
    // Refused as a whole: no transition is started and the current index stays at 2 instead of
    // moving to 4.
    story->playScreen(4);
    EXPECT_TRUE(takeCalls().empty()) << "past the last screen";
    EXPECT_EQ(story->currentScreen(), 2u);
}

TEST_F(StoryScreenTest, TheStoryEndsInANewGameOrOnTheTitleAndReleasesItsScreens)
{
    struct Case
    {
        bool enterGame;
        const char* cleanStory3;
        const char* last;
    };
    // The rows share one game and its script context. The row that replaces the clean-up by a
    // throwing function therefore has to be the last, or the rows after it would fail to count.
    const Case cases[] = {
        {true, nullptr, "Game::startNewGame"},
        {false, nullptr, "Game::enterMainMenuScreen"},
        {true, "game.cleanStory3 = function() { throw new Error('cut scene gone'); };", "Game::startNewGame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.last) + (c.cleanStory3 ? " after a failing clean-up" : ""));
        if (c.cleanStory3) {
            game->evalInContext(c.cleanStory3);
        }
        // The script's counter runs on across the rows, so each one compares with its own start: 0
        // to 1 in the first row, 1 to 2 in the second, and 2 unchanged in the third, where the
        // replaced function throws before it counts.
        const int cleanedBefore = cleaned();
        story->toggleEnterGameOnFinish(c.enterGame);
        story->startPlaying();
        for (const char* name : {"story1", "story2", "story3"}) {
            story->proceedToNextLevel();
            EXPECT_EQ(calls().back(), "startTransition ../screens/" + std::string(name) + ".json " + name + " story");
        }
        takeCalls();
        // The transitions are only recorded, so no screen has been loaded so far. These two
        // databases give the after-clear tasks something to drop; without them the null checks
        // below would hold for nothing.
        ASSERT_TRUE(game->prefetchLevel("../screens/disclaimer.json", "disclaimer"));
        ASSERT_TRUE(game->prefetchLevel("../screens/story3.json", "story3"));

        story->proceedToNextLevel();
        // Only the tasks are queued at the end, and the game or the title is entered after that.
        // The releasing itself must not happen yet, since the screen is still in use until the
        // transition has cleared it.
        EXPECT_EQ(takeCalls(), (std::vector<std::string>{"after-clear task", "after-clear task", c.last}));
        gametesting::LogCapture log;
        runAfterClearTasks();
        EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Game::runOnMainThread", "Game::performUnloadingTree story_base",
                                                         "Game::performUnloadingTree story_cutscene"}));
        EXPECT_EQ(renderer->database("disclaimer"), nullptr);
        EXPECT_EQ(renderer->database("story3"), nullptr);
        // Both databases and both trees are released even when the script throws, so a failing
        // clean-up costs only itself and one report in the log.
        EXPECT_EQ(cleaned(), c.cleanStory3 ? cleanedBefore : cleanedBefore + 1);
        bool reported = false;
        for (const gametesting::Logged& line : log.atLeast(lyr::log::WARNING)) {
            reported = reported || line.text.find("cut scene gone") != std::string::npos;
        }
        EXPECT_EQ(reported, c.cleanStory3 != nullptr);
        EXPECT_EQ(log.atLeast(lyr::log::WARNING).empty(), c.cleanStory3 == nullptr);

        // A late call (a skipped cut scene's delayed task) finds the story over.
        story->proceedToNextLevel();
        story->keyPressed(anyKey);
        EXPECT_TRUE(takeCalls().empty());
        EXPECT_TRUE(afterClearTasks.empty());
    }
}

TEST_F(StoryScreenTest, AScreenWithThePlayerBindsItAndStopsItWhenLeft)
{
    ASSERT_TRUE(game->prefetchLevel("../screens/story1.json", "storytest"));
    game->populateRendererFrom("storytest");
    auto* screen = new PlayerScreen();
    // Has to come before the screen is used: it is made by the test and not by the story, so
    // nothing else would tell it where it belongs.
    screen->setStoryScreen(story);
    // In the place of the first walking screen.
    lyr::PtrVector<game::story::CommonScreen>& screens = story->*gametesting::Exposed<ScreensOf>::member;
    // The old screen is deleted by hand because the slot is simply overwritten. The test does not
    // delete the new one either, as the story's list takes it over.
    delete screens[1];
    screens[1] = screen;

    game::player::Player* player = game->player();
    screen->setup();
    EXPECT_EQ(screen->steps, (std::vector<std::string>{"initializeLinks", "start"}));
    EXPECT_TRUE(player->isStoryMode());
    EXPECT_EQ(std::string(player->currentStoryLevel()), "storytest");
    // The player walks with the sprite found by name in the screen's own database, so the query
    // here must give the very same object.
    EXPECT_EQ(player->sprite(), query<lyr::Sprite2D>("storytest", "Tavri", renderer));
    EXPECT_NE(player->sprite(), nullptr);
    EXPECT_EQ(player->goheiCollisionBody(), nullptr);
    EXPECT_NE(player->movementStep(), nullptr);

    // The registration hands its position callbacks to the player under its name.
    story->setup();
    auto& positions = player->*gametesting::Exposed<PositionCallbacksOf>::member;
    ASSERT_TRUE(positions.contains("storytest"));
    EXPECT_EQ(positions["storytest"].size(), 1u);

    // Makes the replaced screen the current one, so that proceeding leaves it. Leaving is what
    // takes the movement step away from the player again, and the next transition follows.
    story->playScreen(1);
    takeCalls();
    story->proceedToNextLevel();
    EXPECT_EQ(player->movementStep(), nullptr);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"startTransition ../screens/story2.json story2 story"});
}

TEST_F(StoryScreenTest, TheDisclaimerRevealsItsTextsAndEachKeyCutsTheRunningReveal)
{
    ASSERT_NO_FATAL_FAILURE(showDisclaimer());
    lyr::Label* title = label("DisclaimerTitle");
    lyr::Label* text = label("DisclaimerText");
    lyr::Label* sign = label("DisclaimerAnonymous");
    ASSERT_TRUE(title && text && sign);
    // Remembered before any reveal has touched the label, to prove later that a reveal cut
    // half-way gives back the full colour.
    const lyr::AColor titleColour = title->color();
    // Makes the disclaimer the current screen, since key presses are handed to that one. The
    // recorded transition is of no interest and is dropped.
    story->playScreen(0);
    takeCalls();

    // Laid out, nothing shown: a key does nothing.
    EXPECT_EQ(disclaimer->state(), 0u);
    EXPECT_TRUE(disclaimer->isTitleAnimationStarted());
    story->keyPressed(anyKey);
    EXPECT_EQ(disclaimer->state(), 0u);
    EXPECT_FALSE(title->visible());

    struct Step
    {
        const char* name;
        unsigned int stateBefore;
        const char* removed;
        const char* started;
        unsigned int stateAfterFrame;
    };
    // Follows the states from 1 to 3. A cut starts the next reveal at once, but the state changes
    // only when that reveal begins in the next frame, so after the first cut the state still reads
    // 1 until a frame has passed.
    const Step steps[] = {
        {"the title's reveal cut", 1, "AnimateDisclaimer", "AnimateText", 2},
        {"the body's reveal cut", 2, "AnimateText", "AnimateAnonymous", 3},
    };
    // The first frame takes the disclaimer from state 0, laid out, to state 1, where the title's
    // reveal runs and a key can cut it.
    after(16);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(disclaimer->state(), s.stateBefore);
        story->keyPressed(anyKey);
        EXPECT_FALSE(running(s.removed));
        EXPECT_TRUE(running(s.started));
        // A second press before the next reveal has started starts it no second time.
        story->keyPressed(anyKey);
        // Two presses without a frame between them is the risky case, because the state has not
        // moved yet. A count of one shows that the reveal was not queued twice.
        EXPECT_EQ(renderer->animations()->count(), 1u);
        after(16);
        EXPECT_EQ(disclaimer->state(), s.stateAfterFrame);
    }
    story->keyPressed(anyKey);
    EXPECT_FALSE(running("AnimateAnonymous"));
    // No frame is needed for this step: after the signature there is nothing left to start, so the
    // cut itself ends in state 4, from which the next key leaves.
    EXPECT_EQ(disclaimer->state(), 4u);
    // Every text cut short stays shown, in its own colour.
    for (lyr::Label* shown : {title, text, sign}) {
        EXPECT_TRUE(shown->visible());
    }
    EXPECT_EQ(title->color(), titleColour);
    EXPECT_TRUE(takeCalls().empty());
    story->keyPressed(anyKey);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"startTransition ../screens/story1.json story1 story"});
}

TEST_F(StoryScreenTest, WithoutKeysTheDisclaimerPlaysItsRevealsAndWaits)
{
    ASSERT_NO_FATAL_FAILURE(showDisclaimer());
    story->playScreen(0);
    takeCalls();
    // Title 1200 ms, body 2000 ms, signature 1000 ms, one after the other: when each state is first seen.
    double seen[5] = {0, -1, -1, -1, -1};
    for (double t = 16; t <= 6000; t += 16) {
        after(16);
        if (seen[disclaimer->state()] < 0) {
            seen[disclaimer->state()] = t;
        }
    }
    EXPECT_LE(seen[1], 32);
    EXPECT_GE(seen[2], 1200);
    // The lower bounds are sums of the reveals: 1200, then 1200 + 2000 = 3200, then 3200 + 1000 =
    // 4200 ms. The upper bounds leave a few frames of 16 ms for each hand-over from one reveal to
    // the next.
    EXPECT_LE(seen[2], 1300);
    EXPECT_GE(seen[3], 3200);
    EXPECT_LE(seen[3], 3400);
    EXPECT_GE(seen[4], 4200);
    EXPECT_LE(seen[4], 4500);
    after(60000);
    EXPECT_EQ(disclaimer->state(), 4u);
    EXPECT_EQ(renderer->animations()->count(), 0u);
    EXPECT_TRUE(takeCalls().empty()) << "it never leaves by itself";
    for (const char* name : {"DisclaimerTitle", "DisclaimerText", "DisclaimerAnonymous"}) {
        EXPECT_TRUE(label(name)->visible()) << name;
    }
}

TEST_F(StoryScreenTest, ADisclaimerWithoutTheBodyOrItsRevealStillShowsTheRestAndCanBeLeft)
{
    // The staged database without the body's label and reveal.
    picojson::value document;
    // picojson returns its error as text, so an empty string means that the file was read.
    ASSERT_TRUE(picojson::parse(document, gametesting::readFile("../screens/disclaimer.json")).empty());
    picojson::object& tables = document.get<picojson::object>()["tables"].get<picojson::object>();
    for (const char* table : {"scenenodes", "animationinstances"}) {
        picojson::array& objects = tables[table].get<picojson::array>();
        // The same filter serves both tables: the label sits among the scene nodes and its reveal
        // among the animation instances. to_str also copes with an object that has no name, where
        // asking for a string would fail.
        std::erase_if(objects, [](const picojson::value& object) {
            const std::string name = object.get("name").to_str();
            return name == "DisclaimerText" || name == "AnimateText";
        });
    }
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zelt_disclaimer_" + std::to_string(::getpid()) + ".json");
    gametesting::writeFile(file, document.serialize(true));
    renderer->clear();
    // The result is kept so that the temporary file can be removed first; an ASSERT right here
    // could return and leave it behind.
    const bool prefetched = game->prefetchLevel(file.string(), "disclaimer");
    std::filesystem::remove(file);
    ASSERT_TRUE(prefetched);
    game->populateRendererFrom("disclaimer");
    game->fireOnLoadEvents("disclaimer");
    story->playScreen(0);
    takeCalls();

    after(16);
    EXPECT_EQ(disclaimer->state(), 1u);
    // The title's cut goes straight on to the signature's reveal.
    story->keyPressed(anyKey);
    EXPECT_TRUE(running("AnimateAnonymous"));
    after(16);
    // State 2, the body's reveal, is passed over: the state goes from 1 straight to 3, because
    // there is neither a label nor an animation for it.
    EXPECT_EQ(disclaimer->state(), 3u);
    story->keyPressed(anyKey);
    EXPECT_EQ(disclaimer->state(), 4u);
    EXPECT_TRUE(label("DisclaimerTitle")->visible() && label("DisclaimerAnonymous")->visible());
    story->keyPressed(anyKey);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"startTransition ../screens/story1.json story1 story"});
}

TEST_F(StoryScreenTest, TheDisclaimerIsLaidOutForTheWindowAndTheLanguage)
{
    const double W = Width, H = Height;
    struct Case
    {
        const char* name;
        double actualHeight;
        unsigned int language;
        std::string header;
        std::string body;
        unsigned int bodySize;
    };
    // The text grows more slowly than the window: at twice the default height the size goes from
    // 22 to 33, which is half as much again and not double.
    const Case cases[] = {
        {"default height", 600, 0, "Before the story", "Line one\nLine two", 22},
        {"twice the default height", 1200, 0, "Before the story", "Line one\nLine two", 33},
        {"Russian", 600, 1, utf8_to_cp1251("Прежде"), "\xdd\xf2\xee", 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Width and height are scaled by the same factor, so the window's proportions stay and
        // only the height's ratio to the default one changes.
        ScreenResolution::setActualResolution(W * c.actualHeight / 600, c.actualHeight);
        game->config().m_language = c.language;
        // Shown again for each row, since the language and the resolution take effect when the
        // screen is set up and not while it is standing.
        ASSERT_NO_FATAL_FAILURE(showDisclaimer());
        lyr::Label* title = label("DisclaimerTitle");
        lyr::Label* text = label("DisclaimerText");
        lyr::Label* sign = label("DisclaimerAnonymous");
        EXPECT_EQ(std::string(title->string()), c.header);
        EXPECT_EQ(std::string(text->string()), c.body) << "the body is shown as read";
        EXPECT_EQ(text->size(), c.bodySize);

        // The title and the signature keep a margin of 3 % of the window's height from its edges.
        const double margin = std::floor(H * 0.03);
        ASSERT_GE(margin, 16.0);
        // Vertical positions grow upwards and a label's point is its upper left corner. The
        // title's top is therefore the height less the margin, while the signature's top is its
        // own height plus the margin.
        EXPECT_EQ(title->point().y(), H - margin);
        EXPECT_DOUBLE_EQ(title->point().x(), std::floor(W / 2 - title->area().width() / 2));
        const lyr::Rect2D signArea = sign->area();
        // A pixel of tolerance, because a position cut to whole pixels can leave the right edge
        // slightly short of the margin.
        EXPECT_NEAR(sign->point().x() + signArea.width(), W - margin, 1.0) << "the margin from the right edge";
        EXPECT_DOUBLE_EQ(sign->point().y(), std::floor(signArea.height() + margin)) << "the margin above the bottom";
        EXPECT_DOUBLE_EQ(text->point().y(), std::floor(H / 2 + text->area().height() / 2));

        lyr::Sprite2D* veil = query<lyr::Sprite2D>("disclaimer", "Background2", renderer);
        ASSERT_NE(veil, nullptr);
        EXPECT_EQ(veil->area().width(), W);
        EXPECT_EQ(veil->area().height(), H);
        EXPECT_FALSE(title->visible() || text->visible() || sign->visible()) << "hidden until revealed";
    }

    // A title wider than the window stands at x 0; a body taller than the window starts below the title.
    game->config().m_language = 0;
    ScreenResolution::setActualResolution(W, H);
    // Only one text in the list, which serves two checks: its width here, and the language without
    // a text at the end of the test.
    disclaimer->setHeaderTexts({std::string(200, 'W')});
    std::string tall;
    for (int i = 0; i < 40; ++i) {
        tall += "A line of the body\n";
    }
    disclaimer->setDisclaimerTexts({tall});
    ASSERT_NO_FATAL_FAILURE(showDisclaimer());
    lyr::Label* title = label("DisclaimerTitle");
    EXPECT_EQ(title->point().x(), 0.0);
    // Centred, forty lines would reach up into the title. The body's top is instead held at the
    // title's lower edge: the window's height less the margin and the title's height.
    EXPECT_EQ(label("DisclaimerText")->point().y(), H - std::floor(H * 0.03) - title->area().height());

    // A language without a text shows the empty text.
    game->config().m_language = 1;
    ASSERT_NO_FATAL_FAILURE(showDisclaimer());
    EXPECT_EQ(std::string(label("DisclaimerTitle")->string()), "");
    EXPECT_EQ(std::string(label("DisclaimerText")->string()), "");
}

TEST_F(StoryScreenTest, TheWalkingScreensKeepTheirPositionsPerResolutionAndConvertTheirTexts)
{
    game::story::Story1* road = story->story1Screen();
    road->setPositionsForResolutions(1280, 720, {1, 2});
    road->setPositionsForResolutions(1280, 1024, {3});
    road->setPositionsForResolutions(1024, 768, {4});
    // The same resolution a second time, with a list of another length, replaces the first list
    // and does not add to it. The lists of the other resolutions stay as they were.
    road->setPositionsForResolutions(1280, 720, {5, 6, 7});
    ASSERT_NE(road->positionsForResolution(1280, 720), nullptr);
    EXPECT_EQ(*road->positionsForResolution(1280, 720), (lyr::Vector<double>{5, 6, 7})) << "the second list";
    EXPECT_EQ(*road->positionsForResolution(1280, 1024), (lyr::Vector<double>{3}));
    EXPECT_EQ(*road->positionsForResolution(1024, 768), (lyr::Vector<double>{4}));
    // Width and height are not interchangeable, and a resolution without a list gives null, so a
    // caller has to check before it reads.
    EXPECT_EQ(road->positionsForResolution(720, 1280), nullptr);

    const std::string russian = "Мост";
    road->setTexts({{"One", russian}, {russian}, {}});
    ASSERT_EQ(road->texts().size(), 3u);
    // The second text of a list is converted to CP1251, the first is kept. A list of one is
    // therefore left alone even if it holds Russian text, and an empty list stays empty.
    EXPECT_EQ(road->texts()[0], (lyr::Vector<lyr::String>{"One", utf8_to_cp1251(russian)}));
    EXPECT_EQ(road->texts()[1], (lyr::Vector<lyr::String>{russian})) << "a single text stays as given";
    EXPECT_TRUE(road->texts()[2].empty());
    story->story2Screen()->setTexts({{"Two", russian}});
    EXPECT_EQ(story->story2Screen()->texts()[0][1], utf8_to_cp1251(russian));
}

TEST_F(StoryScreenTest, TheWalkingScreensCallbacksFollowTheActualResolution)
{
    game::story::Story1* road = story->story1Screen();
    game::story::Story2* bridge = story->story2Screen();
    struct Case
    {
        const char* name;
        std::function<void()> given;
        double width, height;
        bool bridge;
        std::vector<double> expected;
    };
    // The rows build on one another. The default list of the first row and the 1280 x 720 list of
    // the second are still in place in the third and fourth, which set nothing themselves, so
    // their order must not be changed.
    const Case cases[] = {
        {"only default positions", [&] { road->setDefaultPositions({200, 400, 600, 740}); }, 800, 600, false,
         {200, 400, 600, 740}},
        {"a list for 1280 x 720 there",
         [&] { road->setPositionsForResolutions(1280, 720, {320, 640, 960, 1190}); }, 1280, 720, false,
         {320, 640, 960, 1190}},
        {"1280 x 1024 with a list only for 1280 x 720", [] {}, 1280, 1024, false, {200, 400, 600, 740}},
        {"a fractional resolution truncated", [] {}, 1280.6, 720.2, false, {320, 640, 960, 1190}},
        {"two positions", [&] { road->setDefaultPositions({10, 20}); }, 800, 600, false, {10, 20}},
        {"more positions than callbacks", [&] { road->setDefaultPositions({1, 2, 3, 4, 5}); }, 800, 600, false,
         {1, 2, 3, 4}},
        {"the second screen", [&] { bridge->setDefaultPositions({250, 500, 740}); }, 800, 600, true, {250, 500, 740}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.given();
        ScreenResolution::setActualResolution(c.width, c.height);
        // The road has four callbacks, three captions and the end, and the bridge three. Positions
        // and callbacks are paired from the front, and whatever is left over on either side is
        // dropped: five positions give four entries, two positions give two.
        game::story::CommonScreen::PositionCallbacks list = c.bridge ? bridge->callbacks() : road->callbacks();
        std::vector<double> positions;
        for (const auto& entry : list) {
            positions.push_back(entry.first);
        }
        EXPECT_EQ(positions, c.expected);
        // Each callback calls its screen: the last of a full list leaves it, once.
        if (list.size() == (c.bridge ? 3u : 4u)) {
            story->playScreen(c.bridge ? 2 : 1);
            takeCalls();
            list.back().second->call(game->player());
            // The second call meets a screen already finished and must do nothing, hence the
            // single transition expected below.
            list.back().second->call(game->player());
            EXPECT_EQ(takeCalls(), std::vector<std::string>{std::string("startTransition ../screens/") +
                                                            (c.bridge ? "story3.json story3" : "story2.json story2") +
                                                            " story"});
            EXPECT_TRUE(c.bridge ? bridge->isFinished() : road->isFinished());
            // Clears the finished mark and the started captions, because the next row uses the
            // same screens and a finished screen would not leave again.
            bridge->resetFlags();
            road->resetFlags();
        }
        for (const auto& entry : list) {
            // The list holds plain pointers. It was never handed to the player here, so the test
            // has to free the callbacks itself.
            delete entry.second;
        }
    }
}

/// A fixed frame rate, so that each step walks a known distance.
class FixedRate : public lyr::FPSInterpolation
{
public:
    explicit FixedRate(double fps) : m_rate(fps) {}
    // The same answer for every frame, so the distance walked does not depend on how fast the test
    // machine draws.
    double fps() override { return m_rate; }

private:
    double m_rate;
};

/// The walking screens as the transition shows them, on the staged databases (less the objects named), with the
/// player walking at 5 pixels a frame.
class WalkingTest : public StoryScreenTest
{
protected:
    void SetUp() override
    {
        StoryScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // 300 px/s at 59 frames per second: 5 px a step.
        game->evalInContext("game.GameplayProcess = {defaultScreenHeight: 600, defaultHorizontalSpeed: 300};");
        renderer->setFPSInterpolation(new FixedRate(59));
        road = story->story1Screen();
        bridge = story->story2Screen();
        // The fourth list is the help line, with places for the names of the two walking keys. The
        // first three belong to the captions.
        road->setTexts({{"Caption one", "Один"}, {"Caption two"}, {"Caption three"}, {"{0} {1}: walk"}});
        bridge->setTexts({{"Bridge one"}, {"Bridge two"}});
    }

    /// Shows the screen of that index with these positions as its callbacks.
    void show(unsigned int index, const lyr::Vector<double>& positions, const std::vector<std::string>& removed = {})
    {
        const std::string name = "story" + std::to_string(index);
        game::story::CommonScreen* screen = story->screen(index);
        if (index == 1) {
            // Must come before callbacks() is asked for below, since that pairs the callbacks with
            // the positions set at that moment.
            road->setDefaultPositions(positions);
        } else if (index == 2) {
            bridge->setDefaultPositions(positions);
        }
        // The slope is left out because it registers its own callback while it starts, at the end
        // of its way. The other two need it here: the story's setup ran when they had no positions
        // yet.
        if (index < 3) {
            game->player()->insertPositionCallbacks(name.c_str(), screen->callbacks());
        }
        // Makes the screen current so that keys reach it. The transition it asks for is only
        // recorded, and the lines below do its work.
        story->playScreen(index);
        takeCalls();
        renderer->clear();
        game->clearPrefetchedLevels(lyr::Vector<lyr::String>{name.c_str()});
        std::string file = "../screens/" + name + ".json";
        std::filesystem::path edited;
        if (!removed.empty()) {
            picojson::value document;
            ASSERT_TRUE(picojson::parse(document, gametesting::readFile(file)).empty());
            picojson::object& tables = document.get<picojson::object>()["tables"].get<picojson::object>();
            // Goes through every table, so a name given in "removed" takes out the label and any
            // other object called the same, whatever its kind.
            for (auto& [table, objects] : tables) {
                std::erase_if(objects.get<picojson::array>(), [&](const picojson::value& object) {
                    const std::string objectName = object.get("name").to_str();
                    return std::find(removed.begin(), removed.end(), objectName) != removed.end();
                });
            }
            edited = std::filesystem::temp_directory_path() /
                     ("zelt_" + name + "_" + std::to_string(::getpid()) + ".json");
            gametesting::writeFile(edited, document.serialize(true));
            file = edited.string();
        }
        const bool prefetched = game->prefetchLevel(file, name.c_str());
        // Removed before the ASSERT, which would return and leave the edited copy in the temporary
        // folder.
        if (!edited.empty()) {
            std::filesystem::remove(edited);
        }
        ASSERT_TRUE(prefetched);
        game->populateRendererFrom(name.c_str());
        game->fireOnLoadEvents(name.c_str());
    }
    lyr::Label* caption(unsigned int index, int i)
    {
        return query<lyr::Label>(("story" + std::to_string(index)).c_str(), ("Label" + std::to_string(i)).c_str(),
                                 renderer);
    }
    // The middle of the sprite and not its left edge. On the road the left edge stands at 60 and
    // the middle at 92, and it is the middle that the tests compare with the positions.
    double x() { return game->player()->sprite()->middle().x(); }
    /// The transitions started since the last look (the footsteps and other calls dropped).
    std::vector<std::string> transitions()
    {
        std::vector<std::string> found;
        for (const std::string& call : takeCalls()) {
            if (call.rfind("startTransition", 0) == 0) {
                found.push_back(call);
            }
        }
        return found;
    }
    bool revealRunning(unsigned int index, const char* name)
    {
        lyr::db::Database* database = renderer->database(("story" + std::to_string(index)).c_str());
        for (lyr::db::Object* object : database ? database->queryByName(name) : lyr::Vector<lyr::db::Object*>()) {
            if (auto* found = dynamic_cast<lyr::animations::Instance*>(object)) {
                return renderer->animations()->find(found) >= 0;
            }
        }
        return false;
    }
    void pressRight()
    {
        lyr::input::KeyPressEvent event;
        event.Key = game->config().m_key_mapping.value(game::KMCE_Right);
        story->keyPressed(event);
    }
    void releaseRight()
    {
        lyr::input::KeyReleaseEvent event;
        event.Key = game->config().m_key_mapping.value(game::KMCE_Right);
        story->keyReleased(event);
    }
    /// Walks frame by frame until x reaches the target or the screen is left; the frames taken.
    int walkTo(double target, const std::function<void()>& eachFrame = {})
    {
        int frames = 0;
        // The movement step is asked for first because it is null once the screen has been left,
        // which is how a walk to 800 ends at the last position. The limit of 1000 frames keeps a
        // player who does not move from hanging the test.
        while (game->player()->movementStep() && x() < target && frames < 1000) {
            after(16);
            ++frames;
            if (eachFrame) {
                eachFrame();
            }
        }
        return frames;
    }

    game::story::Story1* road = nullptr;
    game::story::Story2* bridge = nullptr;
};

TEST_F(WalkingTest, OnTheRoadTheCaptionsAppearInPositionOrderOnceAndTheLastPositionLeaves)
{
    ASSERT_NO_FATAL_FAILURE(show(1, {200, 400, 600, 740}));
    ASSERT_NE(game->player()->sprite(), nullptr);
    EXPECT_DOUBLE_EQ(game->player()->sprite()->area().p0().x(), 60);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_NE(caption(1, i), nullptr);
        EXPECT_FALSE(caption(1, i)->visible()) << i;
    }
    EXPECT_EQ(std::string(caption(1, 1)->string()), "Caption one");
    // Standing runs nothing.
    for (int i = 0; i < 30; ++i) {
        after(16);
    }
    EXPECT_FALSE(road->isCaptionStarted(0));
    EXPECT_FALSE(revealRunning(1, "AnimateLabel1"));
    const lyr::AColor white = caption(1, 1)->color();

    // Right held from x 92: each caption shows once its position is passed, in order, and stays.
    std::vector<std::string> seen;
    // Runs after each frame and notes a caption only when it is first visible, so "seen" holds the
    // order of appearance. The position is checked in that same frame, while x is still where the
    // caption came up.
    const auto watch = [&] {
        for (int i = 1; i <= 3; ++i) {
            const std::string mark = "caption " + std::to_string(i);
            if (caption(1, i)->visible() && std::find(seen.begin(), seen.end(), mark) == seen.end()) {
                seen.push_back(mark);
                EXPECT_GE(x(), road->defaultPositions()[i - 1]) << mark << " shown before its position";
            }
        }
    };
    pressRight();
    // Stops 10 px short of the third position at 600, so the third caption must not have started
    // yet.
    walkTo(590, watch);
    EXPECT_EQ(seen, (std::vector<std::string>{"caption 1", "caption 2"}));
    EXPECT_FALSE(road->isCaptionStarted(2));
    walkTo(730, watch);
    EXPECT_EQ(seen, (std::vector<std::string>{"caption 1", "caption 2", "caption 3"}));
    EXPECT_TRUE(transitions().empty());
    // Each reveal started once, however many steps pass its position: the first two have run their 800 ms.
    EXPECT_FALSE(revealRunning(1, "AnimateLabel1") || revealRunning(1, "AnimateLabel2"));
    EXPECT_TRUE(revealRunning(1, "AnimateLabel3"));
    walkTo(800);
    EXPECT_TRUE(road->isFinished());
    EXPECT_EQ(transitions(), std::vector<std::string>{"startTransition ../screens/story2.json story2 story"});
    EXPECT_EQ(game->player()->movementStep(), nullptr) << "the player stopped and its step left the pipeline";
    EXPECT_FALSE(game->player()->isMoving());
    // 960 ms of further frames, longer than a whole reveal, so the third one ends although the
    // player has already stopped.
    for (int i = 0; i < 60; ++i) {
        after(16);
    }
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FALSE(revealRunning(1, ("AnimateLabel" + std::to_string(i)).c_str()));
        EXPECT_TRUE(caption(1, i)->visible()) << i;
        EXPECT_EQ(caption(1, i)->color(), white) << "faded in to its own colour";
    }
    // A second end call does nothing.
    road->proceedNext();
    EXPECT_TRUE(transitions().empty());
}

TEST_F(WalkingTest, PositionsPassedInOneStepFireInListOrderAndACaptionShowsWhenItsRevealStarts)
{
    // 15 px a step: from 92 the first step passes 100 and 105 at once.
    game->evalInContext("game.GameplayProcess.defaultHorizontalSpeed = 900;");
    // The fourth position belongs to the end of the screen and lies here before the second and
    // third. One step of 15 px from 92 to 107 passes 100 and 105 together, so caption one and the
    // end both fire while the two between them do not.
    ASSERT_NO_FATAL_FAILURE(show(1, {100, 400, 500, 105}));
    pressRight();
    after(16);
    EXPECT_TRUE(road->isCaptionStarted(0));
    EXPECT_FALSE(road->isCaptionStarted(1));
    EXPECT_TRUE(road->isFinished());
    EXPECT_EQ(transitions(), std::vector<std::string>{"startTransition ../screens/story2.json story2 story"});
    // Handed to the animations process; the caption shows when the reveal starts, not before.
    EXPECT_TRUE(revealRunning(1, "AnimateLabel1"));
    EXPECT_FALSE(revealRunning(1, "AnimateLabel2"));
    after(16);
    EXPECT_TRUE(caption(1, 1)->visible());
}

TEST_F(WalkingTest, AMissingCaptionOrRevealLeavesTheOthersAndTheEndWorking)
{
    // Three different gaps at once: a reveal without its label, a label without its reveal, and no
    // help line to fill.
    ASSERT_NO_FATAL_FAILURE(show(1, {200, 400, 600, 740}, {"Label2", "AnimateLabel3", "Help"}));
    EXPECT_EQ(caption(1, 2), nullptr);
    pressRight();
    walkTo(800);
    EXPECT_TRUE(road->isFinished());
    EXPECT_EQ(transitions(), std::vector<std::string>{"startTransition ../screens/story2.json story2 story"});
    after(16);
    EXPECT_TRUE(caption(1, 1)->visible());
    EXPECT_FALSE(caption(1, 3)->visible()) << "without its reveal the caption is skipped";
    // Both are marked as started although there was nothing to show, so the screen does not try
    // them again at each further step.
    EXPECT_TRUE(road->isCaptionStarted(1) && road->isCaptionStarted(2));

    // Shown again, even without its help line, the screen starts with its flags cleared.
    ASSERT_NO_FATAL_FAILURE(show(1, {200, 400, 600, 740}, {"Help"}));
    EXPECT_FALSE(road->isFinished() || road->isCaptionStarted(0) || road->isCaptionStarted(1) ||
                 road->isCaptionStarted(2));
}

TEST_F(StoryScreenTest, TheHelpLineNamesTheWalkingKeysAtEachShowing)
{
    game::story::Story1* road = story->story1Screen();
    game::KeyMappingConfig& keys = game->config().m_key_mapping;
    // Set explicitly, so that the expected names do not depend on the default key mapping.
    keys.setValue(game::KMCE_Left, lyr::KeyLeft);
    keys.setValue(game::KMCE_Right, lyr::KeyRight);
    const std::string left = game->keyToString(lyr::KeyLeft);
    const std::string right = game->keyToString(lyr::KeyRight);
    ASSERT_FALSE(left.empty() || right.empty());
    struct Case
    {
        const char* text;
        std::function<void()> given;
        std::function<std::string()> expected;
    };
    // Each place is filled once: in "{0} {0}" the second one stays as written. The last row gives
    // the left key another value and so shows that the names are read at each showing and not kept
    // from the first.
    const Case cases[] = {
        {"{0} {1}", [] {}, [&] { return left + " " + right; }},
        {"{0} {0}", [] {}, [&] { return left + " {0}"; }},
        {"{1}: walk", [] {}, [&] { return right + ": walk"; }},
        {"walk", [] {}, [] { return std::string("walk"); }},
        {"{0} {1}", [&] { keys.setValue(game::KMCE_Left, lyr::A); },
         [&] { return std::string(game->keyToString(lyr::A)) + " " + right; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        c.given();
        road->setTexts({{"a"}, {"b"}, {"c"}, {c.text}});
        renderer->clear();
        game->clearPrefetchedLevels(lyr::Vector<lyr::String>{"story1"});
        ASSERT_TRUE(game->prefetchLevel("../screens/story1.json", "story1"));
        // Populating is enough to fill in the help line. The load events are not fired, so the
        // text has to be there before the screen's init.
        game->populateRendererFrom("story1");
        lyr::Label* help = query<lyr::Label>("story1", "Help", renderer);
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(std::string(help->string()), c.expected());
        EXPECT_TRUE(help->visible()) << "its visibility is the database's";
    }
}

TEST_F(WalkingTest, TheBridgeMarksTheStoryPlayedAndShowsTwoCaptionsBeforeTheCutScene)
{
    ASSERT_FALSE(game->progressStatus().m_has_played_story);
    ASSERT_NO_FATAL_FAILURE(show(2, {250, 500, 740}));
    EXPECT_TRUE(game->progressStatus().m_has_played_story) << "set as it starts";
    EXPECT_EQ(caption(2, 3), nullptr);
    EXPECT_EQ(std::string(caption(2, 2)->string()), "Bridge two");
    pressRight();
    // Ten pixels before the second position, so only the first caption may have started.
    walkTo(490);
    EXPECT_TRUE(bridge->isCaptionStarted(0));
    EXPECT_FALSE(bridge->isCaptionStarted(1));
    walkTo(800);
    EXPECT_TRUE(bridge->isFinished());
    EXPECT_EQ(transitions(), std::vector<std::string>{"startTransition ../screens/story3.json story3 story"});
    after(16);
    EXPECT_TRUE(caption(2, 1)->visible() && caption(2, 2)->visible());
    // A release after the screen has been left changes nothing.
    releaseRight();
    EXPECT_FALSE(game->player()->isMoving());
}

/// The slope with the scripts' hooks recorded in hooks[]; the answer to the skip question is set per case.
class SlopeTest : public WalkingTest
{
protected:
    void SetUp() override
    {
        WalkingTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // game.Story3 is created only by the initializeStory3 hook, so the slope has to call that
        // before it can start or continue the cut scene. Each function notes its name in "hooks",
        // which hooks() reads as one line and count() counts by name.
        game->evalInContext(
            "var hooks = []; var answer = false;"
            "game.initializeStory3 = function() { hooks.push('init'); game.Story3 = {isSkippingCutscene: false,"
            " startPlayingCutscene: function() { hooks.push('start'); },"
            " continuePlayingCutscene: function() { hooks.push('continue'); }}; };"
            "game.trySkipCutscene = function() { hooks.push('skip'); };"
            "game.isSkippingStory3Cutscene = function() { hooks.push('answer'); return answer; };");
        slope = story->getStory3Screen();
        // The load's switches are shared by the whole program, so a test that ended early could
        // have left them set.
        holdLoad(false);
        realLoad = false;
        loads = 0;
        // Set after the base's SetUp, which clears the recorder. From here the cut scene's load
        // goes through heldLoad, on the loader thread.
        gametesting::screenCalls().loadTree = heldLoad;
    }
    void TearDown() override
    {
        // Lets a load that is still held run out before the base destroys the game, so that the
        // destruction does not have to wait for it.
        holdLoad(false);
        WalkingTest::TearDown();
    }
    static void holdLoad(bool held)
    {
        // Changing the flag under the mutex that heldLoad waits with makes sure that the loader
        // either sees the new value or is woken by the notification.
        std::lock_guard<std::mutex> lock(loadMutex);
        loadHeld = held;
        loadReleased.notify_all();
    }
    /// The slope shown afresh, with the cut scene begun and its load started and held back.
    void startHeldLoad()
    {
        ASSERT_NO_FATAL_FAILURE(show(3, {}));
        // The showing itself has already called hooks. Emptying the list lets count() start from
        // zero in each row of a table.
        game->evalInContext("hooks = [];");
        slope->startPlayingCutscene();
        // Held before the loader is started; the other way round a fast loader could be through
        // before the test looks.
        holdLoad(true);
        const int before = loads;
        slope->startLoadingCutscene();
        ASSERT_TRUE(slope->isLoaderRunning());
        // Before the load the loader drops the prefetched screens through Game::runOnMainThread, which runs them on
        // the loader itself while no loop runs (frames are driven here by hand). The game's main thread runs that
        // drop between two frames; so no frame is driven here until the loader has reached the held load.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (loads == before && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GT(loads, before) << "the loader never reached the load";
    }
    int count(const std::string& hook)
    {
        return game->evalAndGet<int>(("hooks.filter(function(h) { return h == '" + hook + "'; }).length").c_str())
            .value();
    }
    std::string hooks() { return std::string(game->evalAndGet<lyr::String>("hooks.join()").value()); }
    lyr::Way* mainWay()
    {
        lyr::db::Database* database = renderer->database("story3");
        for (lyr::db::Object* object : database ? database->queryByName("MainWay") : lyr::Vector<lyr::db::Object*>()) {
            if (auto* way = dynamic_cast<lyr::Way*>(object)) {
                return way;
            }
        }
        return nullptr;
    }
    size_t slopeCallbacks()
    {
        auto& positions = game->player()->*gametesting::Exposed<PositionCallbacksOf>::member;
        // Asks for the name first, because indexing a missing one could add an empty entry to the
        // player's table just by looking.
        return positions.contains("story3") ? positions["story3"].size() : 0;
    }
    void press()
    {
        lyr::input::KeyPressEvent event;
        event.Key = game->config().m_key_mapping.value(game::KMCE_Right);
        story->keyPressed(event);
    }

    game::story::Story3* slope = nullptr;
};

TEST_F(SlopeTest, TheMainWayGivesTavriHerGroundAndItsEndBeginsTheCutScene)
{
    ASSERT_NO_FATAL_FAILURE(show(3, {}));
    lyr::Way* way = mainWay();
    ASSERT_NE(way, nullptr);
    // The last way point at x 700 is the end of her ground, and reaching it begins the cut scene.
    ASSERT_EQ(way->wayPoints().size(), 3u);
    EXPECT_EQ(way->wayPoints().back().x(), 700);
    EXPECT_EQ(game->player()->heightWay(), way);
    EXPECT_EQ(slopeCallbacks(), 1u);
    EXPECT_EQ(hooks(), "init");
    // No load has been started yet, and that counts as finished. A skip made now therefore has
    // nothing to wait for.
    EXPECT_TRUE(slope->isLoadFinished());

    // A key walks her up: her feet follow the way.
    press();
    after(16);
    const double firstBottom = game->player()->sprite()->area().p0().y();
    // At most 60 steps of 5 px, which is 300 px. That takes her well up the slope but not to its
    // end, so the cut scene must not have begun.
    for (int i = 0; i < 60 && !slope->isPlaying(); ++i) {
        after(16);
    }
    EXPECT_FALSE(slope->isPlaying());
    EXPECT_GT(game->player()->sprite()->area().p0().y(), firstBottom + 30) << "higher up the slope";
    walkTo(700);
    after(16);
    EXPECT_TRUE(slope->isPlaying());
    EXPECT_FALSE(game->debugConsole()->canBeDisplayed());
    EXPECT_NE(hooks().find("start"), std::string::npos);

    // The walking key still held repeats its press: that skips nothing.
    press();
    // The key is still down from the walk, and only a press after a release counts as a wish to
    // skip. Otherwise a player holding the key to walk would lose the cut scene at once.
    EXPECT_FALSE(slope->isSkipping());
    EXPECT_EQ(hooks().find("skip"), std::string::npos);
    releaseRight();

    // From now on a press skips: before any load it proceeds at once, and a second press does nothing.
    takeCalls();
    press();
    EXPECT_TRUE(slope->isSkipping());
    EXPECT_EQ(game->player()->heightWay(), nullptr);
    EXPECT_NE(hooks().find("skip"), std::string::npos);
    std::vector<std::string> calls = takeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Game::playSound sounds/click"), calls.end());
    // One past the last index, which is how the story marks that it is over.
    EXPECT_EQ(story->currentScreen(), 4u) << "the story has ended";
    releaseRight();
    press();
    const std::string run = hooks();
    // The first and the last place of the word agree, so the hook ran once and not again for the
    // second press.
    EXPECT_EQ(run.find("skip"), run.rfind("skip")) << run;

    // Shown again, a second showing replaces the callbacks; without the way there is neither ground nor end.
    story->playScreen(3);
    ASSERT_NO_FATAL_FAILURE(show(3, {}));
    EXPECT_EQ(slopeCallbacks(), 1u);
    EXPECT_FALSE(slope->isPlaying() || slope->isSkipping());
    ASSERT_NO_FATAL_FAILURE(show(3, {}, {"MainWay"}));
    EXPECT_EQ(game->player()->heightWay(), nullptr);
    // Without the way, the callback registered by the showing before has to go too, or it would
    // still begin the cut scene at the old end.
    EXPECT_EQ(slopeCallbacks(), 0u);
}

TEST_F(SlopeTest, SoundsAreKeptStoppedOrLetGoAndAnUnknownNameKeepsNothing)
{
    gametesting::CountingSound first;
    gametesting::CountingSound second;
    gametesting::CountingSound released;
    // A name that gives no sound must not leave an empty entry behind, as stopping the list would
    // then meet it.
    slope->queueSound("sounds/no_such_sound");
    EXPECT_TRUE(slope->currentSounds().empty());

    // Stopped: each kept sound ends at once and its reference goes.
    gametesting::screenCalls().sound = &first;
    slope->queueSound("sounds/click");
    gametesting::screenCalls().sound = &second;
    slope->queueSound("sounds/click2");
    EXPECT_EQ(slope->currentSounds().size(), 2u);
    slope->stopAllCurrentSounds();
    EXPECT_TRUE(slope->currentSounds().empty());
    // One grab and one drop each: the slope takes a reference of its own and gives it back. That
    // has to happen before the test ends, because these sounds are local objects.
    for (const gametesting::CountingSound* sound : {&first, &second}) {
        EXPECT_TRUE(sound->stops == 1 && sound->grabs == 1 && sound->drops == 1)
            << sound->stops << " stops, " << sound->grabs << " grabs, " << sound->drops << " drops";
    }

    // Let go by init: forgotten without a stop, it plays on to its end.
    gametesting::screenCalls().sound = &released;
    slope->queueSound("sounds/click");
    gametesting::screenCalls().sound = nullptr;
    // Setting the screen up again gives back the reference as stopping does, one grab against one
    // drop, but leaves the sound playing.
    slope->init();
    EXPECT_TRUE(slope->currentSounds().empty());
    EXPECT_EQ(released.stops, 0) << "let go without a stop";
    EXPECT_EQ(released.grabs, 1);
    EXPECT_EQ(released.drops, 1);
}

TEST_F(SlopeTest, ASkipDuringTheLoadWaitsForItsEndThenFollowsTheScriptsAnswer)
{
    struct Case
    {
        const char* answer;
        bool proceeds;
    };
    // The number 1 counts as consent but the text 'yes' does not, so the answer is not judged as a
    // script's own condition would judge it. A script that throws counts as a refusal, and the cut
    // scene goes on.
    const Case cases[] = {
        {"return true;", true},
        {"return 1;", true},
        {"return false;", false},
        {"return 'yes';", false},
        {"throw new Error('no answer');", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        game->evalInContext(("game.isSkippingStory3Cutscene = function() { hooks.push('answer'); " +
                             std::string(c.answer) + " };")
                                .c_str());
        ASSERT_NO_FATAL_FAILURE(startHeldLoad());
        EXPECT_TRUE(renderer->scenes().empty()) << "the screen goes dark";
        EXPECT_EQ(game->player()->heightWay(), nullptr);
        // A second start during the load neither loads again nor polls twice.
        slope->startLoadingCutscene();
        slope->queueSound("sounds/click");

        // The scripts hear of the skip at once, while the decision to go on waits until the load
        // has ended.
        press();
        EXPECT_TRUE(slope->currentSounds().empty());
        EXPECT_EQ(count("skip"), 1);
        // Five frames 60 ms apart give the poll several chances to go wrong: it must neither ask
        // the scripts for their answer nor move on while the load is held.
        for (int i = 0; i < 5; ++i) {
            after(60);
        }
        EXPECT_EQ(story->currentScreen(), 3u) << "nothing proceeds while the load runs";
        EXPECT_EQ(count("answer"), 0);
        EXPECT_FALSE(slope->isLoadFinished());

        holdLoad(false);
        // Waiting for the loader first takes chance out of the test: when the frames below run,
        // the load has ended, and a poll in one of them must pick that up.
        slope->waitForCutsceneLoad();
        for (int i = 0; i < 5; ++i) {
            after(60);
        }
        // Checks that the second start loaded nothing and at the same time sets the counter back
        // for the next row.
        EXPECT_EQ(loads.exchange(0), 1);
        EXPECT_EQ(count("answer"), 1) << "the continuation runs once";
        if (c.proceeds) {
            EXPECT_TRUE(slope->isSkipping());
            EXPECT_EQ(story->currentScreen(), 4u);
            EXPECT_EQ(count("continue"), 0);
            EXPECT_TRUE(renderer->scenes().empty());
        } else {
            // A refusal takes the skip back, so that the cut scene plays on and a later press
            // could ask again.
            EXPECT_FALSE(slope->isSkipping());
            EXPECT_EQ(story->currentScreen(), 3u);
            EXPECT_EQ(count("continue"), 1);
            EXPECT_EQ(renderer->scenes().size(), 1u) << "a fresh scene for the cut scene";
        }
    }
}

// The slope started or set up again while its cut scene loads: both sides write the load's state under the screen's
// lock (ThreadSanitizer reports the race otherwise).
TEST_F(SlopeTest, StartingOrSettingUpTheSlopeDuringTheLoadKeepsTheLoadStateUnderItsLock)
{
    // Pointers to member functions, so that both calls go through the same steps on a freshly held
    // load.
    const std::pair<const char*, void (game::story::Story3::*)()> rows[] = {
        {"start", &game::story::Story3::start},
        {"init", &game::story::Story3::init},
    };
    for (const auto& [name, call] : rows) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(startHeldLoad());
        (slope->*call)();
        holdLoad(false);
        slope->waitForCutsceneLoad();
        // The call made during the load must not lose the loader's result: the state still ends as
        // finished, after a single load.
        EXPECT_TRUE(slope->isLoadFinished());
        EXPECT_EQ(loads.exchange(0), 1);
    }
}

TEST_F(SlopeTest, ABrokenCutSceneListShowsTheLoadingErrorAndGoesNoFurther)
{
    ASSERT_NO_FATAL_FAILURE(startHeldLoad());
    // The game's own load, from a folder whose cut-scene list is broken.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("zelt_cutscene_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "bin" / "resources" / "base");
    // Cut off in the middle, so reading it has to fail with an error that names the file.
    gametesting::writeFile(root / "bin" / "resources" / "base" / "story_cutscene.json", "{\"entries\": [ broken");
    const std::filesystem::path cwd = std::filesystem::current_path();
    // Both the executable's folder and the working folder are moved, and both go back only after
    // the loader has finished, because it reads the list on its own thread in between.
    lyr::os::set_executable_folder((root / "bin").string());
    std::filesystem::current_path(root / "bin");
    // Set while the load is still held and before the release, so that heldLoad finds it when it
    // wakes and runs the game's own load.
    realLoad = true;
    holdLoad(false);
    slope->waitForCutsceneLoad();
    std::filesystem::current_path(cwd);
    lyr::os::set_executable_folder("");
    std::filesystem::remove_all(root);

    testing::internal::CaptureStderr();
    // The loader only notes its failure. The message appears when a frame on the test's thread
    // polls the result, so without these frames nothing would be written.
    for (int i = 0; i < 3; ++i) {
        after(60);
    }
    const std::string box = testing::internal::GetCapturedStderr();
    EXPECT_NE(box.find("Loading level error"), std::string::npos) << box;
    EXPECT_NE(box.find("story_cutscene.json"), std::string::npos) << box;
    // Neither hook ran: after a failed load the slope does not ask about a skip, nor does it
    // continue into a cut scene without its resources.
    EXPECT_EQ(count("answer") + count("continue"), 0);
    EXPECT_TRUE(renderer->scenes().empty());
    EXPECT_EQ(story->currentScreen(), 3u);
}

TEST_F(SlopeTest, ShuttingDownDuringTheLoadEndsItWithinASecond)
{
    ASSERT_NO_FATAL_FAILURE(startHeldLoad());
    const auto begun = std::chrono::steady_clock::now();
    // The load is still held here, so only the shut-down flag that heldLoad watches can end it. A
    // close that waited without raising the flag would take up to the ten seconds and fail the
    // check below.
    game->shutDown();
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(1));
    EXPECT_FALSE(slope->isLoaderRunning());

    // The rest of the closing frame polls: the load cut short by the close is no loading error.
    testing::internal::CaptureStderr();
    // heldLoad goes on to the game's own load when the game is closing, and that is cut short.
    // These two frames let the poll see such an end, which must neither show an error nor go on
    // with the cut scene.
    after(60);
    after(60);
    const std::string box = testing::internal::GetCapturedStderr();
    EXPECT_EQ(box.find("Loading level error"), std::string::npos) << box;
    EXPECT_EQ(count("answer") + count("continue"), 0);
}

TEST_F(SlopeTest, DestroyingTheGameDuringTheLoadEndsItWithinASecond)
{
    ASSERT_NO_FATAL_FAILURE(startHeldLoad());
    const auto begun = std::chrono::steady_clock::now();
    // No shutDown() comes before it, so the destructor alone has to stop the loader and wait for
    // it. The screens go with the game, so nothing after this line may use them.
    game.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(1));
}

} // namespace
