// The --wrap targets of the operations the natives reach. Each __wrap_X notes the call and goes on to __real_X.
#include "nativecalls.h"

#include "game/console/debugconsole.h"
#include "game/credits.h"
#include "game/defeatscreen.h"
#include "game/gameplayprocess.h"
#include "game/highscoretable.h"
#include "game/maintheme.h"
#include "game/player/player.h"
#include "game/story/story3.h"
#include "game/storyscreen.h"
#include "game/victoryscreen.h"
#include "widgets/hud.h"

#include "core/color.h"
#include "core/lyrstring.h"
#include "core/vector.h"

#include <fmt/format.h>

namespace gametesting
{

// The list is a function-local static, built on the first call, so a wrapper reached early still
// finds it ready. Callers get the list itself and may clear or swap it: NativeTest empties it
// before and after each test and takes lines out with takeCalls. Nothing here locks, so calls are
// to be noted from one thread at a time.
std::vector<std::string>& nativeCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Assigning through the reference installs a hook and assigning nullptr removes it. A hook
// outlives the test that set it unless it is reset, and one that captures the fixture would then
// point at a destroyed object, which is why NativeTest resets it on both sides of a test.
std::function<void(const std::string&)>& nativeCallHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

} // namespace gametesting

namespace
{

// The line is stored before the hook runs, so a hook finds its own line at the back of
// nativeCalls(). Each wrapper calls this before its __real_ function, so whatever a hook changes,
// such as the test clock, is already changed when the operation starts.
void note(const std::string& line)
{
    gametesting::nativeCalls().push_back(line);
    // Calling an empty std::function throws std::bad_function_call, and the hook is empty in tests
    // that set none.
    if (gametesting::nativeCallHook()) {
        gametesting::nativeCallHook()(line);
    }
}

// Puts a list of texts on the single line a call is noted as. {"a", "b"} gives "a,b" and an empty
// list gives an empty text, which the caller's brackets still show as "[]".
std::string joined(const lyr::Vector<lyr::String>& texts)
{
    std::string out;
    for (const lyr::String& text : texts) {
        // The separator depends on what was written so far, not on an index: for {"a", "b"} the
        // first pass appends "a" and the second ",b".
        out += (out.empty() ? "" : ",") + std::string(text);
    }
    return out;
}

// Spells a colour channel by channel, so an expected line can be written by hand. The credits
// underlay test passes {r: 0, g: 0, b: 0} and expects rgba(0,0,0,0): an alpha left out in script
// shows up here as 0.
std::string color(const lyr::AColor& c)
{
    return fmt::format("rgba({0},{1},{2},{3})", c.r(), c.g(), c.b(), c.a());
}

} // namespace

using lyr::AColor;
using lyr::String;

