#pragma once

#include "game/ball.h"

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/vector.h"
#include "pipeline/pipeline.h"
#include "threads/timer.h"

#include <cstdint>
#include <deque>
#include <string>

class Game;

namespace lyr
{
class Scene;
class Sprite2D;
namespace input
{
class KeyPressEvent;
class KeyReleaseEvent;
class MousePressEvent;
class MouseReleaseEvent;
} // namespace input
namespace jsglue
{
class Context;
}
namespace p2d
{
class BasicCollisionEvent;
class Body;
class BounceSolver;
template <typename T>
class Force;
class Walls;
class World;
class WorldStepTask;
} // namespace p2d
} // namespace lyr

namespace sfx
{
class MovingTransparentBalls;
class Vesk2BossBKNode;
} // namespace sfx

namespace widgets
{
class CompletionBonusPopup;
class Dialogue;
class HUD;
} // namespace widgets

namespace game
{
class ActCompleteScreen;
namespace artifacts
{
class ArtifactManager;
class ArtifactRockets;
class RepelBallForce;
} // namespace artifacts
namespace bombs
{
class Bombs;
}
namespace bonus
{
class BonusGlobalOptions;
class Bonuses;
} // namespace bonus
namespace bosses
{
class Boss;
class BossFactory;
class BossList;
class BossStatics;
} // namespace bosses
namespace bullets
{
class BulletRegistry;
class BulletSettings;
class GrazeAnimationStack;
} // namespace bullets
namespace cards
{
class Card;
class CardGlobalOptions;
class Cards;
} // namespace cards
namespace menu
{
class ChangeResolutionConfirmMenu;
class ContinueMenu;
class PauseMenu;
} // namespace menu
namespace pads
{
class Pads;
}
namespace portals
{
class Portals;
}
namespace snow
{
class Snow;
}
namespace tasks
{
class TaskList;
}
namespace turrets
{
class Turrets;
}
} // namespace game

namespace game::player
{

/// The cool-down state of one active artifact.
struct ArtifactStatus
{
    /// Time elapsed before the current timer run, ms.
    double elapsed = 0.0;
    bool applied_once = false;
    lyr::PausableTimer timer;
};

/// The player's standing in the game; the gameplay process zeroes it.
struct Status
{
    uint32_t lives = 0;
    /// The lives the game was started with.
    uint32_t initial_lives = 0;
    /// Including a bomb whose volley is still pending.
    uint32_t bombs = 0;
    uint32_t score = 0;
    /// The bonus combo counter.
    uint32_t combo = 0;
    /// Ids of owned artifacts used with the apply key, in order of acquisition.
    lyr::Vector<unsigned int> active_artifacts;
    lyr::Vector<unsigned int> passive_artifacts;
    /// Index into the active artifacts.
    uint32_t selected_artifact = 0;
    /// One per active artifact.
    lyr::Vector<ArtifactStatus> artifact_states;
    /// The level's remaining enemy life: the cards' or the bosses' life.
    uint32_t enemy_life = 0;
    uint32_t continues_left = 0;
    bool has_repel_field = false;
};

} // namespace game::player

/// The tuning of a level read from the scripts at every level build; every field 0 until then.
struct GameplaySettings
{
    double wall_rotation_friction = 0.0;
    double wall_restitution = 0.0;
    /// "game.GameplayProcess.maxBallSpeed" scaled by the window height over the default screen height.
    double max_ball_speed = 0.0;
    /// Copied into the continues left when a game starts.
    uint32_t continues = 0;
    double boss_rotation_friction = 0.0;
    double boss_restitution = 0.0;
};

/// Where the gameplay process is or is going: a level (no mark) or one of three screens (chapter and level 0).
struct LevelLocation
{
    int32_t chapter = 0;
    int32_t level = 0;
    bool act_complete = false;
    bool screen_before_act = false;
    bool not_a_level = false;

    friend bool operator==(const LevelLocation&, const LevelLocation&) = default;

    static LevelLocation levelAt(int32_t chapter, int32_t level) { return LevelLocation{chapter, level}; }
    static LevelLocation actCompleteScreen() { return LevelLocation{0, 0, true, false, false}; }
    static LevelLocation screenBeforeAct() { return LevelLocation{0, 0, false, true, false}; }
    /// The title, defeat and victory screens.
    static LevelLocation notALevel() { return LevelLocation{0, 0, false, false, true}; }
};

