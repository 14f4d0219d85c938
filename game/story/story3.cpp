/*
 * Walks the player up a slope and, at the way's last point, hands over to a scripted cut scene.
 * The scripts can queue sounds and ask for a load, which runs on a worker thread while the main
 * thread polls for its end through renderer tasks. The loader writes only the finished flag and
 * the result, both under the mutex. A skip comes either straight from a key press or, when a load
 * was running, from the poll, and both ways end in StoryScreen::proceedToNextLevel.
 */
#include "game/story/story3.h"

#include "game/game.h"
#include "game/player/player.h"
#include "game/story/walking.h"
#include "game/storyscreen.h"

#include "os/irrklang/irrklang.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "gl/camera.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/way.h"
#include "threads/thread.h"

#include <algorithm>

namespace game::story
{

namespace
{

const char* const SlopeDatabase = "story3";

} // namespace

// One thread object serves every load; nothing runs on it until startLoadingCutscene calls run.
Story3::Story3() : m_loader(new lyr::Thread(this, &Story3::tryLoadCutscene))
{
}

Story3::~Story3()
{
    // The thread reads the screen's mutex and fields to its end.
    m_loader->wait();
    delete m_loader;
    stopAllCurrentSounds();
}

Game* Story3::game() const
{
    return storyScreen() ? storyScreen()->game() : nullptr;
}

lyr::Pair<lyr::String, lyr::String> Story3::filenameAndName()
{
    return {resolutionFile(SlopeDatabase), SlopeDatabase};
}

void Story3::initializeLinks()
{
    walking::bind(m_main_way, renderer(), SlopeDatabase, "ways", "MainWay");
    game::player::Player* p = player();
    if (!p) {
        return;
    }
    if (lyr::Way* way = m_main_way.value()) {
        p->setHeightWay(way);
    }
    // Replaces the list of the last showing (and the empty one made before the database existed).
    p->insertPositionCallbacks(SlopeDatabase, callbacks());
}

// The caller takes over the callbacks made here: StoryScreen::setup deletes them when there is no
// player to hand them to.
CommonScreen::PositionCallbacks Story3::callbacks()
{
    PositionCallbacks list;
    lyr::Way* way = m_main_way.value();
    // The way is unbound when StoryScreen::setup first asks, and a way without points has no last
    // one; both give an empty list.
    if (way && !way->wayPoints().empty()) {
        using Callback = lyr::util::MethodZeroArgCallback<game::player::Player, Story3, Story3>;
        list.push_back({way->wayPoints().back().x(), new Callback(this, &Story3::startPlayingCutscene)});
    }
    return list;
}

void Story3::start()
{
    m_held_keys.clear();
    m_playing = false;
    m_skipping = false;
    {
        lyr::ScopedLock lock(&m_mutex);
        m_load_finished = true;
    }
    if (Game* g = game()) {
        g->evalInContext("game.initializeStory3();");
        g->evalInContext("game.Story3.isSkippingCutscene = false;");
    }
}

void Story3::init()
{
    m_playing = false;
    m_skipping = false;
    {
        lyr::ScopedLock lock(&m_mutex);
        m_load_finished = true;
    }
    if (Game* g = game()) {
        g->evalInContext("game.Story3.isSkippingCutscene = false;");
    }
    // Let go without a stop: they play to their end.
    lyr::Vector<irrklang::ISound*> sounds;
    // Swapped out first, so the member is already empty and a later stopAllCurrentSounds cannot
    // stop or drop these again.
    sounds.swap(m_sounds);
    for (irrklang::ISound* sound : sounds) {
        sound->drop();
    }
}

void Story3::keyPressed(const lyr::input::KeyPressEvent& event)
{
    // Looked up before the key is added, so only its first press counts as new. A walking key
    // pressed on the slope is still listed when the cut scene begins, and its repeats then neither
    // skip nor move the player.
    const bool repeat = std::find(m_held_keys.begin(), m_held_keys.end(), event.Key) != m_held_keys.end();
    if (!repeat) {
        m_held_keys.push_back(event.Key);
    }
    if (m_playing) {
        if (!repeat) {
            trySkipCutscene();
        }
    } else {
        forwardKeyEventToPlayer(event);
    }
}

void Story3::keyReleased(const lyr::input::KeyReleaseEvent& event)
{
    std::erase(m_held_keys, event.Key);
    // Passed on during the cut scene too, so the player learns of a walking key let go after the
    // slope's end.
    forwardKeyEventToPlayer(event);
}

void Story3::startPlayingCutscene()
{
    // From here keyPressed no longer forwards to the player, and the next new key goes to
    // trySkipCutscene.
    m_playing = true;
    if (Game* g = game()) {
        g->disableDisplayDebugConsole();
        g->evalInContext("game.Story3.startPlayingCutscene();");
    }
}

void Story3::trySkipCutscene()
{
    if (m_skipping) {
        return;
    }
    stopAllCurrentSounds();
    Game* g = game();
    if (g) {
        g->playSound("sounds/click", false, false);
        g->evalInContext("game.trySkipCutscene();");
    }
    if (game::player::Player* p = player()) {
        p->setHeightWay(nullptr);
    }
    // Copied out so that the mutex is free again before the story screen is called below.
    bool finished = false;
    {
        lyr::ScopedLock lock(&m_mutex);
        finished = m_load_finished;
    }
    // During a load the scripts' answer settles the skip once it has ended.
    if (finished) {
        // Set before leaving, so a poll still queued sees it and returns without building the cut
        // scene's scene.
        m_skipping = true;
        if (storyScreen()) {
            storyScreen()->proceedToNextLevel();
        }
    }
}

void Story3::queueSound(const lyr::String& name)
{
    Game* g = game();
    if (!g) {
        return;
    }
    if (irrklang::ISound* sound = g->playSound(name, false, false)) {
        // Kept beyond the sound resource's own hold on it.
        sound->grab();
        m_sounds.push_back(sound);
    }
}

void Story3::stopAllCurrentSounds()
{
    lyr::Vector<irrklang::ISound*> sounds;
    sounds.swap(m_sounds);
    for (irrklang::ISound* sound : sounds) {
        sound->stop();
        sound->drop();
    }
}

void Story3::startLoadingCutscene()
{
    Game* g = game();
    lyr::Renderer* r = renderer();
    if (!g || !r) {
        return;
    }
    {
        // Test and change share one lock, so two calls cannot both pass. Clearing the flag here,
        // before the thread starts, also keeps the first poll from taking the last load's end for
        // this one's.
        lyr::ScopedLock lock(&m_mutex);
        // A second call while a load runs: no second clearing, no second poll.
        if (!m_load_finished) {
            return;
        }
        m_load_finished = false;
        m_load_result = game::PrefetchTaskResult::success();
    }
    // The loader drops the slope's database and its way: the walk is over.
    if (game::player::Player* p = player()) {
        p->setHeightWay(nullptr);
    }
    g->stopTheme();
    r->clearScenes();
    if (!m_loader->run()) {
        // The last run has set its result and is ending.
        m_loader->wait();
        m_loader->run();
    }
    // Queued only after the thread has been started; each poll then queues at most one successor,
    // so one chain of polls serves one load.
    g->insertRendererStep(lyr::pipeline::PIT_End, new lyr::pipeline::Task(lyr::pipeline::makeMethodCall(
                                                      this, &Story3::tryContinuePlayingCutscene)));
}

void Story3::tryLoadCutscene()
{
    {
        lyr::ScopedLock lock(&m_mutex);
        m_load_finished = false;
    }
    game::PrefetchTaskResult result = game::PrefetchTaskResult::success();
    Game* g = game();
    // A game here implies a story screen, since game() reaches it through that, so the pointer
    // needs no check of its own.
    if (g) {
        storyScreen()->clearPrefetchedLevels();
        if (g->performUnloadingTree("story_base").isSuccess()) {
            result = g->performLoadingTree("story_cutscene", "story_cutscene");
        }
    }
    // Result and flag change under one lock, so a poll that sees the load finished also reads the
    // result that belongs to it. The loading itself runs unlocked, which keeps the main thread's
    // polls from blocking on it.
    lyr::ScopedLock lock(&m_mutex);
    m_load_result = result;
    m_load_finished = true;
}

bool Story3::isLoadFinished() const
{
    lyr::ScopedLock lock(&m_mutex);
    return m_load_finished;
}

bool Story3::isLoaderRunning() const
{
    return m_loader->running();
}

void Story3::waitForCutsceneLoad()
{
    m_loader->wait();
}

void Story3::tryContinuePlayingCutscene()
{
    Game* g = game();
    lyr::Renderer* r = renderer();
    // A closing game cuts the load short: that is no loading error, and nothing more is shown.
    if (!g || !r || g->isShuttingDown()) {
        return;
    }
    bool finished = false;
    game::PrefetchTaskResult result = game::PrefetchTaskResult::success();
    {
        // Both values are taken together, and the rest works on the copies without holding up the
        // loader.
        lyr::ScopedLock lock(&m_mutex);
        finished = m_load_finished;
        result = m_load_result;
    }
    if (!finished) {
        g->insertRendererStep(lyr::pipeline::PIT_End,
                              new lyr::pipeline::DelayedTask(
                                  lyr::pipeline::makeMethodCall(this, &Story3::tryContinuePlayingCutscene), 50));
        return;
    }
    // Looked at before any skip, so a failed load ends the game even when the player wanted to
    // leave the cut scene.
    if (result.isError()) {
        r->error(result.errorMessage(), "Loading level error");
        r->quit();
        return;
    }
    // trySkipCutscene has already moved the story on, and a second call would jump over a screen.
    if (m_skipping) {
        return;
    }
    // A key pressed during the load only told the scripts and left m_skipping false, so their
    // answer is fetched now and the skip is carried out here.
    const lyr::Maybe<bool> skip = g->evalAndGet<bool>("game.isSkippingStory3Cutscene()");
    if (skip.exists() && skip.value()) {
        m_skipping = true;
        if (storyScreen()) {
            storyScreen()->proceedToNextLevel();
        }
        return;
    }
    // startLoadingCutscene cleared the renderer's scenes, so the scripts need a new one with a
    // camera before they go on.
    auto* scene = new lyr::Scene();
    scene->setCamera(new lyr::OrthographicCamera());
    scene->setRenderer(r);
    r->add(scene);
    g->evalInContext("game.Story3.continuePlayingCutscene();");
}

} // namespace game::story