extern "C" {

// GameplayProcess::setTransitionTypeForLevel(int, int, int)
void __real__ZN15GameplayProcess25setTransitionTypeForLevelEiii(GameplayProcess*, int, int, int);
// The name after __wrap_ has to be the operation's mangled symbol to the letter: length and name
// of the class, length and name of the method, then one code per parameter, here iii for three
// ints. extern "C" keeps the compiler from mangling it again. The object comes as an ordinary
// first parameter because the ABI passes this that way. A changed signature changes the symbol, so
// the wrapper, the __real_ declaration and the --wrap option have to change together.
void __wrap__ZN15GameplayProcess25setTransitionTypeForLevelEiii(GameplayProcess* self, int chapter, int level,
                                                                int type)
{
    note(fmt::format("GameplayProcess::setTransitionTypeForLevel {0} {1} {2}", chapter, level, type));
    __real__ZN15GameplayProcess25setTransitionTypeForLevelEiii(self, chapter, level, type);
}

// GameplayProcess::proceedToNextLevel()
void __real__ZN15GameplayProcess18proceedToNextLevelEv(GameplayProcess*);
// The line is noted before the operation runs, so wrapped operations that it calls in turn appear
// after it in the record, in calling order.
void __wrap__ZN15GameplayProcess18proceedToNextLevelEv(GameplayProcess* self)
{
    note("GameplayProcess::proceedToNextLevel");
    __real__ZN15GameplayProcess18proceedToNextLevelEv(self);
}

// GameplayProcess::setScore(unsigned int)
void __real__ZN15GameplayProcess8setScoreEj(GameplayProcess*, unsigned int);
// The final j stands for unsigned int; with a plain int the symbol would end in i and this wrapper
// would no longer match.
void __wrap__ZN15GameplayProcess8setScoreEj(GameplayProcess* self, unsigned int score)
{
    note(fmt::format("GameplayProcess::setScore {0}", score));
    __real__ZN15GameplayProcess8setScoreEj(self, score);
}

// GameplayProcess::setBallParameters(double, double, const lyr::String&, const lyr::String&)
void __real__ZN15GameplayProcess17setBallParametersEddRKN3lyr6StringES3_(GameplayProcess*, double, double,
                                                                         const String&, const String&);
// S3_ at the end of the symbol is a back reference to the const lyr::String& already spelled out
// before it, so the second text parameter is not written in full. Where the class sits in a
// namespace, as with Credits below, the same reference is numbered S4_.
void __wrap__ZN15GameplayProcess17setBallParametersEddRKN3lyr6StringES3_(GameplayProcess* self, double width,
                                                                         double height, const String& texture,
                                                                         const String& overlay)
{
    // The texts go in unquoted with one space between values, so an empty text leaves only its
    // spaces and a text with spaces cannot be told from two values.
    note(fmt::format("GameplayProcess::setBallParameters {0} {1} {2} {3}", width, height, std::string(texture),
                     std::string(overlay)));
    __real__ZN15GameplayProcess17setBallParametersEddRKN3lyr6StringES3_(self, width, height, texture, overlay);
}

// GameplayProcess::buildBallCache(const lyr::String&, const lyr::String&)
void __real__ZN15GameplayProcess14buildBallCacheERKN3lyr6StringES3_(GameplayProcess*, const String&, const String&);
// The references are handed on as they came, so the operation works on the caller's own strings;
// the std::string copies exist only for the line.
void __wrap__ZN15GameplayProcess14buildBallCacheERKN3lyr6StringES3_(GameplayProcess* self, const String& folder,
                                                                    const String& prefix)
{
    note(fmt::format("GameplayProcess::buildBallCache {0} {1}", std::string(folder), std::string(prefix)));
    __real__ZN15GameplayProcess14buildBallCacheERKN3lyr6StringES3_(self, folder, prefix);
}

// game::MainTheme::stop()
void __real__ZN4game9MainTheme4stopEv(game::MainTheme*);
void __wrap__ZN4game9MainTheme4stopEv(game::MainTheme* self)
{
    note("MainTheme::stop");
    __real__ZN4game9MainTheme4stopEv(self);
}

// game::DefeatScreen::enterScreen()
void __real__ZN4game12DefeatScreen11enterScreenEv(game::DefeatScreen*);
void __wrap__ZN4game12DefeatScreen11enterScreenEv(game::DefeatScreen* self)
{
    note("DefeatScreen::enterScreen");
    __real__ZN4game12DefeatScreen11enterScreenEv(self);
}

// game::VictoryScreen::enterScreen()
void __real__ZN4game13VictoryScreen11enterScreenEv(game::VictoryScreen*);
void __wrap__ZN4game13VictoryScreen11enterScreenEv(game::VictoryScreen* self)
{
    note("VictoryScreen::enterScreen");
    __real__ZN4game13VictoryScreen11enterScreenEv(self);
}

// game::StoryScreen::proceedToNextLevel()
void __real__ZN4game11StoryScreen18proceedToNextLevelEv(game::StoryScreen*);
// GameplayProcess has an operation of the same name. The class prefix in the line tells the two
// apart, so a test can see which of them a native asked.
void __wrap__ZN4game11StoryScreen18proceedToNextLevelEv(game::StoryScreen* self)
{
    note("StoryScreen::proceedToNextLevel");
    __real__ZN4game11StoryScreen18proceedToNextLevelEv(self);
}

// game::StoryScreen::startLoadingStory3Cutscene()
void __real__ZN4game11StoryScreen26startLoadingStory3CutsceneEv(game::StoryScreen*);
void __wrap__ZN4game11StoryScreen26startLoadingStory3CutsceneEv(game::StoryScreen* self)
{
    note("StoryScreen::startLoadingStory3Cutscene");
    __real__ZN4game11StoryScreen26startLoadingStory3CutsceneEv(self);
}

// game::story::Story3::queueSound(const lyr::String&)
void __real__ZN4game5story6Story310queueSoundERKN3lyr6StringE(game::story::Story3*, const String&);
// A single text needs no format string; a call with "x" is noted as "Story3::queueSound x".
void __wrap__ZN4game5story6Story310queueSoundERKN3lyr6StringE(game::story::Story3* self, const String& name)
{
    note("Story3::queueSound " + std::string(name));
    __real__ZN4game5story6Story310queueSoundERKN3lyr6StringE(self, name);
}

// game::story::Story3::stopAllCurrentSounds()
void __real__ZN4game5story6Story320stopAllCurrentSoundsEv(game::story::Story3*);
void __wrap__ZN4game5story6Story320stopAllCurrentSoundsEv(game::story::Story3* self)
{
    note("Story3::stopAllCurrentSounds");
    __real__ZN4game5story6Story320stopAllCurrentSoundsEv(self);
}

// game::player::Player::playFrontKickAnimation()
void __real__ZN4game6player6Player22playFrontKickAnimationEv(game::player::Player*);
void __wrap__ZN4game6player6Player22playFrontKickAnimationEv(game::player::Player* self)
{
    note("Player::playFrontKickAnimation");
    __real__ZN4game6player6Player22playFrontKickAnimationEv(self);
}

// game::player::Player::playFlyUpAnimation(bool)
void __real__ZN4game6player6Player18playFlyUpAnimationEb(game::player::Player*, bool);
// fmt writes a bool as a word, so the line reads "Player::playFlyUpAnimation true" and not 1. The
// other wrappers that take a bool note it the same way.
void __wrap__ZN4game6player6Player18playFlyUpAnimationEb(game::player::Player* self, bool value)
{
    note(fmt::format("Player::playFlyUpAnimation {0}", value));
    __real__ZN4game6player6Player18playFlyUpAnimationEb(self, value);
}

// game::player::Player::setBallRepelFieldAnimation(const lyr::String&, const lyr::Vector<lyr::String>&, double)
void __real__ZN4game6player6Player26setBallRepelFieldAnimationERKN3lyr6StringERKNS2_6VectorIS3_EEd(
    game::player::Player*, const String&, const lyr::Vector<String>&, double);
// The brackets mark where the frame list starts and ends between the two other values: options
// "o", frames {"a", "b"} and time 0.5 are noted as "o [a,b] 0.5" after the name.
void __wrap__ZN4game6player6Player26setBallRepelFieldAnimationERKN3lyr6StringERKNS2_6VectorIS3_EEd(
    game::player::Player* self, const String& options, const lyr::Vector<String>& frames, double time)
{
    note(fmt::format("Player::setBallRepelFieldAnimation {0} [{1}] {2}", std::string(options),
                     joined(frames), time));
    __real__ZN4game6player6Player26setBallRepelFieldAnimationERKN3lyr6StringERKNS2_6VectorIS3_EEd(self, options,
                                                                                                   frames, time);
}

// game::player::Player::toggleHasRepelBallField(bool)
void __real__ZN4game6player6Player23toggleHasRepelBallFieldEb(game::player::Player*, bool);
void __wrap__ZN4game6player6Player23toggleHasRepelBallFieldEb(game::player::Player* self, bool value)
{
    note(fmt::format("Player::toggleHasRepelBallField {0}", value));
    __real__ZN4game6player6Player23toggleHasRepelBallFieldEb(self, value);
}

// game::player::Player::stop(bool)
void __real__ZN4game6player6Player4stopEb(game::player::Player*, bool);
void __wrap__ZN4game6player6Player4stopEb(game::player::Player* self, bool force)
{
    note(fmt::format("Player::stop {0}", force));
    __real__ZN4game6player6Player4stopEb(self, force);
}

// game::Credits::setCreditsRollProperties(const lyr::String&, const lyr::String&, unsigned int, unsigned int)
void __real__ZN4game7Credits24setCreditsRollPropertiesERKN3lyr6StringES4_jj(game::Credits*, const String&,
                                                                            const String&, unsigned int,
                                                                            unsigned int);
// The arguments keep the order of the declaration, so a native that swaps the two fonts or the two
// numbers shows in the line. The test's call with 'Sans', 'Serif', 22, 4 has to give exactly "Sans
// Serif 22 4".
void __wrap__ZN4game7Credits24setCreditsRollPropertiesERKN3lyr6StringES4_jj(game::Credits* self, const String& a,
                                                                            const String& b, unsigned int n1,
                                                                            unsigned int n2)
{
    note(fmt::format("Credits::setCreditsRollProperties {0} {1} {2} {3}", std::string(a), std::string(b), n1, n2));
    __real__ZN4game7Credits24setCreditsRollPropertiesERKN3lyr6StringES4_jj(self, a, b, n1, n2);
}

// game::Credits::setHintProperties(const lyr::String&, unsigned int, unsigned int)
void __real__ZN4game7Credits17setHintPropertiesERKN3lyr6StringEjj(game::Credits*, const String&, unsigned int,
                                                                  unsigned int);
void __wrap__ZN4game7Credits17setHintPropertiesERKN3lyr6StringEjj(game::Credits* self, const String& font,
                                                                  unsigned int n1, unsigned int n2)
{
    note(fmt::format("Credits::setHintProperties {0} {1} {2}", std::string(font), n1, n2));
    __real__ZN4game7Credits17setHintPropertiesERKN3lyr6StringEjj(self, font, n1, n2);
}

// game::Credits::setHeaderFontProperties(const lyr::String&, unsigned int, const lyr::AColor&)
void __real__ZN4game7Credits23setHeaderFontPropertiesERKN3lyr6StringEjRKNS1_6AColorE(game::Credits*, const String&,
                                                                                    unsigned int, const AColor&);
// The colour is a reference to an AColor and is noted through color(), so the line holds its
// channels and not an address.
void __wrap__ZN4game7Credits23setHeaderFontPropertiesERKN3lyr6StringEjRKNS1_6AColorE(game::Credits* self,
                                                                                    const String& font,
                                                                                    unsigned int size,
                                                                                    const AColor& c)
{
    note(fmt::format("Credits::setHeaderFontProperties {0} {1} {2}", std::string(font), size, color(c)));
    __real__ZN4game7Credits23setHeaderFontPropertiesERKN3lyr6StringEjRKNS1_6AColorE(self, font, size, c);
}

// game::Credits::setUnderlayProperties(double, double, const lyr::AColor&, const lyr::AColor&)
void __real__ZN4game7Credits21setUnderlayPropertiesEddRKN3lyr6AColorES4_(game::Credits*, double, double,
                                                                         const AColor&, const AColor&);
void __wrap__ZN4game7Credits21setUnderlayPropertiesEddRKN3lyr6AColorES4_(game::Credits* self, double s1, double s2,
                                                                         const AColor& c1, const AColor& c2)
{
    note(fmt::format("Credits::setUnderlayProperties {0} {1} {2} {3}", s1, s2, color(c1), color(c2)));
    __real__ZN4game7Credits21setUnderlayPropertiesEddRKN3lyr6AColorES4_(self, s1, s2, c1, c2);
}

// game::Credits::update(lyr::Scene*)
void __real__ZN4game7Credits6updateEPN3lyr5SceneE(game::Credits*, lyr::Scene*);
// The scene is noted by address, which tells a test that the very object it passed in arrived. fmt
// formats pointers to void but rejects other object pointers, hence the cast; the test builds its
// expected line with the same cast.
void __wrap__ZN4game7Credits6updateEPN3lyr5SceneE(game::Credits* self, lyr::Scene* scene)
{
    note(fmt::format("Credits::update {0}", static_cast<const void*>(scene)));
    __real__ZN4game7Credits6updateEPN3lyr5SceneE(self, scene);
}

// game::HighscoreTable::setBottomLabelProperties(const lyr::String&, unsigned int, const lyr::AColor&)
void __real__ZN4game14HighscoreTable24setBottomLabelPropertiesERKN3lyr6StringEjRKNS1_6AColorE(game::HighscoreTable*,
                                                                                            const String&,
                                                                                            unsigned int,
                                                                                            const AColor&);
void __wrap__ZN4game14HighscoreTable24setBottomLabelPropertiesERKN3lyr6StringEjRKNS1_6AColorE(
    game::HighscoreTable* self, const String& font, unsigned int size, const AColor& c)
{
    note(fmt::format("HighscoreTable::setBottomLabelProperties {0} {1} {2}", std::string(font), size, color(c)));
    __real__ZN4game14HighscoreTable24setBottomLabelPropertiesERKN3lyr6StringEjRKNS1_6AColorE(self, font, size, c);
}

// game::HighscoreTable::setInnerPaddings(double, double, double, const lyr::String&, const lyr::String&)
void __real__ZN4game14HighscoreTable16setInnerPaddingsEdddRKN3lyr6StringES4_(game::HighscoreTable*, double, double,
                                                                            double, const String&, const String&);
// Whole doubles are written without a fraction: the test passes 6, 7, 8.5, '.' and '...' and
// expects "6 7 8.5 . ...".
void __wrap__ZN4game14HighscoreTable16setInnerPaddingsEdddRKN3lyr6StringES4_(game::HighscoreTable* self, double p1,
                                                                            double p2, double p3, const String& s1,
                                                                            const String& s2)
{
    note(fmt::format("HighscoreTable::setInnerPaddings {0} {1} {2} {3} {4}", p1, p2, p3, std::string(s1),
                     std::string(s2)));
    __real__ZN4game14HighscoreTable16setInnerPaddingsEdddRKN3lyr6StringES4_(self, p1, p2, p3, s1, s2);
}

// game::console::DebugConsole::tryLoad(game::GameFileReading*)
bool __real__ZN4game7console12DebugConsole7tryLoadEPNS_15GameFileReadingE(
    game::console::DebugConsole*, game::GameFileReading*);
// The result has to be passed back, since the caller acts on it. A return type is not part of the
// mangled name of such a function, so the linker would not notice a mismatch: bool must be kept
// equal to the class's declaration by hand. The hook runs inside note, before the load, which lets
// a test make the load appear to take time.
bool __wrap__ZN4game7console12DebugConsole7tryLoadEPNS_15GameFileReadingE(
    game::console::DebugConsole* self, game::GameFileReading* reading)
{
    note("DebugConsole::tryLoad");
    return __real__ZN4game7console12DebugConsole7tryLoadEPNS_15GameFileReadingE(self, reading);
}

// game::console::DebugConsole::save() const
bool __real__ZNK4game7console12DebugConsole4saveEv(const game::console::DebugConsole*);
// The K after _ZN marks a const member function, and self is a pointer to const to match. Dropping
// const from the method would give another symbol.
bool __wrap__ZNK4game7console12DebugConsole4saveEv(const game::console::DebugConsole* self)
{
    note("DebugConsole::save");
    return __real__ZNK4game7console12DebugConsole4saveEv(self);
}

// widgets::HUD::onScoreUpdated(unsigned int)
void __real__ZNK7widgets3HUD14onScoreUpdatedEj(const widgets::HUD*, unsigned int);
// This is const as well, so the K appears here too, and self is handed on without a cast.
void __wrap__ZNK7widgets3HUD14onScoreUpdatedEj(const widgets::HUD* self, unsigned int score)
{
    note(fmt::format("HUD::onScoreUpdated {0}", score));
    __real__ZNK7widgets3HUD14onScoreUpdatedEj(self, score);
}

} // extern "C"
