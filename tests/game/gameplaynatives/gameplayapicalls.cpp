// The --wrap targets of what the registration and the level, score, ball and player natives reach. Each __wrap_X
// notes the call and goes on to __real_X, except where gameplayapicalls.h says otherwise.
#include "gameplayapicalls.h"

#include "gameplaynativecalls.h"

#include "core/lyrstring.h"

#include <fmt/format.h>

#include <string>

// The wrappers hand pointers and references to these classes straight through and never look
// inside them, so forward declarations are enough. In return the compiler has nothing to check the
// hand-spelled symbols against: a parameter list that differs from the one encoded in a symbol
// still compiles, and the call would then read its arguments wrongly.
class Game;
class GameplayProcess;

namespace lyr
{
namespace jsglue
{
class Context;
}
namespace p2d
{
class World;
}
} // namespace lyr

namespace game
{
class ActCompleteScreen;
class Ball;
namespace artifacts
{
class ArtifactManager;
}
namespace bombs
{
class Bombs;
}
namespace bosses
{
class BossStatics;
}
namespace menu
{
class ChangeResolutionConfirmMenu;
class ContinueMenu;
class PauseMenu;
} // namespace menu
namespace player
{
class Player;
}
namespace portals
{
class Portals;
}
namespace turrets
{
class Turrets;
}
} // namespace game

namespace widgets
{
class CompletionBonusPopup;
}

namespace gametesting
{

// Returned by reference so that a test can write its answers into the one object the whole program
// shares. Nothing here resets it, so an answer set by one test stays in force for the next until
// it is cleared.
GameplayApiAnswers& gameplayApiAnswers()
{
    static GameplayApiAnswers answers;
    return answers;
}

} // namespace gametesting

namespace
{

// Appends to the list that the HUD wrappers in gameplaynativecalls.cpp also write to, so the lines
// of both sets stand in one sequence.
void note(const std::string& line)
{
    gametesting::gameplayNativeCalls().push_back(line);
}

/// Notes the registration; false with "<name> refused" when the test made it the failing one.
bool component(const char* name, std::string& error)
{
    // Noted before the failure check, so a refused registration still leaves its line in the list.
    note(std::string(name) + "::tryInitContext");
    // Compares the text, and the names passed in are not empty, so the empty default refuses none.
    // With failing_component set to "Portals", the Portals wrapper notes
    // "Portals::tryInitContext", sets error to "Portals refused" and returns false.
    if (gametesting::gameplayApiAnswers().failing_component == name) {
        error = std::string(name) + " refused";
        return false;
    }
    // error keeps what it held before; on this path only the real registration may still write to
    // it.
    return true;
}

} // namespace

extern "C" {

// The components' registrations.

bool __real__ZN4game4menu9PauseMenu14tryInitContextERN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
    game::menu::PauseMenu*, lyr::jsglue::Context&, std::string&);
// The linker sends undefined references to PauseMenu::tryInitContext here and resolves the __real_
// name to the method itself; a call already bound inside the method's own object file is not
// redirected. The object travels as the first argument, hence self. The __cxx11 part of the symbol
// is libstdc++'s newer std::string, so building with its older string ABI would change the name
// and the wrap would no longer match.
bool __wrap__ZN4game4menu9PauseMenu14tryInitContextERN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
    game::menu::PauseMenu* self, lyr::jsglue::Context& context, std::string& error)
{
    // The order around && is what keeps a refused registration from running: component() notes and
    // decides first, and its false skips the real call.
    return component("PauseMenu", error) &&
           __real__ZN4game4menu9PauseMenu14tryInitContextERN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(self, context, error);
}

bool __real__ZN4game4menu27ChangeResolutionConfirmMenu14tryInitContextERN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
    game::menu::ChangeResolutionConfirmMenu*, lyr::jsglue::Context&, std::string&);
bool __wrap__ZN4game4menu27ChangeResolutionConfirmMenu14tryInitContextERN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
    game::menu::ChangeResolutionConfirmMenu* self, lyr::jsglue::Context& context, std::string& error)
{
    // When component() lets it through, the result and any error text are those of the real
    // registration.
    return component("ChangeResolutionConfirmMenu", error) &&
           __real__ZN4game4menu27ChangeResolutionConfirmMenu14tryInitContextERN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(self, context, error);
}