/// What a transition of the gameplay process builds: a level of the book, or the screen before the chapter's act.
struct GameplayPlace
{
    int32_t chapter = 0;
    int32_t level = 0;
    bool screen_before_act = false;

    friend bool operator==(const GameplayPlace&, const GameplayPlace&) = default;
};

/// The parameters of the ball-repel force; all 0 until a script sets them.
struct RepelBallForceParameters
{
    double min_distance = 0.0;
    double max_distance = 0.0;
    double coefficient = 0.0;
};

/// The running level: the player's standing, where the game is in the book, the level's physics world and actors,
/// the HUD and popups, and the gameplay pipeline that drives the actors each frame. The game makes one and keeps it
/// for its whole life; every level is rebuilt inside it. Main thread only.
class GameplayProcess
{
public:
    /// Builds every manager, the popups with their item callbacks and the frame step.
    GameplayProcess();
    GameplayProcess(const GameplayProcess&) = delete;
    GameplayProcess& operator=(const GameplayProcess&) = delete;
    /// Destroys everything in a fixed order.
    ~GameplayProcess();

    // The process itself (gameplayprocess.cpp).

    /// Stores the game and hands it on.
    void setGame(Game* game);
    /// The one-time initialisation on the first frame.
    void init() const;
    /// Runs the gameplay pipeline once, only while a level is running; once it is complete, only the cards, while
    /// the completion popup shows and the game is not paused.
    void runGameplayPipeline();
    /// Game::evalInContext.
    void evalInGameContext(const lyr::String& text) const;
    /// A new boss of that name, or null.
    game::bosses::Boss* tryMakeBoss(const lyr::String& name) const;
    /// Releases the second boss's background node and makes a fresh one.
    void resetVesk2BossBKNode();
    /// Draws the walls, the ball, the shots and the managers' debug shapes into the topmost scene.
    void tryRenderDebugOverlay() const;

    // Level building, the ball and the player (gameplaylevel.cpp).

    /// Registers, for the database "transition", the callbacks that set up and run the screen before the act asked.
    void initializeCallbacks();
    /// Builds the place asked (the chapter and level indexes and the screen-before-act flag as they are now): the
    /// level, or the screen before an act.
    void levelIsLoaded();
    /// Starts the level, or runs the screen before an act, of the place asked.
    void levelIsReady();
    void initCommonLevel();
    void createWorld();
    void freeWorld();
    void recreateWorld();
    void createWalls();
    void loadCards(lyr::Scene* scene);
    void loadPads(lyr::Scene* scene);
    void loadPortals(lyr::Scene* scene);
    void loadTurrets(lyr::Scene* scene);
    void fireOnBeforeLevelPopulated() const;
    void fireOnLevelPopulated() const;
    void fireOnLevelStart() const;
    void fireOnLevelLeave() const;
    void resetHUD() const;
    void resetMenuAppearances() const;
    void resetDialogueAppearances() const;
    void resetBossSprites() const;
    void resetInGameSprites(bool withBosses) const;
    void createPlayerForScene(lyr::Scene* scene) const;
    void createBallForScene(lyr::Scene* scene);
    void setBallParameters(double width, double height, const lyr::String& texture, const lyr::String& overlay);
    void buildBallCache(const lyr::String& folder, const lyr::String& prefix);
    /// The background balls join the scene and the gameplay pipeline.
    void startMovingBallsFromBackground(lyr::Scene* scene);

    // Collision handlers, installed by the level build in this order (gameplaycollisions.cpp).

