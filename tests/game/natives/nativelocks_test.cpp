// The game's natives whose engine call takes the animations list's lock, which a frame holds while it runs script
// animation callbacks: called from a script thread, from one while such a callback waits for the heap, and from the
// callback itself. The list's add and remove are watched through the linker's --wrap (tests/game/CMakeLists.txt) for
// whether their caller holds the game's heap.
#include "game/game.h"
#include "game/leveltransition.h"
#include "game/gameplaynatives/gameplaynatives.h"
#include "game/gameplayprocess.h"
#include "game/natives/gamenatives.h"

#include "../gametesting.h"

#include "animations/animationsanimations.h"
#include "os/clock.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace
{

/// What reached the animations list while a game's context was watched: the operation and whether its caller
/// held the heap.
struct ListCalls
{
    std::atomic<lyr::jsglue::Context*> watched{nullptr};
    std::mutex mutex;
    std::vector<std::string> calls;

    void note(const char* operation)
    {
        lyr::jsglue::Context* context = watched.load();
        if (!context) {
            return;
        }
        const bool held = context->holdsLock();
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(std::string(operation) + (held ? " with the heap held" : ""));
    }
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
};

ListCalls& listCalls()
{
    static ListCalls calls;
    return calls;
}

} // namespace

namespace
{

struct ScreenBeforeAct
{
    using type = bool GameplayProcess::*;
};

} // namespace

template struct gametesting::Expose<ScreenBeforeAct, &GameplayProcess::m_screen_before_act>;

// The script bindings take the address of the wrapped members, which the linker then points at the wrappers: their
// lowest bit must be clear, as a member function's is (a set bit marks a virtual one).
#define ZELT_LIST_WRAPPER __attribute__((aligned(16)))

extern "C" {

void __real__ZN3lyr10animations10Animations3addEPNS0_7ProcessE(lyr::animations::Animations*,
                                                               lyr::animations::Process*);
ZELT_LIST_WRAPPER void __wrap__ZN3lyr10animations10Animations3addEPNS0_7ProcessE(lyr::animations::Animations* self,
                                                               lyr::animations::Process* process)
{
    listCalls().note("add");
    __real__ZN3lyr10animations10Animations3addEPNS0_7ProcessE(self, process);
}

void __real__ZN3lyr10animations10Animations6removeEPNS0_7ProcessE(lyr::animations::Animations*,
                                                                  lyr::animations::Process*);
ZELT_LIST_WRAPPER void __wrap__ZN3lyr10animations10Animations6removeEPNS0_7ProcessE(lyr::animations::Animations* self,
                                                                  lyr::animations::Process* process)
{
    listCalls().note("remove");
    __real__ZN3lyr10animations10Animations6removeEPNS0_7ProcessE(self, process);
}

} // extern "C"

namespace
{

struct Case;

class NativeLocks : public gametesting::TemporaryFolder
{
protected:
    void SetUp() override
    {
        gametesting::TemporaryFolder::SetUp();
        game = new Game(&renderer);
        lyr::jsglue::Context* context = game->context();
        // Script callbacks run at once only on the renderer's own thread.
        ASSERT_TRUE(context->renderer()->isOwnThread());
        game::natives::registerNatives(game, context, 1, 111);
        game::gameplaynatives::registerNatives(game->gameplayProcess(), context, 87, 87);
        // Every frame ends a's run inside the looped group: its end callback runs under the list's lock (and the
        // group's). Armed, it hands the heap to the waiting thread and waits for it; with a call left for it, it
        // makes that call itself.
        ASSERT_EQ(run("var anims = get_renderer().animations();"
                      "var inFrame = new lyr.Semaphore(), holding = new lyr.Semaphore(), called = new lyr.Semaphore(),"
                      "    armed = false, later = null, t = null;"
                      "function handshake() {"
                      "  if (armed) { armed = false; inFrame.release(1); holding.consume(1); }"
                      "  if (later) { var f = later; later = null; f(); }"
                      "}"
                      "var a = new lyr.animations.Instance(), b = new lyr.animations.Instance(),"
                      "    g = new lyr.animations.Group();"
                      "a.addCallbackOnEnd(context, handshake); g.setLooped(true); g.add(a); g.add(b); anims.add(g);"
                      // Instances the threads play or cancel, made and kept here, none walked by the frame: engine
                      // reference counts are not atomic, so one a script thread made and let go, or one the frame
                      // walks while a thread hands it to the list, would race on its count.
                      "var made = [], played = 0, idle = new lyr.animations.Instance();"
                      "for (var i = 0; i < 4; ++i) made.push(new lyr.animations.Instance());"
                      "function fresh() { return made[played++]; }"
                      "'ready'"),
                  "ready");
        listCalls().watched = context;
    }
    void TearDown() override
    {
        listCalls().watched = nullptr;
        listCalls().take();
        delete game;
        gametesting::TemporaryFolder::TearDown();
    }

