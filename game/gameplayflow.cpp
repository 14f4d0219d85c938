// Level flow through the book: a new game, a continued game, the next level, the screen before an act, the
// act-complete screen, the victory and the way back to the title; the resource tasks of each move and the
// per-level transition types.
#include "game/gameplayprocess.h"
#include "game/tasks/tasklist.h"

#include "game/actcompletescreen.h"
#include "game/bombs/bombs.h"
#include "game/bosses/bosslist.h"
#include "game/game.h"
#include "game/pads/pads.h"
#include "game/player/player.h"
#include "widgets/hud.h"

#include "log/log.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/renderer.h"

#include <fmt/format.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>

namespace
{

const char* const EmptyBookText = "In-game book is empty! Please, check chapters.json to see if it's ok. Quitting...";
/// The screen before an act: its database file and name, and its resource tree.
const char* const ActScreenFile = "../screens/transition.json";
const char* const ActScreenDatabase = "transition";
const char* const ActScreenTree = "acttransition_base";

/// What a level needs of the resources: its database, its trees and its script hint; an empty name for none.
struct LevelResources
{
    lyr::String database;
    lyr::String common_tree;
    lyr::String level_tree;
    lyr::String hint;

    /// The common tree, then the level tree, each when present.
    lyr::Vector<lyr::String> trees() const
    {
        lyr::Vector<lyr::String> list;
        for (const lyr::String* tree : {&common_tree, &level_tree}) {
            if (!tree->empty()) {
                list.push_back(*tree);
            }
        }
        return list;
    }
};

const game::Chapter* chapterAt(const game::Book& book, int32_t chapter)
{
    if (chapter < 0 || static_cast<size_t>(chapter) >= book.m_chapters.size()) {
        return nullptr;
    }
    return &book.m_chapters[chapter];
}

size_t levelCount(const game::Book& book, int32_t chapter)
{
    const game::Chapter* found = chapterAt(book, chapter);
    return found != nullptr ? found->m_levels.size() : 0;
}

bool isSpecialLevel(const game::Book& book, int32_t chapter, int32_t level)
{
    const game::Chapter* found = chapterAt(book, chapter);
    return found != nullptr && level >= 0 && found->m_special_levels.contains(static_cast<unsigned int>(level));
}

/// The resources of the level; all empty for a place the book does not have.
LevelResources resourcesOf(const game::Book& book, int32_t chapter, int32_t level)
{
    LevelResources resources;
    const game::Chapter* found = chapterAt(book, chapter);
    if (found == nullptr || level < 0 || static_cast<size_t>(level) >= found->m_levels.size()) {
        return resources;
    }
    resources.database = found->m_levels[level];
    resources.common_tree = found->m_common_tree.valueOr(lyr::String());
    const auto special = found->m_special_levels.find(static_cast<unsigned int>(level));
    if (special != found->m_special_levels.end()) {
        // The entry replaces the chapter's tree and hint, also with an empty one.
        resources.level_tree = special->second.m_tree;
        resources.hint = special->second.m_script_hint;
    } else {
        resources.level_tree = found->m_tree.valueOr(lyr::String());
        resources.hint = found->m_script_hint;
    }
    return resources;
}

/// The database name of a level of the book; empty for a place the book does not have.
lyr::String databaseOf(const game::Book& book, int32_t chapter, int32_t level)
{
    return resourcesOf(book, chapter, level).database;
}

bool isLevel(const lyr::Maybe<LevelLocation>& location)
{
    if (!location.exists()) {
        return false;
    }
    const LevelLocation& value = location.value();
    return !value.act_complete && !value.screen_before_act && !value.not_a_level;
}

bool bookHasNoLevel(const game::Book& book)
{
    return book.levelCount() == 0;
}

/// Evaluates the text in the game's context on the main thread, so that no script runs beside the main thread's
/// own; a game that is shutting down leaves it unevaluated.
void evaluateOnMainThread(Game* game, const lyr::String& text)
{
    game->runOnMainThread([game, &text] { game->evalInContext(text); });
}

/// The clean-up of the screen before an act, handed from the after-clear thread to the main thread.
struct ActCleanUp
{
    std::mutex mutex;
    std::condition_variable changed;
    /// Guarded by mutex: the clean-up ran, or its task went without running.
    bool done = false;

