#pragma once

// What the actors ask of the game and the gameplay process, and what the gameplay process asks of the quiet
// stand-ins, recorded by the test program.
//
// The program is linked with --wrap for each operation below (tests/game/CMakeLists.txt,
// ZELT_RECORDED_GAMEPLAY_CALLS): every call from another object file reaches the recorder first, which then calls the
// operation itself (or answers for it where the test set an answer). The operations that leave the level for a screen
// or write the game's files are recorded only, never run. The game's own code is unchanged.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/geometry2d.h"

namespace irrklang
{
class ISound;
}

namespace lyr
{
class Scene;
namespace p2d
{
class Body;
class World;
} // namespace p2d
} // namespace lyr

namespace game
{
class Ball;
namespace bullets
{
class Bullet;
class BulletRegistry;
} // namespace bullets
namespace pads
{
class Pad;
}
namespace portals
{
class Portal;
}
} // namespace game

namespace gametesting
{

struct GameplayCalls
{
    /// GameplayProcess::decrementLife(n).
    std::vector<unsigned int> decrement_life;
    /// GameplayProcess::decrementEnemyLife(n, giveCompletion).
    std::vector<std::pair<unsigned int, bool>> decrement_enemy_life;
    /// GameplayProcess::onRemainingTimeUpdated(remaining, total).
    std::vector<std::pair<double, double>> remaining_time;
    int reset_time_to_finish = 0;
    /// Game::playSound names, and whether the audio layer reported each sound playing right after it started.
    std::vector<std::string> sounds;
    std::vector<bool> sounds_playing;
    /// The sounds Game::playSound returned (null for none); each stays a valid object while its sound resource lives.
    std::vector<irrklang::ISound*> sound_handles;
    /// When set, GameplayProcess::doesPlayerHaveNoLifeLeft answers this instead of asking the process.
    std::optional<bool> no_life_left;

    /// In call order, by name: Game::stopTheme, Game::invalidateAndSaveProgress and Game::enterDefeatScreen (the last
    /// two never run), GameplayProcess::makeLoadingAndUnloadingTasks (never run), Player::stop,
    /// Player::stopPlayerSound, Player::clearPipelineTasks, BulletRegistry::killAllBullets, ArtifactManager::initHUD.
    std::vector<std::string> steps;

    /// BounceSolver::bounce: the two bodies and the restitution and the two rotation frictions it was called with.
    struct Bounce
    {
        lyr::p2d::Body* first = nullptr;
        lyr::p2d::Body* second = nullptr;
        std::array<double, 3> coefficients{};
    };
    std::vector<Bounce> bounces;

    /// Answers of the quiet stand-ins' look-ups; unset, the stand-in answers.
    game::pads::Pad* pad = nullptr;
    game::portals::Portal* portal = nullptr;
    game::bullets::Bullet* bullet = nullptr;
    std::optional<bool> deflectable;
    std::optional<bool> boss_hit;
    std::optional<bool> pending_bomb;
    std::optional<bool> can_be_teleported;
    std::optional<double> unteleportability_time;
    std::optional<double> omamori_force_power;

    /// Pad::onHit pushes.
    std::vector<std::pair<double, double>> pad_pushes;
    /// Ball::canBeTeleported times, and Portals::tryStartTeleporting.
    std::vector<double> teleport_checks;
    std::vector<std::pair<game::portals::Portal*, game::Ball*>> teleports;
    /// The bodies given to BulletRegistry::killByBody, BossList::onBossHit, Bombs::killByBody,
    /// ArtifactRockets::onDealtDamageByBody, Bonuses::onPlayerHit.
    std::vector<lyr::p2d::Body*> killed_bullets;
    /// BulletRegistry::spawnBullet: the type, the position and the velocity (the bullet is spawned too).
    struct SpawnedBullet
    {
        int type = 0;
        lyr::Point2D position;
        lyr::Point2D velocity;
    };
    std::vector<SpawnedBullet> spawned_bullets;
    std::vector<lyr::p2d::Body*> boss_hits;
    std::vector<lyr::p2d::Body*> killed_rockets;
    std::vector<lyr::p2d::Body*> rocket_damage;
    std::vector<lyr::p2d::Body*> bonus_catches;
    /// Bonuses::onWallHit: the bonus body, the wall's side and position.
    struct WallHit
    {
        lyr::p2d::Body* bonus = nullptr;
        int side = -1;
        double position = 0.0;
    };
    std::vector<WallHit> bonus_wall_hits;
    /// ArtifactRockets::spawn: the class name and the settings' scene, world and point.
    struct RocketSpawn
    {
        std::string class_name;
        lyr::Scene* scene = nullptr;
        lyr::p2d::World* world = nullptr;
        lyr::Point2D point;
    };
    std::vector<RocketSpawn> rockets;
    /// Player::tryDeflectBullet.
    std::vector<std::pair<lyr::p2d::Body*, game::bullets::BulletRegistry*>> deflected_bullets;
    /// ArtifactManager::notifySelectionChanged and notifyArtifactApplied indexes.
    std::vector<unsigned int> selection_changes;
    std::vector<unsigned int> artifacts_applied;
    /// The completion popup's eight setters in call order, by name ("setTime", ...), with their values.
    std::vector<std::pair<std::string, double>> popup;

    /// In call order, by class and name ("Ball::start", "PauseMenu::selectNextItem", "Player::tryPerformPunch(true)"):
    /// what the keys, the pause, the battle's start and a language change reach. The starts, pauses and resumes of
    /// the level's managers, the player and the second boss's background; the player's strike, shot and stop (the
    /// stop also in steps); the bomb; the dialogue's skip; the process's artifact keys and level-leave hook; the task
    /// list's and the artifact rockets' reset; the HUD's, the snow's and the artifact manager's language change; the
    /// popups' moves, application, opening, closing, language change and layout. Recorded only, never run: the
    /// act-complete screen's key and mouse handlers ("ActCompleteScreen::keyPressed 90") and
    /// GameplayProcess::proceedToNextLevel.
    std::vector<std::string> reached;

    void clear() { *this = GameplayCalls(); }
};

/// The program's one recorder.
GameplayCalls& gameplayCalls();

} // namespace gametesting