    void onCollisionWallsBall(const lyr::p2d::BasicCollisionEvent& event);
    void onCollisionGoheiBall(const lyr::p2d::BasicCollisionEvent& event);
    void onCollisionPlayerDamageBall(const lyr::p2d::BasicCollisionEvent& event);
    void onCollisionWallsOmamori(const lyr::p2d::BasicCollisionEvent& event);
    void onCollisionBallOmamori(const lyr::p2d::BasicCollisionEvent& event);
    void onCollisionBallCards(const lyr::p2d::BasicCollisionEvent& event);
    void onCollisionArtifactRocketCards(const lyr::p2d::BasicCollisionEvent& event);
    void onCollisionBallBoss(const lyr::p2d::BasicCollisionEvent& event);
    void onCollisionArtifactRocketBoss(const lyr::p2d::BasicCollisionEvent& event);
    void onCollisionRocketBoss(const lyr::p2d::BasicCollisionEvent& event);
    void onCollisionBonusWalls(const lyr::p2d::BasicCollisionEvent& event);
    void onCollisionBonusGohei(const lyr::p2d::BasicCollisionEvent& event);
    void onCollisionBulletWalls(const lyr::p2d::BasicCollisionEvent& event);
    void onCollisionBulletBall(const lyr::p2d::BasicCollisionEvent& event);
    void onCollisionGoheiBullet(const lyr::p2d::BasicCollisionEvent& event);
    void onCollisionPlayerDamageBullet(const lyr::p2d::BasicCollisionEvent& event);
    void onCollisionPlayerDamageBoss(const lyr::p2d::BasicCollisionEvent& event);
    void onCollisionRocketCards(const lyr::p2d::BasicCollisionEvent& event);
    void onCollisionBallPad(const lyr::p2d::BasicCollisionEvent& event);
    void onCollisionBallPortal(const lyr::p2d::BasicCollisionEvent& event);

    // Level flow, resource tasks and transition types (gameplayflow.cpp).

    /// A new game at that level (0-based), clamped into the book.
    void startNewGame(unsigned int chapter, unsigned int level);
    void continueGame();
    /// The next level, the act-complete screen after a chapter's last level, the victory after the book's last.
    void proceedToNextLevel();
    void makeLoadingAndUnloadingTasks();
    void startEnteringTransition();
    void initScreenBeforeAct() const;
    void runScreenBeforeAct() const;
    void clearScreenBeforeAct();
    /// While a level runs: leaves play for the title screen.
    void tryReturnToMainScreen();
    void addLoadingTasksForCurrentLevel();
    void addUnloadingTasksForPreviousLevel();
    void makeTasksForTransitionBetweenCombatLevels();
    /// The table's type for the current chapter and level, or 0.
    int computeTransitionType() const;
    void setTransitionTypeForLevel(int chapter, int level, int type);
    /// The previous location becomes a copy of the current one; the current one becomes the location.
    void recordLocation(const LevelLocation& location);
    const lyr::Maybe<LevelLocation>& previousLocation() const { return m_previous_location; }
    const lyr::Maybe<LevelLocation>& currentLocation() const { return m_current_location; }

    // Language and resolution changes in play (gameplaylanguage.cpp).

    void onLanguageChanged() const;
    void onMenuLanguageChanged() const;
    void showConfirmResolutionChangePopup(lyr::Scene* scene) const;
    void startClosingConfirmResolutionPopup(lyr::Scene* scene) const;
    void forceHideConfirmResolutionChangePopup(lyr::Scene* scene) const;
    void forwardKeyPressedToResolutionChangeConfirmPopup(const lyr::input::KeyPressEvent& event) const;

    // Input and pause (gameplayinput.cpp).

    void keyPressed(const lyr::input::KeyPressEvent& event);
    void keyReleased(const lyr::input::KeyReleaseEvent& event);
    void mouseButtonPressed(const lyr::input::MousePressEvent& event);
    void mouseReleasePressed(const lyr::input::MouseReleaseEvent& event);
    void togglePause();
    /// Pauses the level; nothing unless a level runs and its battle has started or the continue menu is shown.
    void forcePause();
    /// Resumes what forcePause paused; nothing unless a level runs and its battle has started or forcePause paused
    /// it before. Every class with pause/resume that a level uses is in resumeEverything's list.
    void forceUnpause();
    void forceStartLevelBattle();
    bool isStartedLevelBattle() const { return m_battle_started; }

    // Lives, score, bombs, artifacts and the completion bonus (gameplayscore.cpp).