    void finish()
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        changed.notify_all();
    }
};

/// The one-shot task that runs the clean-up in a frame of the main loop.
class ActCleanUpDelegate : public lyr::pipeline::Delegate
{
public:
    ActCleanUpDelegate(Game* game, std::shared_ptr<ActCleanUp> cleanUp) : m_game(game), m_clean_up(std::move(cleanUp))
    {
    }
    // Deleted without having run (the pipeline was cleared): the waiting thread goes on.
    ~ActCleanUpDelegate() override { m_clean_up->finish(); }

    void call() override
    {
        m_game->evalInContext("game.clearActTransition()");
        m_clean_up->finish();
    }

private:
    Game* m_game;
    std::shared_ptr<ActCleanUp> m_clean_up;
};

} // namespace

void GameplayProcess::startNewGame(unsigned int chapter, unsigned int level)
{
    keepPlaceShown();
    m_boss_list->clear();
    m_previous_location.clear();
    m_current_location.clear();
    m_continuing = false;
    m_act_complete = false;

    const game::Book& book = m_game->book();
    // A book whose chapters hold no level has nothing to start either.
    if (m_game->isBookEmpty() || bookHasNoLevel(book)) {
        lyr::log::Log::ref()->fatal(EmptyBookText);
        m_game->quit();
        return;
    }

    const size_t chapters = book.m_chapters.size();
    if (chapter >= chapters) {
        chapter = 0;
        level = 0;
    } else if (level >= book.m_chapters[chapter].m_levels.size()) {
        level = 0;
    }
    if (book.m_chapters[chapter].m_levels.empty()) {
        // The first chapter from there on that has levels; else the first one of the book.
        size_t next = chapter;
        while (next < chapters && book.m_chapters[next].m_levels.empty()) {
            ++next;
        }
        if (next == chapters) {
            next = 0;
            while (book.m_chapters[next].m_levels.empty()) {
                ++next;
            }
        }
        chapter = static_cast<unsigned int>(next);
        level = 0;
    }
    m_chapter = static_cast<int32_t>(chapter);
    m_level = static_cast<int32_t>(level);

    m_screen_before_act = true;
    m_running = false;
    m_battle_started = false;
    m_continue_menu_shown = false;

    const game::Config& config = m_game->config();
    m_status.lives = config.m_life_count;
    m_status.initial_lives = config.m_life_count;
    m_status.bombs = config.m_bomb_count;
    m_status.score = 0;
    m_status.combo = 0;
    m_status.active_artifacts.clear();
    m_status.passive_artifacts.clear();
    m_status.artifact_states.clear();
    m_status.enemy_life = 0;
    m_status.selected_artifact = 0;
    m_status.continues_left = m_settings.continues;
    m_status.has_repel_field = false;

    m_game->progressStatus().m_valid = false;
    m_pads->init();

    if (m_command_line_start) {
        proceedToNextLevel();
        return;
    }
    recordLocation(LevelLocation::screenBeforeAct());
    makeLoadingAndUnloadingTasks();
    startEnteringTransition();
}

