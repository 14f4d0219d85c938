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
#include "game/leveltransition.h"
#include "game/player/player.h"
#include "game/story/disclaimerscreen.h"
#include "game/story/story1.h"
#include "game/story/story2.h"
#include "game/story/story3.h"
#include "utils/cp1251.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "db/dbdatabase.h"
#include "db/json.h"
#include "input/events.h"
#include "log/log.h"
#include "os/clock.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

/// The tasks the story queued on the transition, kept to be run by the tests.
std::vector<std::function<game::PrefetchTaskResult()>> prefetchTasks;
std::vector<std::function<void()>> afterClearTasks;

void recordStory(const void* object, const std::string& call)
{
    gametesting::screenCalls().calls.push_back(call);
    gametesting::screenCalls().objects.push_back(object);
}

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

template struct gametesting::Expose<ScreensOf, &game::StoryScreen::m_screens>;
template struct gametesting::Expose<ExecutablePathOf, &lyr::Renderer::m_executable_path>;
template struct gametesting::Expose<PositionCallbacksOf, &game::player::Player::m_position_callbacks>;

// The transition's screen form and task queues, the tree unloading and the main-thread hop, recorded.
extern "C" {

void __wrap__ZN4game15LevelTransition15startTransitionERKN3lyr6StringES4_S4_(game::LevelTransition* transition,
                                                                              const lyr::String& file,
                                                                              const lyr::String& level,
                                                                              const lyr::String& state)
{
    recordStory(transition, "startTransition " + file + " " + level + " " + state);
}

void __wrap__ZN4game15LevelTransition24addTaskForPrefetchThreadERKSt8functionIFNS_18PrefetchTaskResultEvEE(
    game::LevelTransition* transition, const std::function<game::PrefetchTaskResult()>& task)
{
    recordStory(transition, "prefetch task");
    prefetchTasks.push_back(task);
}

void __wrap__ZN4game15LevelTransition17addAfterClearTaskERKSt8functionIFvvEE(game::LevelTransition* transition,
                                                                              const std::function<void()>& task)
{
    recordStory(transition, "after-clear task");
    afterClearTasks.push_back(task);
}

game::PrefetchTaskResult __wrap__ZN4Game20performUnloadingTreeERKN3lyr6StringE(Game* game, const lyr::String& tree)
{
    recordStory(game, "Game::performUnloadingTree " + tree);
    return game::PrefetchTaskResult::success();
}

bool __real__ZN4Game15runOnMainThreadERKSt8functionIFvvEE(Game*, const std::function<void()>&);
bool __wrap__ZN4Game15runOnMainThreadERKSt8functionIFvvEE(Game* game, const std::function<void()>& function)
{
    recordStory(game, "Game::runOnMainThread");
    return __real__ZN4Game15runOnMainThreadERKSt8functionIFvvEE(game, function);
}

} // extern "C"

namespace
{

using game::story::DisclaimerScreen;

/// A screen with the player, on the database "storytest"; it records its own steps.
class PlayerScreen : public game::story::CommonScreen
{
public:
    void initializeLinks() override { steps.push_back("initializeLinks"); }
    void start() override { steps.push_back("start"); }
    void init() override { steps.push_back("init"); }
    lyr::Pair<lyr::String, lyr::String> filenameAndName() override { return {"../screens/story1.json", "storytest"}; }
    bool hasPlayer() override { return true; }
    PositionCallbacks callbacks() override
    {
        PositionCallbacks list;
        list.push_back({300.0, new lyr::util::FreeZeroArgCallback<game::player::Player>(&noop)});
        return list;
    }
    static void noop() {}

    std::vector<std::string> steps;
};

class StoryScreenTest : public screentesting::ScreenTest
{
protected:
    static void SetUpTestSuite()
    {
        ScreenTest::SetUpTestSuite();
        gametesting::registerEngineTypesOnce();
    }

    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        gametesting::screenCalls().clear();
        prefetchTasks.clear();
        afterClearTasks.clear();
        scopedClock = std::make_unique<lyr::os::ScopedClock>(&clock);
        ScreenResolution::setDefaultResolution(800, 600);
        ScreenResolution::setActualResolution(800, 600);
        game = std::make_unique<Game>(renderer);
        story = game->storyScreen();
        disclaimer = story->disclaimerScreen();
        disclaimer->setDisclaimerTexts({"Line one\nLine two", "\xdd\xf2\xee"});
        disclaimer->setHeaderTexts({"Before the story", "Прежде"});
        disclaimer->setSignTexts({"- the makers", "- создатели"});
        game->evalInContext("var game = {cleanStory3: function() { cleaned = (typeof cleaned == 'number' ? "
                            "cleaned : 0) + 1; }};");
        ASSERT_NO_FATAL_FAILURE(loadSubtree("story_base", "resources/base/story_base.json"));
        story->setup();
    }
    void TearDown() override
    {
        game.reset();
        scopedClock.reset();
        gametesting::screenCalls().clear();
        prefetchTasks.clear();
        afterClearTasks.clear();
        ScreenTest::TearDown();
    }