    void incrementLife(unsigned int n);
    /// A hit: lives go down, or the continue menu or the defeat follows when none is left.
    void decrementLife(unsigned int n);
    bool doesPlayerHaveNoLifeLeft() const;
    void setMaxContinues(unsigned int n);
    void tryEnterDefeatScreen();
    void incrementScore(unsigned int n);
    void decrementScore(unsigned int n);
    /// Without a HUD update.
    void setScore(unsigned int n);
    unsigned int lastPlayerScore() const;
    void incrementComboCount(unsigned int n);
    unsigned int comboCount() const;
    void clearComboCount();
    unsigned int bombCount() const;
    void incrementBomb(unsigned int n);
    void decrementBomb(unsigned int n);
    void onBombApplied();
    void fixPendingBomb();
    void incrementEnemyLife(unsigned int n);
    /// The completion follows at 0 only when giveCompletion is set.
    void decrementEnemyLife(unsigned int n, bool giveCompletion);
    void giveCompletionScoreAndDisplayCompletionPopup();
    void clearCompletionPopupDisplayFlags();
    void resetTimeToFinish();
    void killAllSnowBullets();
    /// Both in ms, to the HUD.
    void onRemainingTimeUpdated(double remaining, double total) const;
    void selectNextArtifact();
    void tryUseArtifact();
    void givePlayerArtifact(unsigned int id);
    void togglePlayerStatusHasBallRepelField(bool on);

    // Targets, card hazards and gameplay sounds (gameplaytargets.cpp).

    lyr::Point2D getNearestTargetToPoint(const lyr::Point2D& point) const;
    lyr::Vector<lyr::Point2D> getRandomTargets(unsigned int n) const;
    lyr::Vector<lyr::String> getFarthestCardsFromPoint(const lyr::Point2D& point, unsigned int n) const;
    game::cards::Card* cardByName(const lyr::String& name) const;
    void setBonusOnCardDeath(const lyr::String& cardName, const lyr::String& bonusName);
    void addBulletBurstTasksByTemplate(const lyr::String& templateName, const lyr::Point2D& point);
    void spawnCardLightningStrike(const lyr::Point2D& point);
    void tryPlayGrazeSound();
    void tryPlayCardHitSound();
    /// Game::playSound(name, false, false).
    void playGameSound(const lyr::String& name);

    // Saving and restoring (gameplaysave.cpp).

    /// Fills the game's saved game from the running level; writes no file.
    void saveProgress();
    void trySaveAndReturnToMainMenu();
    void loadOmamoriFromState() const;
    void loadBullets();
    void loadBonuses() const;

    // The script API (gameplaynatives/).

    /// Registers the gameplay natives, groups them and calls the components' registrations; false with a text
    /// in error on failure.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);

    // Accessors and flags.

    Game* game() const { return m_game; }
    game::snow::Snow* snow() const { return m_snow; }
    void setCurrentLevel(int level) { m_level = level; }
    int getCurrentChapter() const { return m_chapter; }
    int getCurrentLevel() const { return m_level; }
    /// The name of the current level's database in the book; empty when the book has no such level.
    lyr::String getCurrentLevelName() const;
    /// A copy of the sprite name of the current chapter.
    lyr::String getCurrentChapterSprite() const;
    sfx::MovingTransparentBalls* getMovingBallsFromBackground() const { return m_background_balls; }
    lyr::p2d::Body* ballBody() const { return m_ball.body(); }
    game::Ball* ball() { return &m_ball; }
    void addBodyToWorldGroup(const lyr::String& group, lyr::p2d::Body* body);
    game::cards::CardGlobalOptions* cardGlobalOptions() const { return m_card_options; }
    game::bonus::BonusGlobalOptions* bonusGlobalOptions() const { return m_bonus_options; }
    game::cards::Cards* cards() const { return m_cards; }
    game::bonus::Bonuses* bonuses() const { return m_bonuses; }
    game::bombs::Bombs* bombs() const { return m_bombs; }
    game::pads::Pads* pads() const { return m_pads; }
    game::turrets::Turrets* turrets() const { return m_turrets; }
    game::portals::Portals* portals() const { return m_portals; }
    game::artifacts::ArtifactManager* artifactManager() const { return m_artifact_manager; }
    lyr::p2d::Force<lyr::Point2D>* gravityForce() const { return m_gravity_force; }
    game::artifacts::RepelBallForce* repelForce() const { return m_repel_force; }
    lyr::Sprite2D* playerSprite() const;
    lyr::Point2D playerBodyPosition() const;
    lyr::p2d::World* world() const { return m_world; }
    lyr::p2d::Walls* walls() const { return m_walls; }
    lyr::p2d::BounceSolver* bounceSolver() const { return m_bounce_solver; }
    game::bullets::BulletSettings* bulletSettings() const { return m_bullet_settings; }
    game::bullets::GrazeAnimationStack* grazeAnimationStack() const { return m_graze_stack; }
    game::bullets::BulletRegistry* bulletRegistry() const { return m_bullet_registry; }
    game::bosses::BossList* bossList() const { return m_boss_list; }
    game::bosses::BossFactory* bossFactory() const { return m_boss_factory; }
    game::bosses::BossStatics* bossStatics() const { return m_boss_statics; }
    game::player::Status* getPlayerStatus() { return &m_status; }
    widgets::HUD* hud() const { return m_hud; }
    widgets::Dialogue* dialogue() const { return m_dialogue; }
    widgets::CompletionBonusPopup* completionBonusPopup() const { return m_completion_popup; }
    game::menu::PauseMenu* pauseMenu() const { return m_pause_menu; }
    game::menu::ChangeResolutionConfirmMenu* resolutionConfirmMenu() const { return m_resolution_confirm_menu; }
    game::menu::ContinueMenu* continueMenu() const { return m_continue_menu; }
    game::ActCompleteScreen* actCompleteScreen() const { return m_act_complete_screen; }
    GameplaySettings* gameplaySettings() { return &m_settings; }
    game::artifacts::ArtifactRockets* artifactRockets() const { return m_artifact_rockets; }
    game::tasks::TaskList* taskList() const { return m_task_list; }
    RepelBallForceParameters* repelBallForceParameters() const { return m_repel_parameters; }
    sfx::Vesk2BossBKNode* vesk2BossBKNode() const { return m_vesk2_node; }
    lyr::pipeline::Pipeline* gameplayPipeline() { return &m_pipeline; }

