/*
 * Records what the game does while it starts up and lets a test step in at chosen points. Wrappers
 * put in place by the linker take the calls to the loader screen, the game, the threads and the
 * script components, note them as texts in one shared list, and mostly go on to the library's own
 * body. A few, such as the main loop and quitting, stop at the note, so that the test keeps
 * control. Hooks and a set of failing component names, cleared by reset(), change what the
 * wrappers do. The list is guarded by a mutex, as the fonts load on a thread of their own.
 */
#include "startupcalls.h"

#include "gametesting.h"

#include "game/game.h"

#include "game/artifacts/registry.h"
#include "game/defeatscreen.h"
#include "game/gameplayprocess.h"
#include "game/loaderscreen.h"
#include "game/mainmenu.h"
#include "game/optionsmenu.h"
#include "game/victoryscreen.h"
#include "widgets/virtualkeyboard.h"

#include "core/lyrstring.h"
#include "plugins/jsglue/context.h"
#include "threads/thread.h"

#include <fmt/format.h>

// An explicit instantiation may name private members, which ordinary code may not. This is how the
// tests reach these two fields without a change to the classes.
template struct gametesting::Expose<gametesting::LoaderQuitting, &game::LoaderScreen::m_quitting>;
template struct gametesting::Expose<gametesting::GameLoaderScreen, &Game::m_loader_screen>;

gametesting::StartupCalls& gametesting::StartupCalls::instance()
{
    // Made at first use, so a wrapper can record at any moment, even before a test has touched the
    // recorder.
    static StartupCalls calls;
    return calls;
}

void gametesting::StartupCalls::reset()
{
    // Hooks and failing components go together with the list, so that one test's interventions do
    // not reach the next.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
    refuseThreadStart = nullptr;
    afterEntry = nullptr;
    beforeFonts = nullptr;
    failingComponents.clear();
}

void gametesting::StartupCalls::record(const std::string& call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(call);
}

std::vector<std::string> gametesting::StartupCalls::calls() const
{
    // Hands out a copy, so callers walk it without holding the lock while other threads go on
    // recording. The queries below build on this method and must not lock the mutex themselves, as
    // it is not recursive.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

std::vector<std::string> gametesting::StartupCalls::withPrefix(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& call : calls()) {
        // A call shorter than the prefix compares unequal and is skipped. With the prefix "entry:
        // ", the call "entry: fonts" gives "fonts".
        if (call.compare(0, prefix.size(), prefix) == 0) {
            found.push_back(call.substr(prefix.size()));
        }
    }
    return found;
}

std::vector<double> gametesting::StartupCalls::percents() const
{
    std::vector<double> values;
    // Reads back what the setPercent wrapper wrote, in order of the calls: "percent: 0.5" gives
    // 0.5.
    for (const std::string& text : withPrefix("percent: ")) {
        values.push_back(std::stod(text));
    }
    return values;
}

bool gametesting::StartupCalls::contains(const std::string& call) const
{
    for (const std::string& recorded : calls()) {
        // The whole text has to match, unlike in withPrefix().
        if (recorded == call) {
            return true;
        }
    }
    return false;
}

namespace
{

gametesting::StartupCalls& calls()
{
    return gametesting::StartupCalls::instance();
}

} // namespace

// The game takes the address of Game::loadFonts (the font thread's body), which the linker then points at the
// wrapper: its lowest bit must be clear, as a member function's is.
#define ZELT_STARTUP_WRAPPER __attribute__((aligned(16)))

