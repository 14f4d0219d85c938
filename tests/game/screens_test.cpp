// The options stand-in and the cut scene's sounds with a real Game.
#include "game/mainmenu.h"
#include "game/optionsmenu.h"
#include "game/story/story3.h"
#include "game/storyscreen.h"

#include "screencalls.h"
#include "screentesting.h"

#include "game/game.h"
#include "utils/cp1251.h"

#include "input/events.h"
#include "scene/label.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using screentesting::Rgb;

class ScreensTest : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        gametesting::screenCalls().clear();
        game = std::make_unique<Game>(renderer);
    }
    void TearDown() override
    {
        game.reset();
        gametesting::screenCalls().clear();
        ScreenTest::TearDown();
    }
    std::vector<std::string>& calls() { return gametesting::screenCalls().calls; }

    std::unique_ptr<Game> game;
    lyr::input::KeyPressEvent anyKey;
};

// A playing sound that counts what is done to it.
class CountingSound : public ::irrklang::ISound
{
public:
    void grab() override { ++grabs; }
    bool drop() override
    {
        ++drops;
        return false;
    }
    void setIsPaused(bool) override {}
    bool getIsPaused() override { return false; }
    void stop() override { ++stops; }
    void setVolume(float) override {}
    float getVolume() override { return 1.0f; }
    bool isFinished() override { return stops > 0; }
    unsigned int getPlayPosition() override { return 0; }
    bool setPlayPosition(unsigned int) override { return false; }
    float getPlaybackSpeed() override { return 1.0f; }
    bool setPlaybackSpeed(float) override { return true; }
    ::irrklang::ISoundSource* getSoundSource() override { return nullptr; }
    bool isLooped() override { return false; }
    bool setIsLooped(bool) override { return false; }
    void setSoundStopEventReceiver(::irrklang::ISoundStopEventReceiver*, void*) override {}

    int grabs = 0;
    int drops = 0;
    int stops = 0;
};

TEST_F(ScreensTest, TheThirdStoryScreenKeepsItsSoundsUntilItStopsThem)
{
    CountingSound first;
    CountingSound second;
    {
        game::StoryScreen story;
        story.setGame(game.get());
        game::story::Story3* story3 = story.getStory3Screen();
        gametesting::screenCalls().sound = &first;
        story3->queueSound("sounds/graze");
        EXPECT_EQ(calls(), std::vector<std::string>{"Game::playSound sounds/graze"});
        EXPECT_EQ(first.grabs, 1) << "kept with a reference of its own";
        gametesting::screenCalls().sound = nullptr;
        story3->queueSound("missing");
        EXPECT_EQ(story3->currentSounds().size(), 1u) << "an unknown name keeps nothing";

        story3->stopAllCurrentSounds();
        EXPECT_EQ(first.stops, 1);
        EXPECT_EQ(first.drops, 1);
        EXPECT_TRUE(story3->currentSounds().empty());
        story3->stopAllCurrentSounds();
        EXPECT_EQ(first.drops, 1);

        gametesting::screenCalls().sound = &second;
        story3->queueSound("sounds/graze");
    }
    // The screen went with a sound kept: stopped and released once.
    EXPECT_EQ(second.stops, 1);
    EXPECT_EQ(second.grabs, second.drops);
}

