#include "gamecallspy.h"

#include "game/game.h"
#include "game/gameplayprocess.h"

#include <ostream>

gametesting::GameCallSpy& gametesting::GameCallSpy::instance()
{
    static GameCallSpy spy;
    return spy;
}

void gametesting::GameCallSpy::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
    initialization = nullptr;
    collisionHandlersRecordOnly = false;
    m_main = std::this_thread::get_id();
}

void gametesting::GameCallSpy::record(const std::string& operation, const std::string& argument)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back({operation, argument});
}

std::vector<gametesting::GameCall> gametesting::GameCallSpy::calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

std::vector<gametesting::GameCall> gametesting::GameCallSpy::callsOf(const std::vector<std::string>& operations) const
{
    std::vector<GameCall> found;
    for (const GameCall& call : calls()) {
        for (const std::string& operation : operations) {
            if (call.operation == operation) {
                found.push_back(call);
            }
        }
    }
    return found;
}

std::ostream& gametesting::operator<<(std::ostream& out, const GameCall& call)
{
    return out << call.operation << "(" << call.argument << ")";
}

namespace
{
gametesting::GameCallSpy& spy()
{
    return gametesting::GameCallSpy::instance();
}
} // namespace

// The wrapped operations: the linker sends every call from another object file to __wrap_<name>, and __real_<name>
// is the Game's own body. A member function takes its object first; a class result comes through the same hidden
// pointer as for a free function.
extern "C" {

void __real__ZN4Game16fireOnLoadEventsERKN3lyr6StringE(Game*, const lyr::String&);
void __wrap__ZN4Game16fireOnLoadEventsERKN3lyr6StringE(Game* game, const lyr::String& name)
{
    spy().record("fireOnLoadEvents", name);
    __real__ZN4Game16fireOnLoadEventsERKN3lyr6StringE(game, name);
}

void __real__ZN4Game10enterStateERKN3lyr6StringE(Game*, const lyr::String&);
void __wrap__ZN4Game10enterStateERKN3lyr6StringE(Game* game, const lyr::String& name)
{
    spy().record("enterState", name);
    __real__ZN4Game10enterStateERKN3lyr6StringE(game, name);
}

void __real__ZN4Game20populateRendererFromERKN3lyr6StringE(Game*, const lyr::String&);
void __wrap__ZN4Game20populateRendererFromERKN3lyr6StringE(Game* game, const lyr::String& name)
{
    spy().record("populateRendererFrom", name);
    __real__ZN4Game20populateRendererFromERKN3lyr6StringE(game, name);
}

bool __real__ZN4Game13prefetchLevelERKN3lyr6StringES3_(Game*, const lyr::String&, const lyr::String&);
bool __wrap__ZN4Game13prefetchLevelERKN3lyr6StringES3_(Game* game, const lyr::String& file, const lyr::String& name)
{
    spy().record("prefetchLevel", file + " as " + name);
    return __real__ZN4Game13prefetchLevelERKN3lyr6StringES3_(game, file, name);
}

void __real__ZN4Game36clearListOfTreesThatCannotBeUnloadedEv(Game*);
void __wrap__ZN4Game36clearListOfTreesThatCannotBeUnloadedEv(Game* game)
{
    spy().record("clearListOfTreesThatCannotBeUnloaded");
    __real__ZN4Game36clearListOfTreesThatCannotBeUnloadedEv(game);
}

void __real__ZN4Game21performInitializationEb(Game*, bool);
void __wrap__ZN4Game21performInitializationEb(Game* game, bool withLoader)
{
    spy().record("performInitialization", withLoader ? "true" : "false");
    if (spy().initialization) {
        spy().initialization(game);
        return;
    }
    __real__ZN4Game21performInitializationEb(game, withLoader);
}

void __real__ZN4Game20initRendererControlsEv(Game*);
void __wrap__ZN4Game20initRendererControlsEv(Game* game)
{
    spy().record("initRendererControls");
    __real__ZN4Game20initRendererControlsEv(game);
}

void __real__ZN4Game20initRendererPipelineEv(Game*);
void __wrap__ZN4Game20initRendererPipelineEv(Game* game)
{
    spy().record("initRendererPipeline");
    __real__ZN4Game20initRendererPipelineEv(game);
}

game::PrefetchTaskResult __real__ZN4Game20performUnloadingTreeERKN3lyr6StringE(Game*, const lyr::String&);
game::PrefetchTaskResult __wrap__ZN4Game20performUnloadingTreeERKN3lyr6StringE(Game* game, const lyr::String& tree)
{
    spy().record("performUnloadingTree", tree);
    return __real__ZN4Game20performUnloadingTreeERKN3lyr6StringE(game, tree);
}

// On the main thread the Game's own hand-off runs the function at once; that contract is kept here, so that the
// tests do not depend on how far the hand-off is built.
bool __real__ZN4Game15runOnMainThreadERKSt8functionIFvvEE(Game*, const std::function<void()>&);
bool __wrap__ZN4Game15runOnMainThreadERKSt8functionIFvvEE(Game* game, const std::function<void()>& function)
{
    spy().record("runOnMainThread", spy().isMainThread() ? "main thread" : "other thread");
    if (spy().isMainThread()) {
        function();
        return true;
    }
    return __real__ZN4Game15runOnMainThreadERKSt8functionIFvvEE(game, function);
}

void __real__ZN4Game16killLoaderScreenEv(Game*);
void __wrap__ZN4Game16killLoaderScreenEv(Game* game)
{
    spy().record("killLoaderScreen");
    __real__ZN4Game16killLoaderScreenEv(game);
}

void __real__ZNK4Game4quitEv(const Game*);
void __wrap__ZNK4Game4quitEv(const Game* game)
{
    spy().record("quit");
    __real__ZNK4Game4quitEv(game);
}

void __real__ZN4Game9playThemeERKN3lyr6StringE(Game*, const lyr::String&);
void __wrap__ZN4Game9playThemeERKN3lyr6StringE(Game* game, const lyr::String& name)
{
    spy().record("playTheme", name);
    __real__ZN4Game9playThemeERKN3lyr6StringE(game, name);
}

// GameplayProcess::onCollision<name>(const lyr::p2d::BasicCollisionEvent&), length the length of its name.
#define ZELT_SPY_ON_COLLISION_HANDLER(length, name)                                                                   \
    void __real__ZN15GameplayProcess##length##name##ERKN3lyr3p2d19BasicCollisionEventE(                               \
        GameplayProcess*, const lyr::p2d::BasicCollisionEvent&);                                                      \
    void __wrap__ZN15GameplayProcess##length##name##ERKN3lyr3p2d19BasicCollisionEventE(                               \
        GameplayProcess* process, const lyr::p2d::BasicCollisionEvent& event)                                         \
    {                                                                                                                 \
        spy().record(#name);                                                                                          \
        if (!spy().collisionHandlersRecordOnly) {                                                                     \
            __real__ZN15GameplayProcess##length##name##ERKN3lyr3p2d19BasicCollisionEventE(process, event);            \
        }                                                                                                             \
    }

ZELT_SPY_ON_COLLISION_HANDLER(20, onCollisionWallsBall)
ZELT_SPY_ON_COLLISION_HANDLER(20, onCollisionGoheiBall)
ZELT_SPY_ON_COLLISION_HANDLER(27, onCollisionPlayerDamageBall)
ZELT_SPY_ON_COLLISION_HANDLER(23, onCollisionWallsOmamori)
ZELT_SPY_ON_COLLISION_HANDLER(22, onCollisionBallOmamori)
ZELT_SPY_ON_COLLISION_HANDLER(20, onCollisionBallCards)
ZELT_SPY_ON_COLLISION_HANDLER(30, onCollisionArtifactRocketCards)
ZELT_SPY_ON_COLLISION_HANDLER(19, onCollisionBallBoss)
ZELT_SPY_ON_COLLISION_HANDLER(29, onCollisionArtifactRocketBoss)
ZELT_SPY_ON_COLLISION_HANDLER(21, onCollisionRocketBoss)
ZELT_SPY_ON_COLLISION_HANDLER(21, onCollisionBonusWalls)
ZELT_SPY_ON_COLLISION_HANDLER(21, onCollisionBonusGohei)
ZELT_SPY_ON_COLLISION_HANDLER(22, onCollisionBulletWalls)
ZELT_SPY_ON_COLLISION_HANDLER(21, onCollisionBulletBall)
ZELT_SPY_ON_COLLISION_HANDLER(22, onCollisionGoheiBullet)
ZELT_SPY_ON_COLLISION_HANDLER(29, onCollisionPlayerDamageBullet)
ZELT_SPY_ON_COLLISION_HANDLER(27, onCollisionPlayerDamageBoss)
ZELT_SPY_ON_COLLISION_HANDLER(22, onCollisionRocketCards)
ZELT_SPY_ON_COLLISION_HANDLER(18, onCollisionBallPad)
ZELT_SPY_ON_COLLISION_HANDLER(21, onCollisionBallPortal)

#undef ZELT_SPY_ON_COLLISION_HANDLER

} // extern "C"