    std::vector<std::string>& calls() { return gametesting::screenCalls().calls; }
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
        renderer->clear();
        game->clearPrefetchedLevels(lyr::Vector<lyr::String>{"disclaimer"});
        ASSERT_TRUE(game->prefetchLevel("../screens/disclaimer.json", "disclaimer"));
        game->populateRendererFrom("disclaimer");
        game->fireOnLoadEvents("disclaimer");
    }
    void after(double ms)
    {
        clock.advance(ms);
        frame();
    }
    lyr::Label* label(const char* name) { return query<lyr::Label>("disclaimer", name, renderer); }
    lyr::animations::Instance* instance(const char* name)
    {
        lyr::db::Database* database = renderer->database("disclaimer");
        for (lyr::db::Object* object : database ? database->queryByName(name) : lyr::Vector<lyr::db::Object*>()) {
            if (auto* found = dynamic_cast<lyr::animations::Instance*>(object)) {
                return found;
            }
        }
        return nullptr;
    }
    bool running(const char* name)
    {
        lyr::animations::Instance* found = instance(name);
        return found && renderer->animations()->find(found) >= 0;
    }
    int cleaned() { return game->evalAndGet<int>("typeof cleaned == 'number' ? cleaned : 0").value(); }
    void runAfterClearTasks()
    {
        std::vector<std::function<void()>> tasks;
        tasks.swap(afterClearTasks);
        for (const auto& task : tasks) {
            task();
        }
    }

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
    std::filesystem::create_directories(root / "bin");
    std::filesystem::create_directories(root / "screens");
    gametesting::writeFile(root / "screens" / "story2_1280_720.json", "{}");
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
    EXPECT_EQ(story->screen(4), nullptr);
    executablePath = saved;
    std::filesystem::remove_all(root);
}