TEST_F(ScreensTest, TheOptionsScreenShowsOneLineAndAnyKeyLeavesItForWhereItCameFrom)
{
    game->mainMenu()->populate();
    renderer->clear();
    game::OptionsMenu* options = game->optionsMenu();

    // From the title menu: over the title's background, and back to the title.
    options->setConfigChangeLocation(game::CCL_TitleScreen);
    options->show(renderer);
    EXPECT_TRUE(options->isShown());
    EXPECT_NE(game->config().backupCopy(), nullptr) << "the configuration was backed up";
    ASSERT_EQ(renderer->scenes().size(), 2u);
    EXPECT_EQ(renderer->scenes()[0], game->mainMenuBackgroundScene());
    EXPECT_EQ(renderer->scenes()[1], options->scene());
    ASSERT_NE(options->lineLabel(), nullptr);
    frame();
    screenshot("options_line");
    EXPECT_GT(count(options->lineLabel()->area(), [](const Rgb& p) { return p.sum() > 600; }), 100);
    options->keyPressed(anyKey);
    options->keyPressed(anyKey);
    EXPECT_EQ(calls(), std::vector<std::string>{"Game::enterMainMenuScreen"});
    EXPECT_FALSE(options->isShown());
    // The transition has cleared the scenes: hiding finds nothing to release.
    renderer->clear();
    options->hide(renderer);
    EXPECT_TRUE(renderer->scenes().empty());

    // From the pause menu: over the level, and back to the state before.
    calls().clear();
    options->setConfigChangeLocation(game::CCL_InGame);
    options->show(renderer);
    EXPECT_EQ(renderer->scenes().size(), 1u) << "no title background in play";
    game->config().m_language = 1;
    options->onLanguageChanged();
    EXPECT_EQ(options->lineLabel()->string(), utf8_to_cp1251("Настроек пока нет. Нажмите любую клавишу."));
    options->keyPressed(anyKey);
    EXPECT_EQ(calls(), std::vector<std::string>{"Game::hideOptionsMenu true"});
    // What the game then does: hide; shown a second time the scene is listed once.
    options->hide(renderer);
    EXPECT_TRUE(renderer->scenes().empty());
    options->show(renderer);
    options->show(renderer);
    EXPECT_EQ(renderer->scenes().size(), 1u);
}

TEST_F(ScreensTest, SaveAndRestartSavesTheGameOnlyFromPlayThenTheConfigurationAndQuits)
{
    game::OptionsMenu* options = game->optionsMenu();
    options->setCurrentResolution("1024X768");
    options->setConfigChangeLocation(game::CCL_TitleScreen);
    game->saveAndRestartFromOptionMenu();
    EXPECT_EQ(calls(), (std::vector<std::string>{"Game::trySaveConfig 1024X768", "Game::quit"}));
    EXPECT_TRUE(game->isRestartRequired());

    calls().clear();
    game->toggleRestartRequired(false);
    options->setConfigChangeLocation(game::CCL_InGame);
    options->saveAndRestartGame();
    EXPECT_EQ(calls(), (std::vector<std::string>{"Game::save", "Game::trySaveConfig 1024X768", "Game::quit"}));
    EXPECT_TRUE(game->isRestartRequired());
}

TEST_F(ScreensTest, TheChosenResolutionIsCheckedParsedAndDefaultsToTheWindow)
{
    game::OptionsMenu* options = game->optionsMenu();
    EXPECT_EQ(std::string(options->currentResolution()), "800X600") << "the window's size without a choice";
    EXPECT_EQ(options->parsedCurrentResolution(), lyr::Size2I(0, 0));

    struct Case
    {
        const char* text;
        bool kept;
        unsigned int width;
        unsigned int height;
    };
    const Case cases[] = {
        {"1024X768", true, 1024, 768},   {"1024x768", false, 0, 0},       {"1024X", false, 0, 0},
        {"1024X768X32", false, 0, 0},    {"0X600", false, 0, 0},          {"wideX600", false, 0, 0},
        {"1024XX768", true, 1024, 768},  {" 800X +600", true, 800, 600},  {"640pxX480", true, 640, 480},
        {"-800X600", false, 0, 0},       {"99999999999X600", false, 0, 0}, {"2147483647X1", true, 2147483647, 1},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        game::OptionsMenu menu;
        menu.setCurrentResolution("1280X720");
        menu.setCurrentResolution(c.text);
        EXPECT_EQ(std::string(menu.currentResolution()), c.kept ? c.text : "1280X720");
        const lyr::Size2I parsed = menu.parsedCurrentResolution();
        EXPECT_EQ(parsed, c.kept ? lyr::Size2I(c.width, c.height) : lyr::Size2I(1280, 720));
    }
    options->setPossibleResolutionsWithoutChecking({"800X600", "junk"});
    EXPECT_EQ(options->possibleResolutions().size(), 2u) << "kept as given";
}

} // namespace