    bool isRunning() const { return m_running; }
    /// The place the last request asked for; isScreenBeforeAct, getCurrentChapter and getCurrentLevel are its parts.
    GameplayPlace placeAsked() const { return GameplayPlace{m_chapter, m_level, m_screen_before_act}; }
    /// The place built last, which the player sees: the place asked, unless a request made since has not been
    /// built yet. The level build, its hooks, a save and the natives that name the level read this one.
    GameplayPlace placeShown() const { return m_place_shown.exists() ? m_place_shown.value() : placeAsked(); }
    bool isScreenBeforeAct() const { return m_screen_before_act; }
    /// Set by the game's first-frame task when the command line asked for a level.
    void setCommandLineStart(bool value) { m_command_line_start = value; }
    bool isCommandLineStart() const { return m_command_line_start; }
    /// Whether the level being built is restored from the saved game.
    bool isContinuingGame() const { return m_continuing; }
    /// Sets (does not flip) the boss cut-scene flag.
    void setInBossCutScene(bool value) { m_in_cut_scene = value; }
    bool isInBossCutScene() const { return m_in_cut_scene; }
    bool isContinueMenuShown() const { return m_continue_menu_shown; }
    bool isCompletionPopupShown() const { return m_completion_popup_shown; }
    bool isCompletionPopupFinished() const { return m_completion_popup_finished; }
    bool isActComplete() const { return m_act_complete; }
    int completionBonus() const { return m_completion_bonus; }
    unsigned int grazeSoundsPlaying() const { return m_graze_sounds_playing; }

private:
    /// The frame step the gameplay pipeline runs.
    void runFrameStep();
    /// The continue menu's two items.
    void continueAfterLastLife();
    void giveUpAfterLastLife();
    /// forceUnpause's list without its conditions and sound: whatever paused it, nothing stays paused; a walk whose
    /// key was let go while paused ends when endReleasedWalk is set.
    void resumeEverything(bool endReleasedWalk);
    /// Every path that leaves play calls this before it leaves, after any save: the open popups close, nothing stays
    /// paused (the screens that may come next use the same player) and the task list is reset.
    void leavePlayUnpaused();
    /// The populate and ready steps of the place a request asked for, read when it asked.
    void placeIsLoaded(const GameplayPlace& place);
    void placeIsReady(const GameplayPlace& place);
    /// The callbacks of the database "transition": the oldest screen before an act asked and not built yet.
    void actScreenIsLoaded();
    void actScreenIsReady();
    /// Starts the transition that builds the level asked now.
    void startLevelTransition(int type);
    /// Before a request moves the place asked on: until a transition builds another, the player sees this one.
    void keepPlaceShown();
    /// The place a transition's populate or ready step works on becomes the place shown.
    void showPlace(const GameplayPlace& place);

