#pragma once

// The gameplay process's own parts on a Game without a window (actortesting.h): the gameplay sounds are short tones
// on a manually rendered audio device (a sound started stays playing, so the audio layer's answer is stable), the
// renderer has one scene (the topmost), and the process's flags are within reach.

#include "actortesting.h"
#include "cardkinds.h"
#include "gametesting.h"

#include "tests/irrklang/tone.h"

#include "game/book.h"
#include "game/menu/buttonpopupmenu.h"
#include "game/menu/changeresolutionconfirmmenu.h"
#include "game/menu/continuemenu.h"
#include "game/menu/pausemenu.h"

#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "animations/animationsanimations.h"
#include "os/irrklang/control.h"
#include "tests/support/buildpaths.h"
#include "resource/folder.h"
#include "resource/resourcefile.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "sound/sound.h"
#include "font/ftfont.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

struct RunningFlag
{
    using type = bool GameplayProcess::*;
};
struct BattleStartedFlag
{
    using type = bool GameplayProcess::*;
};
struct CommandLineStartFlag
{
    using type = bool GameplayProcess::*;
};
struct ContinueMenuShownFlag
{
    using type = bool GameplayProcess::*;
};
struct CompletionBonusValue
{
    using type = int32_t GameplayProcess::*;
};
struct ChapterIndex
{
    using type = int32_t GameplayProcess::*;
};

} // namespace

template struct gametesting::Expose<RunningFlag, &GameplayProcess::m_running>;
template struct gametesting::Expose<BattleStartedFlag, &GameplayProcess::m_battle_started>;
template struct gametesting::Expose<CommandLineStartFlag, &GameplayProcess::m_command_line_start>;
template struct gametesting::Expose<ContinueMenuShownFlag, &GameplayProcess::m_continue_menu_shown>;
template struct gametesting::Expose<CompletionBonusValue, &GameplayProcess::m_completion_bonus>;
template struct gametesting::Expose<ChapterIndex, &GameplayProcess::m_chapter>;

namespace gametesting
{

/// A level database whose scene "main" holds one card sprite of the kind "cards/red" (registerCardKinds) per area,
/// named "card_1", "card_2", ...
inline lyr::db::Database* cardDatabase(const lyr::Vector<lyr::Rect2D>& areas)
{
    auto* database = new lyr::db::Database();
    auto* scenes = new lyr::db::Table();
    auto* nodes = new lyr::db::Table();
    database->addTable("scenes", scenes);
    database->addTable("scenenodes", nodes);
    auto* main = new lyr::Scene();
    main->setObjectName("main");
    scenes->add(main);
    for (size_t i = 0; i < areas.size(); ++i) {
        auto* sprite = new lyr::Sprite2D();
        sprite->setObjectName("card_" + lyr::String::number(static_cast<int>(i + 1)));
        sprite->setCachedSceneId(main->majorId());
        sprite->setCachedLayer(static_cast<unsigned int>(i));
        sprite->set("cards/red");
        sprite->setArea(areas[i]);
        nodes->add(sprite);
    }
    return database;
}

class GameplayTest : public ActorTest
{
protected:
    void SetUp() override
    {
        ::irrklang::setManualRendering(true);
        ActorTest::SetUp();
        tone = std::filesystem::temp_directory_path() /
               ("zelt_gameplay_tone_" + std::to_string(::getpid()) + ".wav");
        ASSERT_TRUE(lyrtest::writeTone(tone.string(), {lyrtest::kWav16, 1, 44100, 0.2}));
        for (const char* name : {"sounds/ball_hit", "sounds/pad_hit", "sounds/click", "sounds/bonus/2"}) {
            auto* sound = new lyr::irrklang::Sound();
            lyr::resource::ResourceFile file{lyr::String(tone.string())};
            ASSERT_TRUE(sound->load(file, nullptr, picojson::value()));
            renderer->tree("")->root()->addResource(name, sound, true);
        }
        scene = new lyr::Scene();
        renderer->addScene(scene);
        registerCardKinds(*game);
        // The multipliers and the pads' coefficient are read from here; none is set.
        script("this.game = this.game || {}; game.GameplayProcess = {};");
        dressPopups();
    }
    void TearDown() override
    {
        ActorTest::TearDown();
        std::filesystem::remove(tone);
        ::irrklang::setManualRendering(false);
    }

    bool& running() { return process->*Exposed<RunningFlag>::member; }
    bool& battleStarted() { return process->*Exposed<BattleStartedFlag>::member; }
    bool& commandLineStart() { return process->*Exposed<CommandLineStartFlag>::member; }
    bool& continueMenuShown() { return process->*Exposed<ContinueMenuShownFlag>::member; }
    int32_t& completionBonus() { return process->*Exposed<CompletionBonusValue>::member; }
    int32_t& chapter() { return process->*Exposed<ChapterIndex>::member; }

