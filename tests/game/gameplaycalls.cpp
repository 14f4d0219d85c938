// The --wrap targets of the operations in gameplaycalls.h. Each __wrap_X records the call and goes on to __real_X,
// the operation the game defines, unless the test set an answer or the operation leaves the level (those are never
// run); the linker sends every call from another object file through __wrap_X.
#include "gameplaycalls.h"

#include "game/actcompletescreen.h"
#include "game/artifacts/artifactrockets.h"
#include "game/ball.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/menu/changeresolutionconfirmmenu.h"
#include "game/menu/continuemenu.h"
#include "game/menu/pausemenu.h"

#include "widgets/completionbonuspopup.h"

#include "input/events.h"
#include "os/irrklang/irrklang.h"
#include "p2d/bouncesolver.h"
#include "p2d/collisionshapes.h"

namespace gametesting
{

// Hands out the one record that the wrappers below share: they append the calls they see to its
// lists and read from it the answers a test has set. The local static is built on the first call
// and lives until the program ends, so entries and answers carry over from one test to the next
// unless the record is reset in between; no wrapper clears anything. Because the reference is to
// that single object, a test and the game code under it see the same state.
GameplayCalls& gameplayCalls()
{
    static GameplayCalls calls;
    return calls;
}

} // namespace gametesting

using gametesting::gameplayCalls;

namespace
{

// Appends to the one list that the macros, the popup wrappers and the handwritten wrappers near
// the end share, so the order between calls on different classes can be checked, for instance that
// a ball's pause came before a player's.
void reach(const std::string& call)
{
    gameplayCalls().reached.push_back(call);
}

/// The popup's class, as the records name it.
std::string popupName(const game::menu::ButtonPopupMenu* menu)
{
    // The casts are tried in turn and the first match wins, so a class derived from one of these
    // three is recorded under that base's name. A null menu fails every cast and ends as
    // "ButtonPopupMenu". So does a call made while the ButtonPopupMenu base is still being
    // constructed, since the object's dynamic type is then only the base.
    if (dynamic_cast<const game::menu::PauseMenu*>(menu) != nullptr) {
        return "PauseMenu";
    }
    if (dynamic_cast<const game::menu::ContinueMenu*>(menu) != nullptr) {
        return "ContinueMenu";
    }
    if (dynamic_cast<const game::menu::ChangeResolutionConfirmMenu*>(menu) != nullptr) {
        return "ChangeResolutionConfirmMenu";
    }
    // The fallback covers the base class itself and any popup class not listed above; a new popup
    // needs its own cast before this line to be told apart in the records.
    return "ButtonPopupMenu";
}

} // namespace

// A member without arguments or result, recorded under its name and then run.
#define ZELT_REACHED(symbol, Class, name)                                                                          \
    void __real_##symbol(Class* self);                                                                               \
    void __wrap_##symbol(Class* self)                                                                                \
    {                                                                                                                \
        reach(name);                                                                                                 \
        __real_##symbol(self);                                                                                       \
    }

// The same for the popups, named by their class.
#define ZELT_REACHED_POPUP(symbol, operation)                                                                        \
    void __real_##symbol(game::menu::ButtonPopupMenu* self);                                                         \
    void __wrap_##symbol(game::menu::ButtonPopupMenu* self)                                                          \
    {                                                                                                                \
        reach(popupName(self) + "::" operation);                                                                     \
        __real_##symbol(self);                                                                                       \
    }