bool __real__ZN4game4menu12ContinueMenu14tryInitContextERN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
    game::menu::ContinueMenu*, lyr::jsglue::Context&, std::string&);
bool __wrap__ZN4game4menu12ContinueMenu14tryInitContextERN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
    game::menu::ContinueMenu* self, lyr::jsglue::Context& context, std::string& error)
{
    return component("ContinueMenu", error) &&
           __real__ZN4game4menu12ContinueMenu14tryInitContextERN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(self, context, error);
}

bool __real__ZN7widgets20CompletionBonusPopup14tryInitContextERN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
    widgets::CompletionBonusPopup*, lyr::jsglue::Context&, std::string&);
bool __wrap__ZN7widgets20CompletionBonusPopup14tryInitContextERN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
    widgets::CompletionBonusPopup* self, lyr::jsglue::Context& context, std::string& error)
{
    // The name is given without its namespace, and failing_component has to use the same short
    // spelling: "CompletionBonusPopup", not "widgets::CompletionBonusPopup".
    return component("CompletionBonusPopup", error) &&
           __real__ZN7widgets20CompletionBonusPopup14tryInitContextERN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(self, context, error);
}

bool __real__ZN4game7portals7Portals14tryInitContextERN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
    game::portals::Portals*, lyr::jsglue::Context&, std::string&);
bool __wrap__ZN4game7portals7Portals14tryInitContextERN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
    game::portals::Portals* self, lyr::jsglue::Context& context, std::string& error)
{
    return component("Portals", error) &&
           __real__ZN4game7portals7Portals14tryInitContextERN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(self, context, error);
}

bool __real__ZN4game7turrets7Turrets14tryInitContextERN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
    game::turrets::Turrets*, lyr::jsglue::Context&, std::string&);
bool __wrap__ZN4game7turrets7Turrets14tryInitContextERN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
    game::turrets::Turrets* self, lyr::jsglue::Context& context, std::string& error)
{
    return component("Turrets", error) &&
           __real__ZN4game7turrets7Turrets14tryInitContextERN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(self, context, error);
}

bool __real__ZN4game17ActCompleteScreen14tryInitContextERN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
    game::ActCompleteScreen*, lyr::jsglue::Context&, std::string&);
bool __wrap__ZN4game17ActCompleteScreen14tryInitContextERN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
    game::ActCompleteScreen* self, lyr::jsglue::Context& context, std::string& error)
{
    return component("ActCompleteScreen", error) &&
           __real__ZN4game17ActCompleteScreen14tryInitContextERN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(self, context, error);
}

bool __real__ZN4game6bosses11BossStatics14tryInitContextEP4GameRN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
    game::bosses::BossStatics*, Game*, lyr::jsglue::Context&, std::string&);
// Unlike the other registrations this one takes the game as well. A null game changes the name
// given to component(), so the line becomes "BossStatics without a game::tryInitContext", and a
// failing_component of "BossStatics" no longer matches. The null is still passed on to the real
// registration.
bool __wrap__ZN4game6bosses11BossStatics14tryInitContextEP4GameRN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
    game::bosses::BossStatics* self, Game* game, lyr::jsglue::Context& context, std::string& error)
{
    // Noted apart when the process does not hand its game on.
    return component(game ? "BossStatics" : "BossStatics without a game", error) &&
           __real__ZN4game6bosses11BossStatics14tryInitContextEP4GameRN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(self, game, context, error);
}

// Level, score and flow.

void __real__ZNK15GameplayProcess18resetInGameSpritesEb(const GameplayProcess*, bool);
// The K in the symbol marks a const method and the final b its bool parameter, so dropping const
// or changing the parameter in the class gives a different symbol. fmt writes the flag as a word:
// "GameplayProcess::resetInGameSprites true".
void __wrap__ZNK15GameplayProcess18resetInGameSpritesEb(const GameplayProcess* self, bool withBosses)
{
    note(fmt::format("GameplayProcess::resetInGameSprites {0}", withBosses));
    __real__ZNK15GameplayProcess18resetInGameSpritesEb(self, withBosses);
}

// Has no __real_ counterpart because the call ends here. For the same reason a changed signature
// would not show up as an unresolved __real_ symbol at link time; the wrap would just stop
// matching and the real method would run.
void __wrap__ZN15GameplayProcess21forceStartLevelBattleEv(GameplayProcess*)
{
    note("GameplayProcess::forceStartLevelBattle");
}