// Every call from another object file reaches __wrap_<name>; __real_<name> is the library's own body.
extern "C" {

// The mangled name spells out class, method and parameter types, and the object comes first as a
// plain pointer. If the method's signature changes, the names here and in the linker's wrap
// options have to change with it.
void __real__ZN4game12LoaderScreen10setPercentEd(game::LoaderScreen*, double);
ZELT_STARTUP_WRAPPER void __wrap__ZN4game12LoaderScreen10setPercentEd(game::LoaderScreen* screen, double fraction)
{
    // Seventeen significant digits read back as the same double.
    calls().record(fmt::format("percent: {:.17g}", fraction));
    __real__ZN4game12LoaderScreen10setPercentEd(screen, fraction);
}

void __real__ZN4game12LoaderScreen8addEntryERKN3lyr6StringE(game::LoaderScreen*, const lyr::String&);
ZELT_STARTUP_WRAPPER void __wrap__ZN4game12LoaderScreen8addEntryERKN3lyr6StringE(game::LoaderScreen* screen,
                                                                                  const lyr::String& text)
{
    calls().record("entry: " + text);
    __real__ZN4game12LoaderScreen8addEntryERKN3lyr6StringE(screen, text);
    // Runs after the real body, so the hook finds the entry already on the screen.
    if (calls().afterEntry) {
        calls().afterEntry(text);
    }
}

void __real__ZN4game12LoaderScreen13setFatalErrorERKN3lyr6StringE(game::LoaderScreen*, const lyr::String&);
ZELT_STARTUP_WRAPPER void __wrap__ZN4game12LoaderScreen13setFatalErrorERKN3lyr6StringE(game::LoaderScreen* screen,
                                                                                        const lyr::String& text)
{
    calls().record("fatal: " + text);
    __real__ZN4game12LoaderScreen13setFatalErrorERKN3lyr6StringE(screen, text);
}

// Appends the transfer processes, as run does before its loop, so that frames the test drives upload textures.
ZELT_STARTUP_WRAPPER void __wrap__ZN4Game3runEv(Game* game)
{
    // The real body is not called, so there is no loop and control returns to the caller at once.
    calls().record("run");
    game->appendTransferProcesses();
}

ZELT_STARTUP_WRAPPER void __wrap__ZNK4Game4quitEv(const Game*)
{
    // Noted only, so the test process goes on after the game has asked to quit.
    calls().record("quit");
}

ZELT_STARTUP_WRAPPER void __wrap__ZN4Game20initRendererControlsEv(Game*)
{
    calls().record("initRendererControls");
}

ZELT_STARTUP_WRAPPER void __wrap__ZN4Game20initRendererPipelineEv(Game*)
{
    calls().record("initRendererPipeline");
}

void __real__ZN4Game9loadFontsEv(Game*);
ZELT_STARTUP_WRAPPER void __wrap__ZN4Game9loadFontsEv(Game* game)
{
    // The hook runs on the thread that loads the fonts, before any loading, so a test can hold
    // that thread back here. The note comes after the real body and marks that the fonts are done.
    if (calls().beforeFonts) {
        calls().beforeFonts();
    }
    __real__ZN4Game9loadFontsEv(game);
    calls().record("loadFonts ended");
}

void __real__ZN4Game21performInitializationEb(Game*, bool);
ZELT_STARTUP_WRAPPER void __wrap__ZN4Game21performInitializationEb(Game* game, bool withLoader)
{
    __real__ZN4Game21performInitializationEb(game, withLoader);
    // Written on return, so its place in the list shows what happened during the initialization
    // and what came later.
    calls().record("performInitialization ended");
}

bool __real__ZN3lyr6Thread3runEv(lyr::Thread*);
ZELT_STARTUP_WRAPPER bool __wrap__ZN3lyr6Thread3runEv(lyr::Thread* thread)
{
    // The hook is asked at each start of a thread. If it says yes, the caller gets the same false
    // as from a failed start, and no thread runs. With no hook set, threads start as usual.
    if (calls().refuseThreadStart && calls().refuseThreadStart()) {
        return false;
    }
    return __real__ZN3lyr6Thread3runEv(thread);
}

// A component's script registration, recorded under its name: Self::tryInitContext(lyr::jsglue::Context&,
// std::string&), prefix the mangled name of its class.
#define ZELT_TRY_INIT_CONTEXT                                                                                         \
    14tryInitContextERN3lyr6jsglue7ContextERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE
#define ZELT_PASTE(a, b, c) a##b##c
// The extra step makes the preprocessor expand ZELT_TRY_INIT_CONTEXT before ## joins the parts.
// Pasting directly would put the macro's own name into the symbol.
#define ZELT_SYMBOL(a, b, c) ZELT_PASTE(a, b, c)
// Declares the real method and defines its wrapper. A name in failingComponents makes the wrapper
// refuse with the error "<name> refused" without running the registration, though the attempt is
// still recorded. The name must be a string literal, as it is joined to others at compile time.
#define ZELT_STARTUP_COMPONENT(prefix, Self, name)                                                                    \
    bool ZELT_SYMBOL(__real__ZN, prefix, ZELT_TRY_INIT_CONTEXT)(Self*, lyr::jsglue::Context&, std::string&);         \
    ZELT_STARTUP_WRAPPER bool ZELT_SYMBOL(__wrap__ZN, prefix, ZELT_TRY_INIT_CONTEXT)(                                \
        Self * self, lyr::jsglue::Context & context, std::string & error)                                            \
    {                                                                                                                 \
        calls().record("tryInitContext: " name);                                                                      \
        if (calls().failingComponents.count(name) > 0) {                                                              \
            error = name " refused";                                                                                  \
            return false;                                                                                             \
        }                                                                                                             \
        return ZELT_SYMBOL(__real__ZN, prefix, ZELT_TRY_INIT_CONTEXT)(self, context, error);                          \
    }

// In each prefix a number gives the length of the name after it: 4game11OptionsMenu is
// game::OptionsMenu. The last argument is the text to use in failingComponents and to look for
// after "tryInitContext: ".
ZELT_STARTUP_COMPONENT(15GameplayProcess, GameplayProcess, "GameplayProcess")
ZELT_STARTUP_COMPONENT(4game9artifacts8Registry, game::artifacts::Registry, "game::artifacts::Registry")
ZELT_STARTUP_COMPONENT(4game11OptionsMenu, game::OptionsMenu, "game::OptionsMenu")
ZELT_STARTUP_COMPONENT(4game12DefeatScreen, game::DefeatScreen, "game::DefeatScreen")
ZELT_STARTUP_COMPONENT(4game13VictoryScreen, game::VictoryScreen, "game::VictoryScreen")
ZELT_STARTUP_COMPONENT(7widgets15VirtualKeyboard, widgets::VirtualKeyboard, "widgets::VirtualKeyboard")
ZELT_STARTUP_COMPONENT(4game8MainMenu, game::MainMenu, "game::MainMenu")

#undef ZELT_STARTUP_COMPONENT
#undef ZELT_SYMBOL
#undef ZELT_PASTE
#undef ZELT_TRY_INIT_CONTEXT

} // extern "C"