    bool m_screen_before_act = false;
    bool m_running = false;
    bool m_battle_started = false;
    bool m_in_cut_scene = false;
    int32_t m_chapter = 0;
    int32_t m_level = 0;
    int32_t m_completion_bonus = 0;
    Game* m_game = nullptr;
    game::player::Status m_status;
    lyr::pipeline::Pipeline m_pipeline;
    /// One reference held.
    sfx::MovingTransparentBalls* m_background_balls = nullptr;
    bool m_command_line_start = false;
    /// One reference held; null until the first level is built.
    lyr::p2d::World* m_world = nullptr;
    lyr::p2d::Walls* m_walls = nullptr;
    lyr::p2d::WorldStepTask* m_world_step = nullptr;
    game::Ball m_ball;
    lyr::p2d::BounceSolver* m_bounce_solver = nullptr;
    GameplaySettings m_settings;
    /// One reference held, as on the repel force.
    lyr::p2d::Force<lyr::Point2D>* m_gravity_force = nullptr;
    /// One reference held.
    widgets::HUD* m_hud = nullptr;
    game::cards::CardGlobalOptions* m_card_options = nullptr;
    game::bonus::BonusGlobalOptions* m_bonus_options = nullptr;
    game::cards::Cards* m_cards = nullptr;
    game::bonus::Bonuses* m_bonuses = nullptr;
    game::snow::Snow* m_snow = nullptr;
    game::bombs::Bombs* m_bombs = nullptr;
    game::pads::Pads* m_pads = nullptr;
    game::turrets::Turrets* m_turrets = nullptr;
    game::portals::Portals* m_portals = nullptr;
    game::artifacts::ArtifactManager* m_artifact_manager = nullptr;
    /// One reference held on each popup.
    game::menu::PauseMenu* m_pause_menu = nullptr;
    game::menu::ChangeResolutionConfirmMenu* m_resolution_confirm_menu = nullptr;
    game::menu::ContinueMenu* m_continue_menu = nullptr;
    bool m_continuing = false;
    bool m_continue_menu_shown = false;
    /// The continue menu paused the level before its battle had started; forceUnpause resumes it.
    bool m_paused_before_battle = false;
    /// One reference held.
    widgets::CompletionBonusPopup* m_completion_popup = nullptr;
    widgets::Dialogue* m_dialogue = nullptr;
    bool m_completion_popup_shown = false;
    bool m_completion_popup_finished = false;
    bool m_act_complete = false;
    /// Chapter index, then level index, to a transition type.
    lyr::Hash<int, lyr::Hash<int, int>> m_transition_types;
    game::bosses::BossList* m_boss_list = nullptr;
    game::bosses::BossFactory* m_boss_factory = nullptr;
    game::bullets::BulletSettings* m_bullet_settings = nullptr;
    game::bullets::BulletRegistry* m_bullet_registry = nullptr;
    game::bullets::GrazeAnimationStack* m_graze_stack = nullptr;
    uint32_t m_graze_sounds_playing = 0;
    game::ActCompleteScreen* m_act_complete_screen = nullptr;
    game::artifacts::ArtifactRockets* m_artifact_rockets = nullptr;
    game::tasks::TaskList* m_task_list = nullptr;
    RepelBallForceParameters* m_repel_parameters = nullptr;
    game::artifacts::RepelBallForce* m_repel_force = nullptr;
    game::bosses::BossStatics* m_boss_statics = nullptr;
    /// One reference held.
    sfx::Vesk2BossBKNode* m_vesk2_node = nullptr;
    lyr::Maybe<LevelLocation> m_previous_location;
    lyr::Maybe<LevelLocation> m_current_location;
    /// The place built last, while a request made since has moved the place asked on; absent when they agree.
    lyr::Maybe<GameplayPlace> m_place_shown;
    /// The screens before an act asked for and not built yet, oldest first: the screen's transition runs the
    /// callbacks registered for its database, which take no argument.
    std::deque<GameplayPlace> m_act_screens_asked;
    /// The screen before an act built last, for its ready callback.
    GameplayPlace m_act_screen_built;
};