// Ends here too, so a test sees the request for the next level as a line while the process keeps
// its state.
void __wrap__ZN15GameplayProcess18proceedToNextLevelEv(GameplayProcess*)
{
    note("GameplayProcess::proceedToNextLevel");
}

bool __real__ZNK4game5bombs5Bombs13isPendingBombEv(const game::bombs::Bombs*);
// Leaves no line in the list, so a test that compares the whole list need not count how often the
// natives ask.
bool __wrap__ZNK4game5bombs5Bombs13isPendingBombEv(const game::bombs::Bombs* self)
{
    const std::optional<bool>& answer = gametesting::gameplayApiAnswers().pending_bomb;
    // Tests whether an answer is set, not what it is: an optional holding false returns false and
    // does not fall through to the real method.
    return answer ? *answer : __real__ZNK4game5bombs5Bombs13isPendingBombEv(self);
}

// The ball, the player and the artifacts.

void __real__ZN4game4Ball10playEffectERKN3lyr6StringE(game::Ball*, const lyr::String&);
void __wrap__ZN4game4Ball10playEffectERKN3lyr6StringE(game::Ball* self, const lyr::String& name)
{
    // Noted before the real call, so if playing the effect reaches another wrapped operation, that
    // line comes after this one. An empty name leaves the line ending in a space.
    note("Ball::playEffect " + std::string(name));
    __real__ZN4game4Ball10playEffectERKN3lyr6StringE(self, name);
}

void __real__ZN4game9artifacts15ArtifactManager23rechargeActiveArtifactsEv(game::artifacts::ArtifactManager*);
// Takes no arguments beyond the object, so the line shows only that and when the call came, not
// which manager received it.
void __wrap__ZN4game9artifacts15ArtifactManager23rechargeActiveArtifactsEv(game::artifacts::ArtifactManager* self)
{
    note("ArtifactManager::rechargeActiveArtifacts");
    __real__ZN4game9artifacts15ArtifactManager23rechargeActiveArtifactsEv(self);
}

void __real__ZN4game6player6Player19shootArtifactRocketERKN3lyr6StringE(game::player::Player*, const lyr::String&);
void __wrap__ZN4game6player6Player19shootArtifactRocketERKN3lyr6StringE(game::player::Player* self,
                                                                         const lyr::String& rocketClass)
{
    // The class name is copied into the line as text, so the entry stays valid whatever later
    // happens to the caller's string.
    note("Player::shootArtifactRocket " + std::string(rocketClass));
    __real__ZN4game6player6Player19shootArtifactRocketERKN3lyr6StringE(self, rocketClass);
}

void __real__ZN4game6player6Player4stopEb(game::player::Player*, bool);
void __wrap__ZN4game6player6Player4stopEb(game::player::Player* self, bool force)
{
    // The flag appears as "true" or "false", which lets a test tell a forced stop from a plain
    // one.
    note(fmt::format("Player::stop {0}", force));
    __real__ZN4game6player6Player4stopEb(self, force);
}

bool __real__ZNK4game6player6Player8isMovingEv(const game::player::Player*);
bool __wrap__ZNK4game6player6Player8isMovingEv(const game::player::Player* self)
{
    // Bound by reference to the shared answers and read anew on each call, so a test can change
    // the player's answer between two calls.
    const std::optional<bool>& answer = gametesting::gameplayApiAnswers().player_moving;
    return answer ? *answer : __real__ZNK4game6player6Player8isMovingEv(self);
}

void __real__ZN4game6player6Player16killAllOmamoriesEPN3lyr3p2d5WorldE(game::player::Player*, lyr::p2d::World*);
void __wrap__ZN4game6player6Player16killAllOmamoriesEPN3lyr3p2d5WorldE(game::player::Player* self,
                                                                        lyr::p2d::World* world)
{
    // Only whether a world was given is noted, since an address would differ from run to run. A
    // null world is passed on like any other.
    note(fmt::format("Player::killAllOmamories {0}", world ? "world" : "null"));
    __real__ZN4game6player6Player16killAllOmamoriesEPN3lyr3p2d5WorldE(self, world);
}

} // extern "C"