void GameplayProcess::continueGame()
{
    keepPlaceShown();
    m_boss_list->clear();
    m_previous_location.clear();
    m_current_location.clear();
    m_continuing = true;
    m_act_complete = false;

    const game::Book& book = m_game->book();
    if (m_game->isBookEmpty() || bookHasNoLevel(book)) {
        lyr::log::Log::ref()->fatal(EmptyBookText);
        m_game->quit();
        return;
    }

    // The saved number counts the levels of the whole book; chapters without levels are passed over, also where
    // the count ends on one.
    const game::ProgressStatus& saved = m_game->progressStatus();
    const int32_t chapters = static_cast<int32_t>(book.m_chapters.size());
    size_t n = saved.m_level;
    int32_t chapter = 0;
    while (chapter < chapters && n >= book.m_chapters[chapter].m_levels.size()) {
        n -= book.m_chapters[chapter].m_levels.size();
        ++chapter;
    }
    if (chapter == chapters) {
        // A number past the book's levels: the saved game no longer fits the book.
        lyr::log::Log::ref()->warning(
            fmt::format("The saved level {0} is not in the book; continuing from its first level", saved.m_level));
        chapter = 0;
        while (book.m_chapters[chapter].m_levels.empty()) {
            ++chapter;
        }
        n = 0;
    }
    m_chapter = chapter;
    m_level = static_cast<int32_t>(n);

    m_pads->init();
    m_screen_before_act = false;
    m_running = false;
    m_battle_started = false;
    m_continue_menu_shown = false;

    m_status.continues_left = saved.m_continues;
    m_status.lives = saved.m_life_count;
    m_status.has_repel_field = saved.m_has_repel_ball_field;
    m_status.initial_lives = saved.m_initial_life_count;
    m_status.bombs = saved.m_bomb_count;
    m_status.score = saved.m_score;
    m_status.combo = saved.m_combo_count;
    m_status.active_artifacts = saved.m_active_artifacts;
    m_status.passive_artifacts = saved.m_passive_artifacts;

    m_status.artifact_states.clear();
    for (size_t i = 0; i < m_status.active_artifacts.size(); ++i) {
        game::player::ArtifactStatus state;
        if (i < saved.m_artifact_states.size()) {
            state.applied_once = saved.m_artifact_states[i].applied_once;
            if (state.applied_once) {
                state.elapsed = saved.m_artifact_states[i].elapsed_start_time;
            }
        }
        m_status.artifact_states.push_back(state);
    }

    m_status.enemy_life = 0;
    const bool selectable =
        m_status.active_artifacts.empty() || saved.m_current_artifact < m_status.active_artifacts.size();
    m_status.selected_artifact = selectable ? saved.m_current_artifact : 0;

    recordLocation(LevelLocation::levelAt(m_chapter, m_level));
    makeLoadingAndUnloadingTasks();
    startLevelTransition(game::LTT_Fade);
}

void GameplayProcess::proceedToNextLevel()
{
    keepPlaceShown();
    m_battle_started = false;
    m_previous_location = m_current_location;
    m_bombs->markAllRocketsAsDead();

    const game::Book& book = m_game->book();
    if (m_screen_before_act || m_command_line_start) {
        if (m_screen_before_act) {
            clearScreenBeforeAct();
        }
        // Enter the stored level.
        m_screen_before_act = false;
        const int type = computeTransitionType();
        recordLocation(LevelLocation::levelAt(m_chapter, m_level));
        makeLoadingAndUnloadingTasks();
        startLevelTransition(type);
        m_command_line_start = false;
        return;
    }

    const int32_t levels = static_cast<int32_t>(levelCount(book, m_chapter));
    const int32_t chapters = static_cast<int32_t>(book.m_chapters.size());
    if (!m_act_complete && m_chapter != chapters - 1 && m_level == levels - 1) {
        m_act_complete = true;
        m_hud->setScene(nullptr);
        recordLocation(LevelLocation::actCompleteScreen());
        makeLoadingAndUnloadingTasks();
        m_act_complete_screen->enterScreen();
        return;
    }

    if (m_act_complete) {
        // Left by a request, not by the screen's key: its clean-up still follows.
        m_act_complete_screen->leaveWithoutChoice();
    }
    m_act_complete = false;
    ++m_level;
    if (m_level < levels) {
        recordLocation(LevelLocation::levelAt(m_chapter, m_level));
        makeLoadingAndUnloadingTasks();
        startLevelTransition(computeTransitionType());
        return;
    }

    ++m_chapter;
    m_level = 0;
    while (m_chapter < chapters && book.m_chapters[m_chapter].m_levels.empty()) {
        ++m_chapter;
    }
    if (m_chapter < chapters) {
        m_screen_before_act = true;
        recordLocation(LevelLocation::screenBeforeAct());
        makeLoadingAndUnloadingTasks();
        startEnteringTransition();
        return;
    }

    recordLocation(LevelLocation::notALevel());
    makeLoadingAndUnloadingTasks();
    m_game->enterVictoryCutScene();
}