    /// The entries the start-up scripts give the three popups, in the staged font (loaded when missing).
    void dressPopups() const
    {
        lyr::resource::Tree* tree = renderer->tree("");
        if (!tree->root()->resource("DejaVu Sans")) {
            auto* font = new lyr::freetype::Font();
            ASSERT_TRUE(font->load(std::string(lyrtest::paths::zeltRuntimeFolder) +
                                   "/bin/resources/fonts/DejaVuSans.ttf"))
                << "the staged font";
            tree->root()->addResource("DejaVu Sans", font, true);
        }
        const lyr::AColor white(255, 255, 255, 0);
        process->pauseMenu()->setTextProperties({{"Resume"}, {"Options"}, {"Save and return to title"}}, "DejaVu Sans",
                                                26, 10, white);
        process->continueMenu()->setTextProperties({{"Continue"}, {"Give up"}}, "DejaVu Sans", 26, 10, white);
        process->continueMenu()->setTextTemplates({"Continue ({0})"});
        process->resolutionConfirmMenu()->setTextProperties({{"Keep and restart"}, {"Revert"}}, "DejaVu Sans", 26, 10,
                                                            white);
        for (game::menu::ButtonPopupMenu* popup :
             {static_cast<game::menu::ButtonPopupMenu*>(process->pauseMenu()),
              static_cast<game::menu::ButtonPopupMenu*>(process->continueMenu()),
              static_cast<game::menu::ButtonPopupMenu*>(process->resolutionConfirmMenu())}) {
            popup->setMenuItemsAnimationTime(100);
        }
    }
    /// Runs frames until the popup has finished opening or closing (it then takes keys again).
    void settle(game::menu::ButtonPopupMenu* popup)
    {
        for (int i = 0; i < 40 && (popup->isOpening() || popup->isClosing()); ++i) {
            clock.advance(50);
            frame();
        }
    }

    /// Whether the scene lists the node.
    static bool lists(lyr::Scene* in, lyr::SceneNode* node) { return in->findLayer(node) >= 0; }

    /// A real level of the book's first chapter built and started as the transition does: two cards, the player
    /// and a ball that falls once the battle has started. Called again, the level is built anew, the previous one's
    /// scenes and animations cleared first as the transition clears them.
    void buildLevel()
    {
        const bool again = renderer->database("level") != nullptr;
        if (!again) {
            script(R"js(
                game.GameplayProcess.defaultScreenHeight = 600; game.GameplayProcess.maxBallSpeed = 700;
                game.GameplayProcess.ballDefaultGravity = {x: 0, y: -400}; game.GameplayProcess.ballRadius = 12;
                game.GameplayProcess.defaultPlayerSprite = "player/idle";
                game.GameplayProcess.defaultHorizontalSpeed = 320;
                game.GameplayProcess.onBeforeLevelPopulated = game.GameplayProcess.onLevelPopulated =
                    game.GameplayProcess.onLevelStart = function() {};
                game.Backgrounds = {init: function() {}, onLevelPopulated: function() {}};
            )js");
            auto* options = new lyr::Sprite2D::Options();
            options->Texture = "textures/player";
            options->TextureRectangle = lyr::Rect2D(0, 0, 64, 96);
            options->Rectangle = lyr::Rect2D(0, 0, 64, 96);
            ASSERT_TRUE(renderer->tree("")->root()->addResource("player/idle", options, true));
            // The player's standing animation, so that the level starts it.
            auto* standing = new lyr::animations::OptionList();
            standing->setList({"player/idle"});
            standing->setTime(900);
            standing->setLooped(true);
            ASSERT_TRUE(renderer->tree("")->root()->addResource("tavri_main/idle_back", standing, true));
            lyr::db::Database* database =
                cardDatabase({lyr::Rect2D(100, 400, 140, 456), lyr::Rect2D(300, 400, 340, 456)});
            database->setRenderer(renderer);
            ASSERT_TRUE(renderer->addDatabase("level", database));
            game::Chapter chapter;
            chapter.m_levels.push_back("level");
            game->book().m_chapters.push_back(chapter);
        } else {
            renderer->animations()->clear();
        }
        process->setCurrentLevel(0);
        // The fixture's scene goes with the level's.
        renderer->clearScenes();
        scene = nullptr;
        process->levelIsLoaded();
        process->levelIsReady();
        ASSERT_TRUE(process->isRunning());
        ASSERT_NE(process->ballBody(), nullptr);
        gameplayCalls().clear();
    }

    /// The gameplay pipeline's frames, as the game's frame step runs them.
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            process->runGameplayPipeline();
        }
    }

    std::filesystem::path tone;
    /// The renderer's only scene; the renderer holds it.
    lyr::Scene* scene = nullptr;
};

} // namespace gametesting
