/*
 * Plays the story as a fixed row of screens and then leaves for a new game or the main menu. setup
 * registers each screen's hooks with the game under its database name, playScreen starts the
 * transition to a screen, and proceedToNextLevel advances the index that also decides which screen
 * gets the keys. The game must be set before setup and startPlaying, which otherwise do nothing.
 */
#include "game/storyscreen.h"

#include "game/game.h"
#include "game/leveltransition.h"
#include "game/player/player.h"
#include "game/story/disclaimerscreen.h"
#include "game/story/story1.h"
#include "game/story/story2.h"
#include "game/story/story3.h"

#include "core/pointercallback.h"
#include "io/paths.h"
#include "render/renderer.h"
#include "scene/scene.h"

namespace game
{

StoryScreen::StoryScreen()
{
    // This is the order of play, and the typed getters below cast by these positions, so a screen
    // moved or inserted here means changing their indices too.
    m_screens.push_back(new story::DisclaimerScreen());
    m_screens.push_back(new story::Story1());
    m_screens.push_back(new story::Story2());
    m_story3 = new story::Story3();
    m_screens.push_back(m_story3);
    for (story::CommonScreen* screen : m_screens) {
        screen->setStoryScreen(this);
    }
}

StoryScreen::~StoryScreen() = default;

story::CommonScreen* StoryScreen::screen(unsigned int index) const
{
    // Null once the story is over, when the index stands one past the last screen; the key
    // handlers rely on that to ignore input.
    return index < m_screens.size() ? m_screens[index] : nullptr;
}

story::DisclaimerScreen* StoryScreen::disclaimerScreen() const
{
    return static_cast<story::DisclaimerScreen*>(m_screens[0]);
}

story::Story1* StoryScreen::story1Screen() const
{
    return static_cast<story::Story1*>(m_screens[1]);
}

story::Story2* StoryScreen::story2Screen() const
{
    return static_cast<story::Story2*>(m_screens[2]);
}

void StoryScreen::setup()
{
    if (!m_game) {
        return;
    }
    using Callback = lyr::util::MethodZeroArgCallback<Game, story::CommonScreen, story::CommonScreen>;
    for (story::CommonScreen* screen : m_screens) {
        const lyr::String name = screen->filenameAndName().second;
        m_game->addPopulateCallback(name, new Callback(screen, &story::CommonScreen::setup));
        m_game->addStartCallback(name, new Callback(screen, &story::CommonScreen::init));
        if (game::player::Player* player = m_game->player()) {
            player->insertPositionCallbacks(name, screen->callbacks());
        } else {
            // callbacks() allocates what it returns, and without a player nobody takes it over, so
            // it is freed here.
            for (auto& entry : screen->callbacks()) {
                delete entry.second;
            }
        }
    }
}

void StoryScreen::startPlaying()
{
    playScreen(0);
}

void StoryScreen::playScreen(unsigned int index)
{
    if (!m_game || index >= m_screens.size()) {
        return;
    }
    m_current_screen = index;
    const lyr::Pair<lyr::String, lyr::String> fileAndName = m_screens[index]->filenameAndName();
    game::LevelTransition* transition = m_game->transition();
    if (index == 0) {
        Game* game = m_game;
        // Only the first screen brings in the story's base tree. The later ones use it until the
        // cut scene's load or the end of the story unloads it.
        transition->addTaskForPrefetchThread([game] { return game->performLoadingTree("story_base", "story_base"); });
    }
    transition->startTransition(fileAndName.first, fileAndName.second, "story");
}

void StoryScreen::proceedToNextLevel()
{
    // A late call (a delayed script task of a screen already left) finds the story over.
    if (!m_game || m_current_screen >= m_screens.size()) {
        return;
    }
    // Done while the index still names the screen being left. The player is stopped and its step
    // taken out before the next transition starts.
    if (m_screens[m_current_screen]->hasPlayer()) {
        if (game::player::Player* player = m_game->player()) {
            player->stop(true);
            player->removeStepFromPipeline();
        }
    }
    // After the last of the four screens this goes from 3 to 4, so no screen is current and
    // further calls return at the top.
    ++m_current_screen;
    if (m_current_screen < m_screens.size()) {
        playScreen(m_current_screen);
        return;
    }
    Game* game = m_game;
    game::LevelTransition* transition = game->transition();
    // Both clean-up tasks are queued before the branch below, so they serve either way out of the
    // story.
    transition->addAfterClearTask([this, game] {
        // Cleaning the cut scene up touches scenes and sprites: main thread only. Refused once the game shuts
        // down; the rest still runs.
        game->runOnMainThread([game] { game->evalInContext("game.cleanStory3();"); });
        clearPrefetchedLevels();
    });
    transition->addAfterClearTask([game] {
        // Either tree may be absent by now: the cut scene's load has already unloaded the base
        // tree, and a skip before that load never brought in the other. The results are therefore
        // not looked at.
        game->performUnloadingTree("story_base");
        game->performUnloadingTree("story_cutscene");
    });
    if (m_enter_game_on_finish) {
        game->startNewGame();
    } else {
        game->enterMainMenuScreen();
    }
}

void StoryScreen::keyPressed(const lyr::input::KeyPressEvent& event)
{
    if (story::CommonScreen* current = screen(m_current_screen)) {
        current->keyPressed(event);
    }
}

void StoryScreen::keyReleased(const lyr::input::KeyReleaseEvent& event)
{
    if (story::CommonScreen* current = screen(m_current_screen)) {
        current->keyReleased(event);
    }
}

void StoryScreen::clearPrefetchedLevels()
{
    if (!m_game) {
        return;
    }
    // Gathers the names of all screens, not just the current one. Story3::tryLoadCutscene calls
    // this on the loader thread, so nothing tied to the main thread belongs here.
    lyr::Vector<lyr::String> names;
    for (story::CommonScreen* screen : m_screens) {
        names.push_back(screen->filenameAndName().second);
    }
    m_game->clearPrefetchedLevels(names);
}

void StoryScreen::insertMainMenuBackground() const
{
    lyr::Renderer* r = renderer();
    lyr::Scene* background = m_game ? m_game->mainMenuBackgroundScene() : nullptr;
    if (r && background) {
        // Position 0 puts it ahead of the scenes the renderer already holds.
        r->insert(background, 0);
    }
}

bool StoryScreen::fileExists(const lyr::String& path) const
{
    lyr::Renderer* r = renderer();
    if (!r) {
        return false;
    }
    // The path is taken relative to the executable's folder, not the working directory.
    return lyr::util::fileExists(lyr::util::concatPaths(r->executablePath(), path).c_str());
}

unsigned int StoryScreen::currentLanguage() const
{
    // Without a game the first language, index 0, is used.
    return m_game ? m_game->currentLanguage() : 0;
}

lyr::Renderer* StoryScreen::renderer() const
{
    return m_game ? m_game->renderer() : nullptr;
}

void StoryScreen::setDisclaimerTexts(const lyr::Vector<lyr::String>& texts)
{
    disclaimerScreen()->setDisclaimerTexts(texts);
}

void StoryScreen::setDisclaimerHeaderTexts(const lyr::Vector<lyr::String>& texts)
{
    disclaimerScreen()->setHeaderTexts(texts);
}

void StoryScreen::setDisclaimerSignTexts(const lyr::Vector<lyr::String>& texts)
{
    disclaimerScreen()->setSignTexts(texts);
}

void StoryScreen::setStory1DefaultPositions(const lyr::Vector<double>& positions)
{
    story1Screen()->setDefaultPositions(positions);
}

void StoryScreen::setStory1PositionsForResolutions(int width, int height, const lyr::Vector<double>& positions)
{
    story1Screen()->setPositionsForResolutions(width, height, positions);
}

void StoryScreen::setStory1Texts(const lyr::Vector<lyr::Vector<lyr::String>>& texts)
{
    story1Screen()->setTexts(texts);
}

void StoryScreen::setStory2DefaultPositions(const lyr::Vector<double>& positions)
{
    story2Screen()->setDefaultPositions(positions);
}

void StoryScreen::setStory2PositionsForResolutions(int width, int height, const lyr::Vector<double>& positions)
{
    story2Screen()->setPositionsForResolutions(width, height, positions);
}

void StoryScreen::setStory2Texts(const lyr::Vector<lyr::Vector<lyr::String>>& texts)
{
    story2Screen()->setTexts(texts);
}

void StoryScreen::startLoadingStory3Cutscene()
{
    // Without a game or renderer this does nothing, as startLoadingCutscene checks both itself.
    m_story3->startLoadingCutscene();
}

} // namespace game