void GameplayProcess::makeLoadingAndUnloadingTasks()
{
    const bool fromLevel = isLevel(m_previous_location);
    const bool toLevel = isLevel(m_current_location);
    if (fromLevel && toLevel) {
        makeTasksForTransitionBetweenCombatLevels();
    } else if (fromLevel) {
        addUnloadingTasksForPreviousLevel();
    } else if (toLevel) {
        addLoadingTasksForCurrentLevel();
    }
}

void GameplayProcess::startLevelTransition(int type)
{
    // The transition runs its callbacks later, after those of the transitions asked before it: they build the level
    // asked now, whatever has been asked since.
    const GameplayPlace place = placeAsked();
    m_game->transition()->startTransition([this, place] { placeIsLoaded(place); },
                                          [this, place] { placeIsReady(place); },
                                          databaseOf(m_game->book(), place.chapter, place.level), "playing",
                                          static_cast<game::LevelTransitionType>(type));
}

void GameplayProcess::keepPlaceShown()
{
    if (!m_place_shown.exists()) {
        m_place_shown.setValue(placeAsked());
    }
}

void GameplayProcess::showPlace(const GameplayPlace& place)
{
    if (place == placeAsked()) {
        m_place_shown.clear();
    } else {
        m_place_shown.setValue(place);
    }
}

void GameplayProcess::startEnteringTransition()
{
    m_act_screens_asked.push_back(placeAsked());
    Game* game = m_game;
    game->transition()->addTaskForPrefetchThread(
        [game] { return game->performLoadingTree(ActScreenTree, ActScreenTree); });
    game->transition()->startTransition(ActScreenFile, ActScreenDatabase, "playing");
}

void GameplayProcess::initScreenBeforeAct() const
{
    m_game->evalInContext(fmt::format("game.ActTransition.initScreen({0});", placeShown().chapter + 1));
}

void GameplayProcess::runScreenBeforeAct() const
{
    m_game->stopTheme();
    if (const game::Chapter* chapter = chapterAt(m_game->book(), placeShown().chapter)) {
        m_game->playSound(chapter->m_act_theme, false, true);
    }
    m_game->evalInContext("game.ActTransition.run();");
}

void GameplayProcess::clearScreenBeforeAct()
{
    Game* game = m_game;
    game::LevelTransition* transition = game->transition();
    transition->addAfterClearTask([game] {
        if (game->isShuttingDown()) {
            return;
        }
        // As Game::runOnMainThread does: when no frame of the game's main loop is bound to come (a test drives
        // frames one by one, or the loop has not started), at once.
        lyr::Renderer* renderer = game->renderer();
        if (renderer->isOwnThread() || !renderer->running() || !game->areTransferProcessesAppended()) {
            game->evalInContext("game.clearActTransition()");
            return;
        }
        auto cleanUp = std::make_shared<ActCleanUp>();
        auto* task = new lyr::pipeline::Task(new ActCleanUpDelegate(game, cleanUp));
        task->mark("game::clear_act_transition");
        game->insertRendererStep(lyr::pipeline::PIT_End, task);
        std::unique_lock<std::mutex> lock(cleanUp->mutex);
        // Once the game shuts down no frame comes to run it: the wait ends without the clean-up.
        while (!cleanUp->done && !game->isShuttingDown()) {
            cleanUp->changed.wait_for(lock, std::chrono::milliseconds(100));
        }
    });
    transition->addAfterClearTask([game] {
        game->clearPrefetchedLevels(lyr::Vector<lyr::String>{lyr::String(ActScreenDatabase)});
    });
    transition->addAfterClearTask([game] { game->performUnloadingTree(ActScreenTree); });
}

void GameplayProcess::tryReturnToMainScreen()
{
    if (!m_running) {
        return;
    }
    leavePlayUnpaused();
    m_running = false;
    m_battle_started = false;
    m_command_line_start = false;
    game::player::Player* player = m_game->player();
    player->stopPlayerSound();
    player->clearPipelineTasks();
    m_game->enterMainMenuScreen();
}

