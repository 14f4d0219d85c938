/*
 * Brings the renderer and the game up for a benchmark and takes them down again. Stage::open takes
 * just the steps its Setup asks for and stops with a reason at the first failure. GameStage::open
 * goes through the whole start-up, after which startLevel, frames and until move the game on
 * through frame(), which steps the manual clock. Both use the process's one renderer and its
 * working folder, so a stage is closed before the next one opens.
 */
#include "bench/support/stage.h"

#include "tests/support/buildpaths.h"

#include "game/enginetypes.h"
#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/gameplayprocess.h"
#include "game/keymapping.h"

#include "animations/animationsanimations.h"
#include "custom/customclasses.h"
#include "font/ftfont.h"
#include "font/texturemappedfont.h"
#include "input/controls.h"
#include "input/events.h"
#include "layouts/grid.h"
#include "os/executablepath.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/factory.h"
#include "resource/tree.h"
#include "scene/scenegraph.h"
#include "sound/sound.h"
#include "sound/updatestep.h"
#include "texture/texture.h"
#include "textureatlas/textureatlasfile.h"

#include <filesystem>
#include <string>

namespace benchsupport
{

namespace
{

std::filesystem::path stagedBin()
{
    return std::filesystem::path(lyrtest::paths::zeltRuntimeFolder) / "bin";
}

lyr::Settings windowSettings(int width, int height)
{
    return lyr::Settings(width, height, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f);
}

} // namespace

// Made at the first call and kept until the program ends, so timers that outlive a stage still
// have a clock to read.
lyr::os::ManualClock& programClock()
{
    static lyr::os::ManualClock clock;
    return clock;
}

Stage::Stage() = default;
Stage::~Stage() = default;

// Returns false in every case, so that open can keep the reason and leave in one statement.
bool Stage::fail(const std::string& reason)
{
    m_error = reason;
    return false;
}

bool Stage::open(const Setup& setup)
{
    registerEngineTypes();
    std::filesystem::current_path(stagedBin());
    // Comes before the renderer is fetched and initialised, because timers keep the clock that is
    // current when they are made.
    if (setup.manualClock) {
        lyr::os::Clock::setCurrent(&programClock());
    }
    if (setup.defaultResolution) {
        ScreenResolution::setDefaultResolution(Width, Height);
    }
    if (setup.actualResolution) {
        ScreenResolution::setActualResolution(Width, Height);
    }
    // Set before the first step that can fail, so close() after a failed open still takes the
    // renderer down.
    renderer = lyr::Renderer::ref();
    renderer->init(windowSettings(Width, Height));
    if (!renderer->initRendererBeforeLoop()) {
        return fail("no window or context (is a display running?)");
    }
    if (!setup.lists.empty()) {
        tree = new lyr::resource::Tree(renderer);
        // The lists may name fonts, so the factory learns to make them before the first list is
        // loaded.
        tree->factory()->add(lyr::freetype::Font::globalMetaData()->name(),
                             new lyr::resource::CreatorFor<lyr::freetype::Font>());
        renderer->addTree("", tree);
        for (const std::string& list : setup.lists) {
            const lyr::Maybe<lyr::String> errors = tree->tryLoadFromFile(list);
            if (errors.exists()) {
                return fail(list + ": " + std::string(errors.value()));
            }
        }
    }
    if (setup.game) {
        game = std::make_unique<Game>(renderer);
    }
    return true;
}

bool Stage::open(benchmark::State& state, const Setup& setup)
{
    if (open(setup)) {
        return true;
    }
    state.SkipWithError(m_error.c_str());
    return false;
}

// The renderer lets go of its scenes first, then the program does, then the game goes, and the
// tree last, since the others may still use its content. The null pointer at the end makes a
// second call do nothing.
void Stage::close()
{
    if (renderer == nullptr) {
        return;
    }
    renderer->clear();
    renderer->runOnce();
    dropScenes();
    game.reset();
    if (tree != nullptr) {
        renderer->removeTree("");
        tree = nullptr;
    }
    renderer->deinitRendererAfterLoop();
    renderer->reset();
    renderer = nullptr;
}

GameStage::GameStage() = default;
GameStage::~GameStage() = default;

bool GameStage::open(benchmark::State& state)
{
    registerEngineTypes();
    const std::filesystem::path bin = stagedBin();
    std::filesystem::current_path(bin);
    lyr::os::set_executable_folder(bin.string());
    lyr::jsglue::Context::setFileRoot(bin.parent_path().string());
    ScreenResolution::setDefaultResolution(Width, Height);
    ScreenResolution::setActualResolution(Width, Height);
    renderer = lyr::Renderer::ref();
    // The sound step the program installs in the pipeline (a reset pipeline has none).
    lyr::irrklang::installUpdateStep(renderer->pipeline());
    renderer->init(windowSettings(Width, Height));
    if (!renderer->initRendererBeforeLoop()) {
        state.SkipWithError("no window or context (is a display running?)");
        return false;
    }
    game = std::make_unique<Game>(renderer);
    // The font and sound types are added between the game's making and its initialisation; without
    // a default tree there is no factory to add them to.
    if (lyr::resource::Tree* tree = renderer->tree("")) {
        tree->factory()->add(lyr::freetype::Font::globalMetaData()->name(),
                             new lyr::resource::CreatorFor<lyr::freetype::Font>());
        lyr::irrklang::registerSoundType(*tree->factory());
    }
    game->performInitialization(false);
    // 3000 / 16 is 187.5, so 188 frames run and the clock moves on by 3008 ms.
    frames(3000);
    return true;
}

bool GameStage::startLevel(benchmark::State& state, unsigned int chapter, unsigned int level,
                           const std::function<bool()>& ready)
{
    GameplayProcess* process = game->gameplayProcess();
    process->startNewGame(chapter, level);
    const auto opened = [&] {
        // ready() stands last, so it is asked only once the wanted level runs with the keys
        // enabled.
        return process->isRunning() && process->getCurrentChapter() == static_cast<int>(chapter) &&
               process->getCurrentLevel() == static_cast<int>(level) && game->isKeyboardEventsEnabled() && ready();
    };
    if (!until(opened, 30000)) {
        // Chapter and level count from 0 but are named from 1: chapter 0, level 2 reads "level
        // 1-3".
        state.SkipWithError(
            ("level " + std::to_string(chapter + 1) + "-" + std::to_string(level + 1) + " did not open").c_str());
        return false;
    }
    game->evalInContext("increment_life(500);");
    const lyr::KeyboardKey melee = game->config().m_key_mapping.value(game::KMCE_Melee);
    lyr::input::KeyPressEvent press;
    press.Key = melee;
    renderer->controls()->postEvent(lyr::input::ET_KeyPress, press);
    // The release follows the press in the queue, so the key does not stay held during the
    // measured frames.
    lyr::input::KeyReleaseEvent release;
    release.Key = melee;
    renderer->controls()->postEvent(lyr::input::ET_KeyRelease, release);
    frames(200);
    return true;
}

void GameStage::close()
{
    // The game is null when open stopped at the window; the reset then does nothing and the rest
    // still runs.
    game.reset();
    if (renderer) {
        renderer->animations()->clearNow();
        renderer->deinitRendererAfterLoop();
        // What the reset makes (the frame-rate timers) must not keep this stage's clock.
        const lyr::os::Clock* mine = lyr::os::Clock::setCurrent(nullptr);
        renderer->reset();
        lyr::os::Clock::setCurrent(mine);
        renderer = nullptr;
    }
    lyr::jsglue::Context::setFileRoot("");
    lyr::os::set_executable_folder("");
}

void GameStage::frame()
{
    // The clock moves first, so that the loop step and the timers it reads see the new time.
    m_clock.advance(FrameMs);
    renderer->runOnce();
    game->transition()->tryJoinPrefetchThread();
    game->transition()->tryJoinAfterClearThread();
}

void GameStage::frames(double ms)
{
    for (double t = 0; t < ms; t += FrameMs) {
        frame();
    }
}

// The condition is asked before each frame, so one that already holds costs no frame, and once
// more after the last. A limit of 30000 ms allows 1875 frames.
bool GameStage::until(const std::function<bool()>& condition, double ms)
{
    for (double t = 0; t < ms; t += FrameMs) {
        if (condition()) {
            return true;
        }
        frame();
    }
    return condition();
}

} // namespace benchsupport