    /// The value of the code as a text, or its error.
    std::string run(const std::string& code)
    {
        lyr::String error;
        lyr::String result;
        if (!game->context()->evalAndDumpToString(code, error, result)) {
            return "error: " + std::string(error);
        }
        return std::string(result);
    }

    /// Makes the call as the case says and checks what reached the list.
    void check(const Case& c);

    // Installed before the game: no fade of a transition ends while the test runs.
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scopedClock{&clock};
    lyr::Renderer renderer;
    Game* game = nullptr;
};

enum Where
{
    // From a script thread while no frame runs (a transition only so: its fade is shared with the frame's walk).
    FromAThread,
    // From a script thread, then again from it while a frame holds the list and its callback waits for the heap.
    AlsoDuringAFrame,
    // From the frame's own callback, on the main thread, under the list's lock.
    FromTheFramesCallback,
};

struct Case
{
    const char* call;
    Where where;
    std::vector<std::string> reached;
};

void NativeLocks::check(const Case& c)
{
    SCOPED_TRACE(std::string(c.call) + " in way " + std::to_string(c.where));
    const std::string call(c.call);
    if (c.where == FromTheFramesCallback) {
        ASSERT_EQ(run("later = function() { " + call + "; }; 'set'"), "set");
    } else {
        // The thread makes the call while the script that started it waits; armed, it waits for the frame's
        // callback to hand the heap over and calls once more while the frame holds the list.
        const bool armed = c.where == AlsoDuringAFrame;
        const std::string again = armed ? "inFrame.consume(1); holding.release(1); " + call + ";" : "";
        ASSERT_EQ(run(std::string("armed = ") + (armed ? "true" : "false") +
                      "; t = new lyr.Thread(context, function() { " + call + "; called.release(1); " + again +
                      " }); t.run() && called.consume(1); 'called'"),
                  "called");
    }
    game->transition()->tryJoinPrefetchThread();
    renderer.animations()->process();
    if (c.where != FromTheFramesCallback) {
        EXPECT_EQ(run("t.join(); t.exitCode()"), "0");
    }
    EXPECT_EQ(run("[armed, later].join()"), "false,") << "the frame's callback did not run";
    EXPECT_EQ(listCalls().take(), c.reached);
    game->transition()->tryJoinPrefetchThread();
}

TEST_F(NativeLocks, NativesThatReachTheAnimationsListGiveTheHeapUp)
{
    const Case cases[] = {
        {"_play_instance(fresh())", AlsoDuringAFrame, {"add", "add"}},
        {"_play_instance(fresh())", FromTheFramesCallback, {"add"}},
        {"_cancel_instance(idle)", AlsoDuringAFrame, {"remove", "remove"}},
        {"_cancel_instance(b)", FromTheFramesCallback, {"remove"}},
    };
    for (const Case& c : cases) {
        check(c);
    }
    run("anims.clear(); a.clearCallbacks(); t = null; later = null; made = null; idle = null; Duktape.gc();");
}

// A transition asked for while another is in progress waits for it, so each native that starts one is called on a
// game of its own.
class NativeLocksTransition : public NativeLocks, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(NativeLocksTransition, NativesThatStartATransitionGiveTheHeapUp)
{
    if (std::string(GetParam()) == "_game_act_transition_proceed_to_next_level()") {
        // The act's native leaves only a screen before an act that is shown.
        game->gameplayProcess()->*gametesting::Exposed<ScreenBeforeAct>::member = true;
    }
    check({GetParam(), FromAThread, {"add"}});
    run("anims.clear(); a.clearCallbacks(); t = null; later = null; made = null; idle = null; Duktape.gc();");
}

INSTANTIATE_TEST_SUITE_P(Natives, NativeLocksTransition,
                         ::testing::Values("_game_act_transition_proceed_to_next_level()",
                                           "_gameplay_process_proceed_to_next_level()",
                                           "_game_story_screen_proceed_to_next_level()", "defeat_with_score(7)",
                                           "victory_with_score(9)"));

} // namespace