void GameplayProcess::addLoadingTasksForCurrentLevel()
{
    const LevelLocation& current = m_current_location.value();
    const LevelResources resources = resourcesOf(m_game->book(), current.chapter, current.level);
    Game* game = m_game;
    game::LevelTransition* transition = game->transition();
    for (const lyr::String& tree : resources.trees()) {
        transition->addTaskForPrefetchThread([game, tree] { return game->performLoadingTree(tree, tree); });
    }
    if (!resources.hint.empty()) {
        const lyr::String text = resources.hint + ".init();";
        transition->addTaskForPrefetchThread([game, text] {
            evaluateOnMainThread(game, text);
            return game::PrefetchTaskResult::success();
        });
    }
}

void GameplayProcess::addUnloadingTasksForPreviousLevel()
{
    const LevelLocation& previous = m_previous_location.value();
    const LevelResources resources = resourcesOf(m_game->book(), previous.chapter, previous.level);
    Game* game = m_game;
    game::LevelTransition* transition = game->transition();
    if (!resources.hint.empty()) {
        const lyr::String text = resources.hint + ".clear();";
        transition->addAfterClearTask([game, text] { evaluateOnMainThread(game, text); });
    }
    const lyr::String database = resources.database;
    transition->addAfterClearTask([game, database] { game->clearPrefetchedLevel(database); });
    for (const lyr::String* tree : {&resources.level_tree, &resources.common_tree}) {
        if (!tree->empty()) {
            const lyr::String name = *tree;
            transition->addAfterClearTask([game, name] { game->performUnloadingTree(name); });
        }
    }
}

void GameplayProcess::makeTasksForTransitionBetweenCombatLevels()
{
    const LevelLocation& previous = m_previous_location.value();
    const LevelLocation& current = m_current_location.value();
    const game::Book& book = m_game->book();
    Game* game = m_game;
    game::LevelTransition* transition = game->transition();
    const LevelResources oldResources = resourcesOf(book, previous.chapter, previous.level);
    const lyr::String oldDatabase = oldResources.database;

    if (previous.chapter == current.chapter && !isSpecialLevel(book, previous.chapter, previous.level) &&
        !isSpecialLevel(book, current.chapter, current.level)) {
        transition->addAfterClearTask([game, oldDatabase] { game->clearPrefetchedLevel(oldDatabase); });
        return;
    }

    const LevelResources newResources = resourcesOf(book, current.chapter, current.level);
    const lyr::Vector<lyr::String> oldTrees = oldResources.trees();
    const lyr::Vector<lyr::String> newTrees = newResources.trees();
    const auto holds = [](const lyr::Vector<lyr::String>& list, const lyr::String& name) {
        for (const lyr::String& entry : list) {
            if (entry == name) {
                return true;
            }
        }
        return false;
    };

    if (!oldResources.hint.empty()) {
        const lyr::String text = oldResources.hint + ".clear();";
        transition->addAfterClearTask([game, text] { evaluateOnMainThread(game, text); });
    }
    transition->addAfterClearTask([game, oldDatabase] { game->clearPrefetchedLevel(oldDatabase); });
    for (const lyr::String& tree : oldTrees) {
        if (!holds(newTrees, tree)) {
            transition->addAfterClearTask([game, tree] { game->performUnloadingTree(tree); });
        }
    }
    for (const lyr::String& tree : newTrees) {
        if (!holds(oldTrees, tree)) {
            transition->addTaskForPrefetchThread([game, tree] { return game->performLoadingTree(tree, tree); });
        }
    }
    if (!newResources.hint.empty()) {
        const lyr::String text = newResources.hint + ".init();";
        transition->addAfterClearTask([game, text] { evaluateOnMainThread(game, text); });
    }
}

int GameplayProcess::computeTransitionType() const
{
    const auto chapter = m_transition_types.find(m_chapter);
    if (chapter == m_transition_types.end()) {
        return 0;
    }
    const auto level = chapter->second.find(m_level);
    return level == chapter->second.end() ? 0 : level->second;
}

void GameplayProcess::setTransitionTypeForLevel(int chapter, int level, int type)
{
    auto found = m_transition_types.find(chapter);
    if (found == m_transition_types.end()) {
        lyr::Hash<int, int> levels;
        levels.insert(level, type);
        m_transition_types.insert(chapter, levels);
        return;
    }
    found->second.insert(level, type);
}