extern "C" {

// GameplayProcess::decrementLife(unsigned int)
void __real__ZN15GameplayProcess13decrementLifeEj(GameplayProcess* self, unsigned int n);
// The name after __wrap_ has to be the exact mangled symbol: 15GameplayProcess and 13decrementLife
// carry the lengths of the names, and the final j stands for unsigned int. If the game changes the
// signature, the symbol changes too, and the declaration, the wrapper and the linker option must
// all follow. The member is called as a plain function, which relies on the object pointer being
// passed like an ordinary first argument.
void __wrap__ZN15GameplayProcess13decrementLifeEj(GameplayProcess* self, unsigned int n)
{
    // The entry is made before the real call, so it is there even if the real operation throws,
    // and it comes ahead of whatever wrapped calls that operation makes in turn.
    gameplayCalls().decrement_life.push_back(n);
    __real__ZN15GameplayProcess13decrementLifeEj(self, n);
}

// GameplayProcess::decrementEnemyLife(unsigned int, bool)
void __real__ZN15GameplayProcess18decrementEnemyLifeEjb(GameplayProcess* self, unsigned int n, bool completion);
// Both arguments are kept as one pair, so a call with 2 and false adds {2, false}. The amount is
// the one asked for; how much life was really taken off has to be read from the process
// afterwards.
void __wrap__ZN15GameplayProcess18decrementEnemyLifeEjb(GameplayProcess* self, unsigned int n, bool completion)
{
    gameplayCalls().decrement_enemy_life.emplace_back(n, completion);
    __real__ZN15GameplayProcess18decrementEnemyLifeEjb(self, n, completion);
}

// GameplayProcess::onRemainingTimeUpdated(double, double) const
void __real__ZNK15GameplayProcess22onRemainingTimeUpdatedEdd(const GameplayProcess* self, double remaining,
                                                              double total);
// The K in _ZNK marks a const member, hence the const object pointer. Each update adds a pair in
// the order remaining, total, so a test can follow the countdown from one entry to the next.
void __wrap__ZNK15GameplayProcess22onRemainingTimeUpdatedEdd(const GameplayProcess* self, double remaining,
                                                              double total)
{
    gameplayCalls().remaining_time.emplace_back(remaining, total);
    __real__ZNK15GameplayProcess22onRemainingTimeUpdatedEdd(self, remaining, total);
}

// GameplayProcess::resetTimeToFinish()
void __real__ZN15GameplayProcess17resetTimeToFinishEv(GameplayProcess* self);
void __wrap__ZN15GameplayProcess17resetTimeToFinishEv(GameplayProcess* self)
{
    // The call has no arguments to keep, so a counter is enough; it tells how often the reset ran,
    // not when it ran relative to other calls.
    ++gameplayCalls().reset_time_to_finish;
    __real__ZN15GameplayProcess17resetTimeToFinishEv(self);
}

// GameplayProcess::doesPlayerHaveNoLifeLeft() const
bool __real__ZNK15GameplayProcess24doesPlayerHaveNoLifeLeftEv(const GameplayProcess* self);
// Unlike the recording wrappers, this one leaves no entry; it only lets a test decide the answer.
// With an answer set, the real check does not run at all.
bool __wrap__ZNK15GameplayProcess24doesPlayerHaveNoLifeLeftEv(const GameplayProcess* self)
{
    // Asking has_value() instead of the value itself matters because false is a valid answer: a
    // set false returns false here, while an empty optional falls through to the game's own check.
    if (gameplayCalls().no_life_left.has_value()) {
        return *gameplayCalls().no_life_left;
    }
    return __real__ZNK15GameplayProcess24doesPlayerHaveNoLifeLeftEv(self);
}

// Game::playSound(const lyr::String&, bool, bool) const
irrklang::ISound* __real__ZNK4Game9playSoundERKN3lyr6StringEbb(const Game* self, const lyr::String& name, bool looped,
                                                                bool music);
// Fills three parallel lists, one entry each per call, so the same index gives the name, whether
// it was playing and the handle. The name goes in before the real call and the other two after it,
// so the indexes match only while the real operation does not come back through this wrapper. The
// looped and music flags are passed on but not recorded.
irrklang::ISound* __wrap__ZNK4Game9playSoundERKN3lyr6StringEbb(const Game* self, const lyr::String& name, bool looped,
                                                                bool music)
{
    gameplayCalls().sounds.push_back(name);
    irrklang::ISound* sound = __real__ZNK4Game9playSoundERKN3lyr6StringEbb(self, name, looped, music);
    // The state is taken at the moment playSound returns, because a short sound may have finished
    // by the time a test looks. A null handle, which means no sound object was handed back, counts
    // as not playing; the null test has to come first, since isFinished() is called through the
    // pointer.
    gameplayCalls().sounds_playing.push_back(sound != nullptr && !sound->isFinished());
    // The handle is stored without a grab(), so this list does not keep the sound alive. Null
    // handles are stored too, which keeps the three lists the same length.
    gameplayCalls().sound_handles.push_back(sound);
    return sound;
}

// Recorded in call order: what the completion and the defeat do on their way out of the level.

// Game::stopTheme() const
void __real__ZNK4Game9stopThemeEv(const Game* self);
// The steps list is separate from the reached list, so a test can compare the whole way out of the
// level with one expected sequence, without the pauses and key reactions mixed in.
void __wrap__ZNK4Game9stopThemeEv(const Game* self)
{
    gameplayCalls().steps.emplace_back("Game::stopTheme");
    __real__ZNK4Game9stopThemeEv(self);
}

// Game::invalidateAndSaveProgress(): writes the saved game; recorded only.
void __wrap__ZN4Game25invalidateAndSaveProgressEv(Game*)
{
    // No __real_ function is declared or called here, so control goes straight back to the caller,
    // which carries on with its next step. The entry shows that the save was asked for and at
    // which point.
    gameplayCalls().steps.emplace_back("Game::invalidateAndSaveProgress");
}

// Game::enterDefeatScreen() const: starts a transition; recorded only.
void __wrap__ZNK4Game17enterDefeatScreenEv(const Game*)
{
    // The caller returns from this with the level still current, so a test can go on inspecting
    // the level's objects after a defeat.
    gameplayCalls().steps.emplace_back("Game::enterDefeatScreen");
}

// GameplayProcess::makeLoadingAndUnloadingTasks(): queues resource work for the transition; recorded only.
void __wrap__ZN15GameplayProcess28makeLoadingAndUnloadingTasksEv(GameplayProcess*)
{
    gameplayCalls().steps.emplace_back("GameplayProcess::makeLoadingAndUnloadingTasks");
}

// game::player::Player::stop(bool)
void __real__ZN4game6player6Player4stopEb(game::player::Player* self, bool force);
// This is the one operation recorded in both lists, since it belongs to the way out of the level
// and also to what the pause and the keys reach. A test that counts stops should look at one list
// only, or each call is counted twice.
void __wrap__ZN4game6player6Player4stopEb(game::player::Player* self, bool force)
{
    // The flag is written into the text, so a forced and an unforced stop are different entries
    // and a test that expects one fails on the other.
    gameplayCalls().steps.emplace_back(force ? "Player::stop(true)" : "Player::stop(false)");
    reach(force ? "Player::stop(true)" : "Player::stop(false)");
    __real__ZN4game6player6Player4stopEb(self, force);
}

// game::player::Player::stopPlayerSound()
void __real__ZN4game6player6Player15stopPlayerSoundEv(game::player::Player* self);
void __wrap__ZN4game6player6Player15stopPlayerSoundEv(game::player::Player* self)
{
    gameplayCalls().steps.emplace_back("Player::stopPlayerSound");
    __real__ZN4game6player6Player15stopPlayerSoundEv(self);
}

// game::player::Player::clearPipelineTasks()
void __real__ZN4game6player6Player18clearPipelineTasksEv(game::player::Player* self);
void __wrap__ZN4game6player6Player18clearPipelineTasksEv(game::player::Player* self)
{
    gameplayCalls().steps.emplace_back("Player::clearPipelineTasks");
    __real__ZN4game6player6Player18clearPipelineTasksEv(self);
}

// game::bullets::BulletRegistry::killAllBullets()
void __real__ZN4game7bullets14BulletRegistry14killAllBulletsEv(game::bullets::BulletRegistry* self);
// Adds a single step however many bullets are alive. Kills asked for one at a time through
// killByBody go to killed_bullets instead.
void __wrap__ZN4game7bullets14BulletRegistry14killAllBulletsEv(game::bullets::BulletRegistry* self)
{
    gameplayCalls().steps.emplace_back("BulletRegistry::killAllBullets");
    __real__ZN4game7bullets14BulletRegistry14killAllBulletsEv(self);
}

// game::artifacts::ArtifactManager::initHUD()
void __real__ZN4game9artifacts15ArtifactManager7initHUDEv(game::artifacts::ArtifactManager* self);
void __wrap__ZN4game9artifacts15ArtifactManager7initHUDEv(game::artifacts::ArtifactManager* self)
{
    gameplayCalls().steps.emplace_back("ArtifactManager::initHUD");
    __real__ZN4game9artifacts15ArtifactManager7initHUDEv(self);
}

// game::artifacts::ArtifactManager::notifySelectionChanged(unsigned int)
void __real__ZN4game9artifacts15ArtifactManager22notifySelectionChangedEj(game::artifacts::ArtifactManager* self,
                                                                           unsigned int index);
// The index is stored as the caller passed it, before the manager has acted on it, so an index out
// of range would show up here as well.
void __wrap__ZN4game9artifacts15ArtifactManager22notifySelectionChangedEj(game::artifacts::ArtifactManager* self,
                                                                           unsigned int index)
{
    gameplayCalls().selection_changes.push_back(index);
    __real__ZN4game9artifacts15ArtifactManager22notifySelectionChangedEj(self, index);
}

// game::artifacts::ArtifactManager::notifyArtifactApplied(unsigned int)
void __real__ZN4game9artifacts15ArtifactManager21notifyArtifactAppliedEj(game::artifacts::ArtifactManager* self,
                                                                          unsigned int index);
// Kept in a list of its own, apart from the selection changes, so the relative order of selecting
// and applying cannot be read from these two lists.
void __wrap__ZN4game9artifacts15ArtifactManager21notifyArtifactAppliedEj(game::artifacts::ArtifactManager* self,
                                                                          unsigned int index)
{
    gameplayCalls().artifacts_applied.push_back(index);
    __real__ZN4game9artifacts15ArtifactManager21notifyArtifactAppliedEj(self, index);
}

// lyr::p2d::BounceSolver::bounce(Body*, Body*): the coefficients are read before the solver resets them.
bool __real__ZN3lyr3p2d12BounceSolver6bounceEPNS0_4BodyES3_(lyr::p2d::BounceSolver* self, lyr::p2d::Body* first,
                                                              lyr::p2d::Body* second);
bool __wrap__ZN3lyr3p2d12BounceSolver6bounceEPNS0_4BodyES3_(lyr::p2d::BounceSolver* self, lyr::p2d::Body* first,
                                                              lyr::p2d::Body* second)
{
    // The bodies are kept as pointers, so what a test reads through them later is their state at
    // that time, after the bounce. Only the three coefficients describe the moment of the call.
    // Moving this below the real call would record the values left after the reset.
    gameplayCalls().bounces.push_back(
        {first, second, {self->coefficient(0), self->coefficient(1), self->coefficient(2)}});
    // The solver's own result goes back unchanged and is not recorded; a test can observe a bounce
    // here but cannot set its outcome.
    return __real__ZN3lyr3p2d12BounceSolver6bounceEPNS0_4BodyES3_(self, first, second);
}

// The look-ups of the pads, portals, ball and bullets answer what the test set; their reactions are recorded.

// game::pads::Pads::getByBody(lyr::p2d::Body*) const
game::pads::Pad* __real__ZNK4game4pads4Pads9getByBodyEPN3lyr3p2d4BodyE(const game::pads::Pads* self,
                                                                        lyr::p2d::Body* body);
// While a pad is set, every body asked about gives that same pad, whichever body it is, so a test
// should clear it before checking a hit on something else.
game::pads::Pad* __wrap__ZNK4game4pads4Pads9getByBodyEPN3lyr3p2d4BodyE(const game::pads::Pads* self,
                                                                        lyr::p2d::Body* body)
{
    // Here null means that no answer was set, so a test cannot use this field to force the answer
    // "no pad"; with null the real look-up decides. The portal and bullet look-ups follow the same
    // rule, while the answers held in optionals can also express false or zero.
    if (gameplayCalls().pad != nullptr) {
        return gameplayCalls().pad;
    }
    return __real__ZNK4game4pads4Pads9getByBodyEPN3lyr3p2d4BodyE(self, body);
}

// game::pads::Pad::onHit(const lyr::Point2D&)
void __real__ZN4game4pads3Pad5onHitERKN3lyr6Point2IdEE(game::pads::Pad* self, const lyr::Point2D& push);
// The coordinates are copied out of the referenced point, so the entry stays valid when the
// caller's point is gone. The real reaction still runs on the pad it is given, so a pad supplied
// by a test has to be a working object and not just a marker address.
void __wrap__ZN4game4pads3Pad5onHitERKN3lyr6Point2IdEE(game::pads::Pad* self, const lyr::Point2D& push)
{
    gameplayCalls().pad_pushes.emplace_back(push.x(), push.y());
    __real__ZN4game4pads3Pad5onHitERKN3lyr6Point2IdEE(self, push);
}

// game::portals::Portals::portalByBody(lyr::p2d::Body*) const
game::portals::Portal* __real__ZNK4game7portals7Portals12portalByBodyEPN3lyr3p2d4BodyE(
    const game::portals::Portals* self, lyr::p2d::Body* body);
// Works like the pad look-up: a portal set by the test is returned for any body, and the real
// search is skipped.
game::portals::Portal* __wrap__ZNK4game7portals7Portals12portalByBodyEPN3lyr3p2d4BodyE(
    const game::portals::Portals* self, lyr::p2d::Body* body)
{
    if (gameplayCalls().portal != nullptr) {
        return gameplayCalls().portal;
    }
    return __real__ZNK4game7portals7Portals12portalByBodyEPN3lyr3p2d4BodyE(self, body);
}

// game::portals::Portals::unteleportabilityTime() const
double __real__ZNK4game7portals7Portals21unteleportabilityTimeEv(const game::portals::Portals* self);
// An answer of 0.0 counts as set, so a test can take the waiting time away altogether; only an
// empty optional leads to the game's own value.
double __wrap__ZNK4game7portals7Portals21unteleportabilityTimeEv(const game::portals::Portals* self)
{
    if (gameplayCalls().unteleportability_time.has_value()) {
        return *gameplayCalls().unteleportability_time;
    }
    return __real__ZNK4game7portals7Portals21unteleportabilityTimeEv(self);
}

// game::portals::Portals::tryStartTeleporting(Portal*, game::Ball*)
void __real__ZN4game7portals7Portals19tryStartTeleportingEPNS0_6PortalEPNS_4BallE(game::portals::Portals* self,
                                                                                   game::portals::Portal* portal,
                                                                                   game::Ball* ball);
// The entry stands for the attempt and is made before the real call decides anything, so a portal
// and ball in this list do not prove that a teleport began.
void __wrap__ZN4game7portals7Portals19tryStartTeleportingEPNS0_6PortalEPNS_4BallE(game::portals::Portals* self,
                                                                                   game::portals::Portal* portal,
                                                                                   game::Ball* ball)
{
    gameplayCalls().teleports.emplace_back(portal, ball);
    __real__ZN4game7portals7Portals19tryStartTeleportingEPNS0_6PortalEPNS_4BallE(self, portal, ball);
}

// game::Ball::canBeTeleported(double) const
bool __real__ZNK4game4Ball15canBeTeleportedEd(const game::Ball* self, double milliseconds);
bool __wrap__ZNK4game4Ball15canBeTeleportedEd(const game::Ball* self, double milliseconds)
{
    // The check is recorded before the answer is chosen, so it is kept even when the test decides
    // the result. For instance, with can_be_teleported set to false, a call with 500.0 adds 500.0
    // to the list and returns false without asking the ball.
    gameplayCalls().teleport_checks.push_back(milliseconds);
    if (gameplayCalls().can_be_teleported.has_value()) {
        return *gameplayCalls().can_be_teleported;
    }
    return __real__ZNK4game4Ball15canBeTeleportedEd(self, milliseconds);
}

// game::bullets::BulletRegistry::bulletByBody(lyr::p2d::Body*) const
game::bullets::Bullet* __real__ZNK4game7bullets14BulletRegistry12bulletByBodyEPN3lyr3p2d4BodyE(
    const game::bullets::BulletRegistry* self, lyr::p2d::Body* body);
// A set bullet is returned for any body. Which body was asked about is not recorded, so a test has
// to read that from the reactions that follow, such as killByBody or tryDeflectBullet.
game::bullets::Bullet* __wrap__ZNK4game7bullets14BulletRegistry12bulletByBodyEPN3lyr3p2d4BodyE(
    const game::bullets::BulletRegistry* self, lyr::p2d::Body* body)
{
    if (gameplayCalls().bullet != nullptr) {
        return gameplayCalls().bullet;
    }
    return __real__ZNK4game7bullets14BulletRegistry12bulletByBodyEPN3lyr3p2d4BodyE(self, body);
}

// game::bullets::Bullet::isDeflectable() const
bool __real__ZNK4game7bullets6Bullet13isDeflectableEv(const game::bullets::Bullet* self);
// Lets a test try both branches with the same bullet by setting true and then false; the bullet's
// own property is neither read nor changed while an answer is set.
bool __wrap__ZNK4game7bullets6Bullet13isDeflectableEv(const game::bullets::Bullet* self)
{
    if (gameplayCalls().deflectable.has_value()) {
        return *gameplayCalls().deflectable;
    }
    return __real__ZNK4game7bullets6Bullet13isDeflectableEv(self);
}

// game::bullets::BulletRegistry::killByBody(lyr::p2d::Body*)
void __real__ZN4game7bullets14BulletRegistry10killByBodyEPN3lyr3p2d4BodyE(game::bullets::BulletRegistry* self,
                                                                           lyr::p2d::Body* body);
void __wrap__ZN4game7bullets14BulletRegistry10killByBodyEPN3lyr3p2d4BodyE(game::bullets::BulletRegistry* self,
                                                                           lyr::p2d::Body* body)
{
    // The list holds addresses. Once the real call has run, the body may no longer exist, so a
    // test should compare these pointers and not read through them.
    gameplayCalls().killed_bullets.push_back(body);
    __real__ZN4game7bullets14BulletRegistry10killByBodyEPN3lyr3p2d4BodyE(self, body);
}

// game::bullets::BulletRegistry::spawnBullet(int, const lyr::Point2D&, const lyr::Point2D&)
game::bullets::Bullet* __real__ZN4game7bullets14BulletRegistry11spawnBulletEiRKN3lyr6Point2IdEES6_(
    game::bullets::BulletRegistry* self, int type, const lyr::Point2D& position, const lyr::Point2D& velocity);
// The whole request is recorded before the bullet exists: type, position and velocity as the
// caller gave them. The new bullet goes back to the caller and is not kept here, so later changes
// to it do not show in the record.
game::bullets::Bullet* __wrap__ZN4game7bullets14BulletRegistry11spawnBulletEiRKN3lyr6Point2IdEES6_(
    game::bullets::BulletRegistry* self, int type, const lyr::Point2D& position, const lyr::Point2D& velocity)
{
    gameplayCalls().spawned_bullets.push_back({type, position, velocity});
    return __real__ZN4game7bullets14BulletRegistry11spawnBulletEiRKN3lyr6Point2IdEES6_(self, type, position,
                                                                                         velocity);
}

// game::bosses::BossList::onBossHit(lyr::p2d::Body*)
bool __real__ZN4game6bosses8BossList9onBossHitEPN3lyr3p2d4BodyE(game::bosses::BossList* self, lyr::p2d::Body* body);
// Differs from the other settable answers: the real call always runs, so its effects on the bosses
// happen even when the test has fixed the result.
bool __wrap__ZN4game6bosses8BossList9onBossHitEPN3lyr3p2d4BodyE(game::bosses::BossList* self, lyr::p2d::Body* body)
{
    gameplayCalls().boss_hits.push_back(body);
    const bool counted = __real__ZN4game6bosses8BossList9onBossHitEPN3lyr3p2d4BodyE(self, body);
    // The test's answer replaces only the returned value. If the real call gives true and boss_hit
    // is set to false, the caller gets false although the hit has already been handled; with
    // boss_hit empty it gets true.
    return gameplayCalls().boss_hit.value_or(counted);
}

// game::bombs::Bombs::killByBody(lyr::p2d::Body*)
void __real__ZN4game5bombs5Bombs10killByBodyEPN3lyr3p2d4BodyE(game::bombs::Bombs* self, lyr::p2d::Body* body);
void __wrap__ZN4game5bombs5Bombs10killByBodyEPN3lyr3p2d4BodyE(game::bombs::Bombs* self, lyr::p2d::Body* body)
{
    // Bodies killed through Bombs go to killed_rockets and those killed through BulletRegistry to
    // killed_bullets, so the two operations of the same name stay apart.
    gameplayCalls().killed_rockets.push_back(body);
    __real__ZN4game5bombs5Bombs10killByBodyEPN3lyr3p2d4BodyE(self, body);
}

// game::bombs::Bombs::isPendingBomb() const
bool __real__ZNK4game5bombs5Bombs13isPendingBombEv(const game::bombs::Bombs* self);
// Answers whether a bomb is pending without a test having to bring one into that state. The bombs
// themselves are untouched, so their other operations still see the true state.
bool __wrap__ZNK4game5bombs5Bombs13isPendingBombEv(const game::bombs::Bombs* self)
{
    if (gameplayCalls().pending_bomb.has_value()) {
        return *gameplayCalls().pending_bomb;
    }
    return __real__ZNK4game5bombs5Bombs13isPendingBombEv(self);
}

// game::artifacts::ArtifactRockets::onDealtDamageByBody(lyr::p2d::Body*)
void __real__ZN4game9artifacts15ArtifactRockets19onDealtDamageByBodyEPN3lyr3p2d4BodyE(
    game::artifacts::ArtifactRockets* self, lyr::p2d::Body* body);
// Records the body that dealt the damage, not the target or the amount. The entry precedes the
// real call, so the address is best used only for comparison afterwards.
void __wrap__ZN4game9artifacts15ArtifactRockets19onDealtDamageByBodyEPN3lyr3p2d4BodyE(
    game::artifacts::ArtifactRockets* self, lyr::p2d::Body* body)
{
    gameplayCalls().rocket_damage.push_back(body);
    __real__ZN4game9artifacts15ArtifactRockets19onDealtDamageByBodyEPN3lyr3p2d4BodyE(self, body);
}

// game::artifacts::ArtifactRockets::spawn(const lyr::String&, const ArtifactRocketSettings&)
void __real__ZN4game9artifacts15ArtifactRockets5spawnERKN3lyr6StringERKNS0_22ArtifactRocketSettingsE(
    game::artifacts::ArtifactRockets* self, const lyr::String& className,
    const game::artifacts::ArtifactRocketSettings& settings);
void __wrap__ZN4game9artifacts15ArtifactRockets5spawnERKN3lyr6StringERKNS0_22ArtifactRocketSettingsE(
    game::artifacts::ArtifactRockets* self, const lyr::String& className,
    const game::artifacts::ArtifactRocketSettings& settings)
{
    // Of the settings only scene, world and point are kept, so a difference in any other setting
    // goes unnoticed by a test that looks at this list alone. The class name passes through
    // c_str() because the record does not take the lyr::String itself.
    gameplayCalls().rockets.push_back({className.c_str(), settings.scene, settings.world, settings.point});
    __real__ZN4game9artifacts15ArtifactRockets5spawnERKN3lyr6StringERKNS0_22ArtifactRocketSettingsE(self, className,
                                                                                                   settings);
}

// game::bonus::Bonuses::onWallHit(lyr::p2d::Body*, lyr::p2d::Bound*)
void __real__ZN4game5bonus7Bonuses9onWallHitEPN3lyr3p2d4BodyEPNS3_5BoundE(game::bonus::Bonuses* self,
                                                                           lyr::p2d::Body* bonus,
                                                                           lyr::p2d::Bound* wall);
void __wrap__ZN4game5bonus7Bonuses9onWallHitEPN3lyr3p2d4BodyEPNS3_5BoundE(game::bonus::Bonuses* self,
                                                                           lyr::p2d::Body* bonus,
                                                                           lyr::p2d::Bound* wall)
{
    // The type and position are read out at once, so the entry does not depend on the wall living
    // on. A call without a wall is recorded as type -1 and position 0.0; since 0.0 can also be the
    // position of a real wall, the type is what tells the two apart. The real call still receives
    // the null pointer.
    gameplayCalls().bonus_wall_hits.push_back(
        {bonus, wall != nullptr ? static_cast<int>(wall->type()) : -1, wall != nullptr ? wall->position() : 0.0});
    __real__ZN4game5bonus7Bonuses9onWallHitEPN3lyr3p2d4BodyEPNS3_5BoundE(self, bonus, wall);
}

// game::bonus::Bonuses::onPlayerHit(lyr::p2d::Body*)
void __real__ZN4game5bonus7Bonuses11onPlayerHitEPN3lyr3p2d4BodyE(game::bonus::Bonuses* self, lyr::p2d::Body* bonus);
void __wrap__ZN4game5bonus7Bonuses11onPlayerHitEPN3lyr3p2d4BodyE(game::bonus::Bonuses* self, lyr::p2d::Body* bonus)
{
    // Entries are made for each hit on the player, before the bonus takes effect, so the same body
    // appears twice if the hit is reported twice.
    gameplayCalls().bonus_catches.push_back(bonus);
    __real__ZN4game5bonus7Bonuses11onPlayerHitEPN3lyr3p2d4BodyE(self, bonus);
}

// game::player::Player::tryDeflectBullet(lyr::p2d::Body*, game::bullets::BulletRegistry*) const
void __real__ZNK4game6player6Player16tryDeflectBulletEPN3lyr3p2d4BodyEPNS_7bullets14BulletRegistryE(
    const game::player::Player* self, lyr::p2d::Body* bullet, game::bullets::BulletRegistry* registry);
void __wrap__ZNK4game6player6Player16tryDeflectBulletEPN3lyr3p2d4BodyEPNS_7bullets14BulletRegistryE(
    const game::player::Player* self, lyr::p2d::Body* bullet, game::bullets::BulletRegistry* registry)
{
    // The pair is stored before the real call has tried anything, so an entry means that a
    // deflection was attempted. Whether the bullet turned has to be checked on the bullet itself.
    gameplayCalls().deflected_bullets.emplace_back(bullet, registry);
    __real__ZNK4game6player6Player16tryDeflectBulletEPN3lyr3p2d4BodyEPNS_7bullets14BulletRegistryE(self, bullet,
                                                                                                    registry);
}

// game::player::Player::omamoriForcePower() const
double __real__ZNK4game6player6Player17omamoriForcePowerEv(const game::player::Player* self);
// With a value set, the power no longer depends on the player's state, which lets a test work out
// an expected push from a known number. Zero is a usable answer, since only an empty optional
// reaches the real function.
double __wrap__ZNK4game6player6Player17omamoriForcePowerEv(const game::player::Player* self)
{
    if (gameplayCalls().omamori_force_power.has_value()) {
        return *gameplayCalls().omamori_force_power;
    }
    return __real__ZNK4game6player6Player17omamoriForcePowerEv(self);
}

// The completion popup's setters, in call order.

// widgets::CompletionBonusPopup::setCurrentLevel(int)
void __real__ZN7widgets20CompletionBonusPopup15setCurrentLevelEi(widgets::CompletionBonusPopup* self, int value);
// Every setter of the popup adds its name and value to one list, which makes the order across
// setters visible: setTime(40) followed by setLife(3) leaves {"setTime", 40}, then {"setLife", 3}.
// This setter is not const, unlike the others, so its symbol starts with _ZN instead of _ZNK.
void __wrap__ZN7widgets20CompletionBonusPopup15setCurrentLevelEi(widgets::CompletionBonusPopup* self, int value)
{
    gameplayCalls().popup.emplace_back("setCurrentLevel", value);
    __real__ZN7widgets20CompletionBonusPopup15setCurrentLevelEi(self, value);
}

// widgets::CompletionBonusPopup::setCurrentScore(int) const
void __real__ZNK7widgets20CompletionBonusPopup15setCurrentScoreEi(const widgets::CompletionBonusPopup* self, int value);
// The real setter runs after the entry is made, so the popup also shows the value and a test can
// check both the record and the widget.
void __wrap__ZNK7widgets20CompletionBonusPopup15setCurrentScoreEi(const widgets::CompletionBonusPopup* self, int value)
{
    gameplayCalls().popup.emplace_back("setCurrentScore", value);
    __real__ZNK7widgets20CompletionBonusPopup15setCurrentScoreEi(self, value);
}

// widgets::CompletionBonusPopup::setTime(int) const
void __real__ZNK7widgets20CompletionBonusPopup7setTimeEi(const widgets::CompletionBonusPopup* self, int value);
void __wrap__ZNK7widgets20CompletionBonusPopup7setTimeEi(const widgets::CompletionBonusPopup* self, int value)
{
    gameplayCalls().popup.emplace_back("setTime", value);
    __real__ZNK7widgets20CompletionBonusPopup7setTimeEi(self, value);
}

// widgets::CompletionBonusPopup::setLife(int) const
void __real__ZNK7widgets20CompletionBonusPopup7setLifeEi(const widgets::CompletionBonusPopup* self, int value);
void __wrap__ZNK7widgets20CompletionBonusPopup7setLifeEi(const widgets::CompletionBonusPopup* self, int value)
{
    gameplayCalls().popup.emplace_back("setLife", value);
    __real__ZNK7widgets20CompletionBonusPopup7setLifeEi(self, value);
}

// widgets::CompletionBonusPopup::setBomb(int) const
void __real__ZNK7widgets20CompletionBonusPopup7setBombEi(const widgets::CompletionBonusPopup* self, int value);
void __wrap__ZNK7widgets20CompletionBonusPopup7setBombEi(const widgets::CompletionBonusPopup* self, int value)
{
    gameplayCalls().popup.emplace_back("setBomb", value);
    __real__ZNK7widgets20CompletionBonusPopup7setBombEi(self, value);
}

// widgets::CompletionBonusPopup::setStage(int) const
void __real__ZNK7widgets20CompletionBonusPopup8setStageEi(const widgets::CompletionBonusPopup* self, int value);
void __wrap__ZNK7widgets20CompletionBonusPopup8setStageEi(const widgets::CompletionBonusPopup* self, int value)
{
    gameplayCalls().popup.emplace_back("setStage", value);
    __real__ZNK7widgets20CompletionBonusPopup8setStageEi(self, value);
}

// widgets::CompletionBonusPopup::setMultiplier(double) const
void __real__ZNK7widgets20CompletionBonusPopup13setMultiplierEd(const widgets::CompletionBonusPopup* self, double value);
// The only setter here that takes a double, as the final d in the symbol shows. It shares the list
// with the int setters, so the multiplier's place among the other values can be checked too.
void __wrap__ZNK7widgets20CompletionBonusPopup13setMultiplierEd(const widgets::CompletionBonusPopup* self, double value)
{
    gameplayCalls().popup.emplace_back("setMultiplier", value);
    __real__ZNK7widgets20CompletionBonusPopup13setMultiplierEd(self, value);
}

// widgets::CompletionBonusPopup::setTotal(int) const
void __real__ZNK7widgets20CompletionBonusPopup8setTotalEi(const widgets::CompletionBonusPopup* self, int value);
// The total is recorded as it was handed over, with no sum made here; a test can compare it with
// the earlier entries of the same list.
void __wrap__ZNK7widgets20CompletionBonusPopup8setTotalEi(const widgets::CompletionBonusPopup* self, int value)
{
    gameplayCalls().popup.emplace_back("setTotal", value);
    __real__ZNK7widgets20CompletionBonusPopup8setTotalEi(self, value);
}

// What the keys, the pause, the battle's start and a language change reach, in call order.

ZELT_REACHED(_ZN4game4Ball5startEv, game::Ball, "Ball::start")
ZELT_REACHED(_ZN4game4Ball5pauseEv, game::Ball, "Ball::pause")
ZELT_REACHED(_ZN4game4Ball6resumeEv, game::Ball, "Ball::resume")
ZELT_REACHED(_ZN4game4snow4Snow5startEv, game::snow::Snow, "Snow::start")
ZELT_REACHED(_ZN4game4snow4Snow5pauseEv, game::snow::Snow, "Snow::pause")
ZELT_REACHED(_ZN4game4snow4Snow6resumeEv, game::snow::Snow, "Snow::resume")
ZELT_REACHED(_ZN4game4snow4Snow17onLanguageChangedEv, game::snow::Snow, "Snow::onLanguageChanged")
ZELT_REACHED(_ZN4game7bullets14BulletRegistry5startEv, game::bullets::BulletRegistry, "BulletRegistry::start")
ZELT_REACHED(_ZN4game7bullets14BulletRegistry5pauseEv, game::bullets::BulletRegistry, "BulletRegistry::pause")
ZELT_REACHED(_ZN4game7bullets14BulletRegistry6resumeEv, game::bullets::BulletRegistry, "BulletRegistry::resume")
ZELT_REACHED(_ZN4game7turrets7Turrets5startEv, game::turrets::Turrets, "Turrets::start")
ZELT_REACHED(_ZN4game7turrets7Turrets5pauseEv, game::turrets::Turrets, "Turrets::pause")
ZELT_REACHED(_ZN4game7turrets7Turrets6resumeEv, game::turrets::Turrets, "Turrets::resume")
ZELT_REACHED(_ZN4game6bosses8BossList5startEv, game::bosses::BossList, "BossList::start")
ZELT_REACHED(_ZN4game6bosses8BossList5pauseEv, game::bosses::BossList, "BossList::pause")
ZELT_REACHED(_ZN4game6bosses8BossList6resumeEv, game::bosses::BossList, "BossList::resume")
ZELT_REACHED(_ZN4game9artifacts15ArtifactRockets5startEv, game::artifacts::ArtifactRockets, "ArtifactRockets::start")
ZELT_REACHED(_ZN4game9artifacts15ArtifactRockets5pauseEv, game::artifacts::ArtifactRockets, "ArtifactRockets::pause")
ZELT_REACHED(_ZN4game9artifacts15ArtifactRockets6resumeEv, game::artifacts::ArtifactRockets,
             "ArtifactRockets::resume")
ZELT_REACHED(_ZN4game9artifacts15ArtifactRockets5resetEv, game::artifacts::ArtifactRockets, "ArtifactRockets::reset")
ZELT_REACHED(_ZN4game5tasks8TaskList5startEv, game::tasks::TaskList, "TaskList::start")
ZELT_REACHED(_ZN4game5tasks8TaskList5pauseEv, game::tasks::TaskList, "TaskList::pause")
ZELT_REACHED(_ZN4game5tasks8TaskList6resumeEv, game::tasks::TaskList, "TaskList::resume")
ZELT_REACHED(_ZN4game5tasks8TaskList5resetEv, game::tasks::TaskList, "TaskList::reset")
ZELT_REACHED(_ZN4game9artifacts15ArtifactManager5pauseEv, game::artifacts::ArtifactManager, "ArtifactManager::pause")
ZELT_REACHED(_ZN4game9artifacts15ArtifactManager6resumeEv, game::artifacts::ArtifactManager,
             "ArtifactManager::resume")
ZELT_REACHED(_ZN4game9artifacts15ArtifactManager17onLanguageChangedEv, game::artifacts::ArtifactManager,
             "ArtifactManager::onLanguageChanged")
ZELT_REACHED(_ZN4game5bombs5Bombs5pauseEv, game::bombs::Bombs, "Bombs::pause")
ZELT_REACHED(_ZN4game5bombs5Bombs6resumeEv, game::bombs::Bombs, "Bombs::resume")
ZELT_REACHED(_ZN4game5bombs5Bombs13tryInvokeBombEv, game::bombs::Bombs, "Bombs::tryInvokeBomb")
ZELT_REACHED(_ZN4game5bonus7Bonuses5pauseEv, game::bonus::Bonuses, "Bonuses::pause")
ZELT_REACHED(_ZN4game5bonus7Bonuses6resumeEv, game::bonus::Bonuses, "Bonuses::resume")
ZELT_REACHED(_ZN4game5cards5Cards5pauseEv, game::cards::Cards, "Cards::pause")
ZELT_REACHED(_ZN4game5cards5Cards6resumeEv, game::cards::Cards, "Cards::resume")
ZELT_REACHED(_ZN4game4pads4Pads5pauseEv, game::pads::Pads, "Pads::pause")
ZELT_REACHED(_ZN4game4pads4Pads6resumeEv, game::pads::Pads, "Pads::resume")
ZELT_REACHED(_ZN4game7portals7Portals5pauseEv, game::portals::Portals, "Portals::pause")
ZELT_REACHED(_ZN4game7portals7Portals6resumeEv, game::portals::Portals, "Portals::resume")
ZELT_REACHED(_ZN4game6player6Player5pauseEv, game::player::Player, "Player::pause")
ZELT_REACHED(_ZN4game6player6Player6resumeEv, game::player::Player, "Player::resume")
ZELT_REACHED(_ZN4game6player6Player8tryShootEv, game::player::Player, "Player::tryShoot")
ZELT_REACHED(_ZN3sfx15Vesk2BossBKNode5pauseEv, sfx::Vesk2BossBKNode, "Vesk2BossBKNode::pause")
ZELT_REACHED(_ZN3sfx15Vesk2BossBKNode6resumeEv, sfx::Vesk2BossBKNode, "Vesk2BossBKNode::resume")
ZELT_REACHED(_ZNK7widgets8Dialogue13trySkipPhraseEv, const widgets::Dialogue, "Dialogue::trySkipPhrase")
ZELT_REACHED(_ZN7widgets3HUD17onLanguageChangedEv, widgets::HUD, "HUD::onLanguageChanged")
ZELT_REACHED(_ZN15GameplayProcess18selectNextArtifactEv, GameplayProcess, "GameplayProcess::selectNextArtifact")
ZELT_REACHED(_ZN15GameplayProcess14tryUseArtifactEv, GameplayProcess, "GameplayProcess::tryUseArtifact")
ZELT_REACHED(_ZNK15GameplayProcess16fireOnLevelLeaveEv, const GameplayProcess, "GameplayProcess::fireOnLevelLeave")
ZELT_REACHED_POPUP(_ZN4game4menu15ButtonPopupMenu18selectPreviousItemEv, "selectPreviousItem")
ZELT_REACHED_POPUP(_ZN4game4menu15ButtonPopupMenu14selectNextItemEv, "selectNextItem")
ZELT_REACHED_POPUP(_ZN4game4menu15ButtonPopupMenu17onLanguageChangedEv, "onLanguageChanged")
ZELT_REACHED_POPUP(_ZN4game4menu15ButtonPopupMenu12updateLayoutEv, "updateLayout")

// game::menu::ButtonPopupMenu::applySelectedItem(): with the item applied.
void __real__ZN4game4menu15ButtonPopupMenu17applySelectedItemEv(game::menu::ButtonPopupMenu* self);
void __wrap__ZN4game4menu15ButtonPopupMenu17applySelectedItemEv(game::menu::ButtonPopupMenu* self)
{
    // The selected index is read before the real call, because applying an item may change the
    // selection or close the popup. It follows the name after a space, so applying index 2 in the
    // pause menu gives "PauseMenu::applySelectedItem 2".
    reach(popupName(self) + "::applySelectedItem " + std::to_string(self->selectedIndex()));
    __real__ZN4game4menu15ButtonPopupMenu17applySelectedItemEv(self);
}

// game::menu::ButtonPopupMenu::tryStartOpening(lyr::Scene*)
void __real__ZN4game4menu15ButtonPopupMenu15tryStartOpeningEPN3lyr5SceneE(game::menu::ButtonPopupMenu* self,
                                                                           lyr::Scene* scene);
void __wrap__ZN4game4menu15ButtonPopupMenu15tryStartOpeningEPN3lyr5SceneE(game::menu::ButtonPopupMenu* self,
                                                                           lyr::Scene* scene)
{
    // The entry marks the attempt, and a popup that declines to open is recorded all the same. The
    // scene is passed on but left out of the text.
    reach(popupName(self) + "::tryStartOpening");
    __real__ZN4game4menu15ButtonPopupMenu15tryStartOpeningEPN3lyr5SceneE(self, scene);
}

// game::menu::ButtonPopupMenu::tryStartClosing(lyr::Scene*)
void __real__ZN4game4menu15ButtonPopupMenu15tryStartClosingEPN3lyr5SceneE(game::menu::ButtonPopupMenu* self,
                                                                           lyr::Scene* scene);
// Mirrors tryStartOpening, so an opening and a closing of the same popup appear in the reached
// list as two entries that share the class name.
void __wrap__ZN4game4menu15ButtonPopupMenu15tryStartClosingEPN3lyr5SceneE(game::menu::ButtonPopupMenu* self,
                                                                           lyr::Scene* scene)
{
    reach(popupName(self) + "::tryStartClosing");
    __real__ZN4game4menu15ButtonPopupMenu15tryStartClosingEPN3lyr5SceneE(self, scene);
}

// game::player::Player::tryPerformPunch(bool)
bool __real__ZN4game6player6Player15tryPerformPunchEb(game::player::Player* self, bool force);
// The flag becomes part of the entry, as with Player::stop, while the result goes back to the
// caller unrecorded. A refused punch therefore leaves the same entry as a successful one.
bool __wrap__ZN4game6player6Player15tryPerformPunchEb(game::player::Player* self, bool force)
{
    reach(force ? "Player::tryPerformPunch(true)" : "Player::tryPerformPunch(false)");
    return __real__ZN4game6player6Player15tryPerformPunchEb(self, force);
}

// Recorded only: the act-complete screen's handlers, which a level's tests do not enter, and the move to the next
// level, which starts a transition.

void __wrap__ZN4game17ActCompleteScreen10keyPressedERKN3lyr5input13KeyPressEventE(game::ActCompleteScreen*,
                                                                                  const lyr::input::KeyPressEvent& event)
{
    // The event is reduced to the number of its key, so the text ends in a decimal code and not in
    // a character or key name. The screen's pointer is unnamed because nothing is done with the
    // screen.
    reach("ActCompleteScreen::keyPressed " + std::to_string(event.key()));
}

// The release has its own entry text, so a press and a release of the same key can be told apart
// and their order checked in the reached list.
void __wrap__ZN4game17ActCompleteScreen15keyReleaseEventERKN3lyr5input15KeyReleaseEventE(
    game::ActCompleteScreen*, const lyr::input::KeyReleaseEvent& event)
{
    reach("ActCompleteScreen::keyReleaseEvent " + std::to_string(event.key()));
}

void __wrap__ZN4game17ActCompleteScreen18mouseButtonPressedERKN3lyr5input15MousePressEventE(
    game::ActCompleteScreen*, const lyr::input::MousePressEvent& event)
{
    // Only the button's number is kept; where the pointer was at the time is not part of the
    // entry.
    reach("ActCompleteScreen::mouseButtonPressed " + std::to_string(event.button()));
}

// The symbol and the recorded text both use the name mouseReleasePressed, so a test has to look
// for that spelling when it expects a button release.
void __wrap__ZN4game17ActCompleteScreen19mouseReleasePressedERKN3lyr5input17MouseReleaseEventE(
    game::ActCompleteScreen*, const lyr::input::MouseReleaseEvent& event)
{
    reach("ActCompleteScreen::mouseReleasePressed " + std::to_string(event.button()));
}

// Goes to the reached list and not to steps, so its place relative to steps such as
// Game::stopTheme cannot be read from the records. The caller continues in the present level once
// this returns.
void __wrap__ZN15GameplayProcess18proceedToNextLevelEv(GameplayProcess*)
{
    reach("GameplayProcess::proceedToNextLevel");
}

} // extern "C"