TEST_F(StoryScreenTest, SetupRegistersEveryScreenAndPlayingStartsAtTheDisclaimer)
{
    for (const char* name : {"disclaimer", "story1", "story2", "story3"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(game->populateCallbacks()[name].size(), 1u);
        EXPECT_EQ(game->startCallbacks()[name].size(), 1u);
    }
    auto& positions = game->player()->*gametesting::Exposed<PositionCallbacksOf>::member;
    EXPECT_TRUE(positions.contains("story1"));
    EXPECT_TRUE(positions["story1"].empty()) << "no screen of the story has position callbacks yet";

    story->startPlaying();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"prefetch task",
                                                     "startTransition ../screens/disclaimer.json disclaimer story"}));
    ASSERT_EQ(prefetchTasks.size(), 1u);
    EXPECT_TRUE(prefetchTasks[0]().isSuccess());
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"Game::performLoadingTree story_base story_base"});

    story->playScreen(2);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"startTransition ../screens/story2.json story2 story"});
    EXPECT_EQ(story->currentScreen(), 2u);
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
        const int cleanedBefore = cleaned();
        story->toggleEnterGameOnFinish(c.enterGame);
        story->startPlaying();
        for (const char* name : {"story1", "story2", "story3"}) {
            story->proceedToNextLevel();
            EXPECT_EQ(calls().back(), "startTransition ../screens/" + std::string(name) + ".json " + name + " story");
        }
        takeCalls();
        ASSERT_TRUE(game->prefetchLevel("../screens/disclaimer.json", "disclaimer"));
        ASSERT_TRUE(game->prefetchLevel("../screens/story3.json", "story3"));

        story->proceedToNextLevel();
        EXPECT_EQ(takeCalls(), (std::vector<std::string>{"after-clear task", "after-clear task", c.last}));
        gametesting::LogCapture log;
        runAfterClearTasks();
        EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Game::runOnMainThread", "Game::performUnloadingTree story_base",
                                                         "Game::performUnloadingTree story_cutscene"}));
        EXPECT_EQ(renderer->database("disclaimer"), nullptr);
        EXPECT_EQ(renderer->database("story3"), nullptr);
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
    screen->setStoryScreen(story);
    // In the place of the first walking screen.
    lyr::PtrVector<game::story::CommonScreen>& screens = story->*gametesting::Exposed<ScreensOf>::member;
    delete screens[1];
    screens[1] = screen;

    game::player::Player* player = game->player();
    screen->setup();
    EXPECT_EQ(screen->steps, (std::vector<std::string>{"initializeLinks", "start"}));
    EXPECT_TRUE(player->isStoryMode());
    EXPECT_EQ(std::string(player->currentStoryLevel()), "storytest");
    EXPECT_EQ(player->sprite(), query<lyr::Sprite2D>("storytest", "Tavri", renderer));
    EXPECT_NE(player->sprite(), nullptr);
    EXPECT_EQ(player->goheiCollisionBody(), nullptr);
    EXPECT_NE(player->movementStep(), nullptr);

    // The registration hands its position callbacks to the player under its name.
    story->setup();
    auto& positions = player->*gametesting::Exposed<PositionCallbacksOf>::member;
    ASSERT_TRUE(positions.contains("storytest"));
    EXPECT_EQ(positions["storytest"].size(), 1u);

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
    const lyr::AColor titleColour = title->color();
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
    const Step steps[] = {
        {"the title's reveal cut", 1, "AnimateDisclaimer", "AnimateText", 2},
        {"the body's reveal cut", 2, "AnimateText", "AnimateAnonymous", 3},
    };
    after(16);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(disclaimer->state(), s.stateBefore);
        story->keyPressed(anyKey);
        EXPECT_FALSE(running(s.removed));
        EXPECT_TRUE(running(s.started));
        // A second press before the next reveal has started starts it no second time.
        story->keyPressed(anyKey);
        EXPECT_EQ(renderer->animations()->count(), 1u);
        after(16);
        EXPECT_EQ(disclaimer->state(), s.stateAfterFrame);
    }
    story->keyPressed(anyKey);
    EXPECT_FALSE(running("AnimateAnonymous"));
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
    ASSERT_TRUE(picojson::parse(document, gametesting::readFile("../screens/disclaimer.json")).empty());
    picojson::object& tables = document.get<picojson::object>()["tables"].get<picojson::object>();
    for (const char* table : {"scenenodes", "animationinstances"}) {
        picojson::array& objects = tables[table].get<picojson::array>();
        std::erase_if(objects, [](const picojson::value& object) {
            const std::string name = object.get("name").to_str();
            return name == "DisclaimerText" || name == "AnimateText";
        });
    }
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zelt_disclaimer_" + std::to_string(::getpid()) + ".json");
    gametesting::writeFile(file, document.serialize(true));
    renderer->clear();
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
    const Case cases[] = {
        {"default height", 600, 0, "Before the story", "Line one\nLine two", 22},
        {"twice the default height", 1200, 0, "Before the story", "Line one\nLine two", 33},
        {"Russian", 600, 1, utf8_to_cp1251("Прежде"), "\xdd\xf2\xee", 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenResolution::setActualResolution(W * c.actualHeight / 600, c.actualHeight);
        game->config().m_language = c.language;
        ASSERT_NO_FATAL_FAILURE(showDisclaimer());
        lyr::Label* title = label("DisclaimerTitle");
        lyr::Label* text = label("DisclaimerText");
        lyr::Label* sign = label("DisclaimerAnonymous");
        EXPECT_EQ(std::string(title->string()), c.header);
        EXPECT_EQ(std::string(text->string()), c.body) << "the body is shown as read";
        EXPECT_EQ(text->size(), c.bodySize);

        EXPECT_EQ(title->point().y(), H - 2);
        EXPECT_DOUBLE_EQ(title->point().x(), std::floor(W / 2 - title->area().width() / 2));
        const lyr::Rect2D signArea = sign->area();
        EXPECT_NEAR(sign->point().x() + signArea.width(), W - 2, 1.0) << "2 pixels from the right edge";
        EXPECT_DOUBLE_EQ(sign->point().y(), std::floor(signArea.height() + 2)) << "2 pixels above the bottom";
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
    disclaimer->setHeaderTexts({std::string(200, 'W')});
    std::string tall;
    for (int i = 0; i < 40; ++i) {
        tall += "A line of the body\n";
    }
    disclaimer->setDisclaimerTexts({tall});
    ASSERT_NO_FATAL_FAILURE(showDisclaimer());
    lyr::Label* title = label("DisclaimerTitle");
    EXPECT_EQ(title->point().x(), 0.0);
    EXPECT_EQ(label("DisclaimerText")->point().y(), H - 2 - title->area().height());

    // A language without a text shows the empty text.
    game->config().m_language = 1;
    ASSERT_NO_FATAL_FAILURE(showDisclaimer());
    EXPECT_EQ(std::string(label("DisclaimerTitle")->string()), "");
    EXPECT_EQ(std::string(label("DisclaimerText")->string()), "");
}

TEST_F(StoryScreenTest, TheWalkingScreenStandInsShowTavriAndPassOnAtTheFirstKey)
{
    ASSERT_FALSE(game->progressStatus().m_has_played_story);
    for (unsigned int index = 1; index < 4; ++index) {
        const std::string name = "story" + std::to_string(index);
        SCOPED_TRACE(name);
        ASSERT_TRUE(game->prefetchLevel("../screens/" + name + ".json", name));
        game->populateRendererFrom(name);
        EXPECT_NE(query<lyr::Sprite2D>(name, "Tavri", renderer), nullptr);
        EXPECT_NE(query<lyr::Sprite2D>(name, "Background", renderer), nullptr);
        // The second walking screen marks the story as played.
        EXPECT_EQ(game->progressStatus().m_has_played_story, index >= 2);
        story->playScreen(index);
        takeCalls();
        game::story::CommonScreen* screen = story->screen(index);
        screen->keyPressed(anyKey);
        screen->keyPressed(anyKey);
        EXPECT_EQ(takeCalls().size(), index < 3 ? 1u : 3u) << "left once";
    }
}

} // namespace
