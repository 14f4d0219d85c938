// The portals of a level on a Game without a window, on a manual clock: eight portals of one kind (resize 200 ms to
// size 10), two balls 30 across teleporting between them without end (each started again, untimed, when it ends).
// - portalsFrame: one frame of `Portals::process` with two running teleports, 16 ms apart; allocs_per_frame over
//   the frames inside a phase and allocs_per_phase_change over the frames that change one (goal: 0 for both).
// - portalsPause: `pause` and then `resume` with two running teleports (goal: no allocation).
// - teleportStart: one teleport's start (goal: only its record is allocated; the record's pausable timer makes one
//   allocation of its own, so allocs_per_start is 2).

#include "tests/support/countingallocator.h"

#include "game/ball.h"
#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/gameplayprocess.h"
#include "game/portals/portal.h"
#include "game/portals/portals.h"

#include "animations/animationstexture.h"
#include "custom/customobject.h"
#include "custom/customschema.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "gl/fpsinterpolation.h"
#include "os/clock.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/world.h"
#include "pipeline/pipeline.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

using game::portals::Portals;
using lyr::Point2D;

// A frame rate source that answers 60 on each call, so nothing the renderer takes from it depends
// on how fast the machine runs the bench.
class FixedFPS : public lyr::FPSInterpolation
{
public:
    double fps() override { return 60.0; }
};

/// One ball 30 across, its sprites and body held.
struct BenchBall
{
    // The ball receives raw pointers, while the references held here keep the sprites and the body
    // alive. The circle's radius of 15 matches the 30 by 30 sprites, and the velocity (30, -40)
    // has a length of 50, so the ball enters a portal moving rather than at rest.
    explicit BenchBall(game::Ball* ball) : ball(ball)
    {
        sprite = lyr::makeRef<lyr::Sprite2D>();
        overlay = lyr::makeRef<lyr::Sprite2D>();
        sprite->setArea(lyr::Rect2D(0, 0, 30, 30));
        overlay->setArea(lyr::Rect2D(0, 0, 30, 30));
        body = lyr::makeRef<lyr::p2d::Body>();
        body->setShape(new lyr::p2d::Circle(Point2D(0, 0), 15));
        body->setCurrentTangentialVelocity(Point2D(30, -40));
        ball->set(sprite.get(), overlay.get(), body.get());
    }
    // Runs before the members are released, so the ball lets go of its sprites and body while they
    // still exist.
    ~BenchBall() { ball->set(nullptr, nullptr, nullptr); }
    // Not owned. It must outlive this object, because the destructor writes to it.
    game::Ball* ball;
    lyr::Ref<lyr::Sprite2D> sprite;
    lyr::Ref<lyr::Sprite2D> overlay;
    lyr::Ref<lyr::p2d::Body> body;
};

/// A game whose kind "gate" is configured through game.Portals, and eight placed portals, each odd one linked to
/// portal_0, the even ones to themselves. No sounds: the game's sound player is not measured.
struct Level
{
    Level()
    {
        // Set before the renderer is initialised and the game is made, so that time read during
        // their setup already comes from the manual clock.
        lyr::os::Clock::setCurrent(&clock);
        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        renderer->setFPSInterpolation(new FixedFPS());
        // There is no window to draw to, so the steps that begin a frame, draw the cursor and
        // finish the frame are switched off. The rest of the pipeline still runs in finishAll.
        for (const char* mark : {"lyr::Renderer::startRendering", "lyr::MouseCursor::renderCursorIfNeedTo",
                                 "lyr::Renderer::finishRendering"}) {
            renderer->pipeline()->disableByMark(mark);
        }
        game = std::make_unique<Game>(renderer);
        ScreenResolution::setDefaultResolution(800, 600);
        ScreenResolution::setActualResolution(800, 600);
        portals = game->gameplayProcess()->portals();
        lyr::resource::Tree* tree = renderer->tree("");
        // The renderer outlives a Level, so the tree may already be there from an earlier run; it
        // is made only when missing.
        if (tree == nullptr) {
            tree = new lyr::resource::Tree(renderer);
            renderer->addTree("", tree);
        }
        auto* texture = new lyr::Texture();
        // The size is written straight into the fields, as no image is loaded. The 48 by 48
        // rectangles below lie within 256 by 256.
        texture->m_width = 256;
        texture->m_height = 256;
        tree->root()->addResource("textures/portals", texture, true);
        // The six names share one rectangle, so the animations configured below step between
        // options that look alike; what counts here is the work of stepping, not the picture.
        for (const char* name : {"ring", "cloud", "ring_small", "cloud_small", "ring_big", "cloud_big"}) {
            auto* options = new lyr::Sprite2D::Options();
            options->Texture = "textures/portals";
            options->TextureRectangle = lyr::Rect2D(0, 0, 48, 48);
            options->Rectangle = lyr::Rect2D(0, 0, 48, 48);
            tree->root()->addResource(name, options, true);
        }
        // Declares the three properties that the placed objects set further down. The types named
        // here match the template arguments of those setProperty calls.
        std::string parseError;
        const picojson::value json = picojson::parse_string(
            R"({"resource":"ring","schema":{"linked_portals":{"type":"lyr::String","value":""},)"
            R"("can_target_self":{"type":"bool","value":false},)"
            R"("speed_change_strategy":{"type":"lyr::String","value":""}}})",
            &parseError);
        auto* schema = new lyr::db::custom::Schema();
        schema->load(json);
        schema->enableStoringLinks();
        tree->root()->addResource("gate", schema, true);
        // The game object has to exist before tryInitContext and the game.Portals calls after it.
        // The check keeps one that the context already has.
        script("if (typeof game === 'undefined') { game = {}; }");
        std::string error;
        valid = portals->tryInitContext(*game->context(), error);
        script("game.Portals.setSpriteOptions('gate', 'ring', 'cloud');"
               "game.Portals.setDefaultPortalAnimation('gate', ['ring', 'ring_big'], 600);"
               "game.Portals.setDefaultCloudAnimation('gate', ['cloud', 'cloud_big'], 800);"
               "game.Portals.setShrinkPortalAnimation('gate', ['ring', 'ring_small'], 100);"
               "game.Portals.setShrinkCloudAnimation('gate', ['cloud', 'cloud_small'], 100);"
               "game.Portals.setExpandingPortalAnimation('gate', ['ring_small', 'ring'], 100);"
               "game.Portals.setExpandingCloudAnimation('gate', ['cloud_small', 'cloud'], 100);"
               "game.Portals.setBodyProperties('gate', {x: 0, y: 0}, 16);"
               "game.Portals.setResizeProperties('gate', 200, 10);"
               "game.Portals.setTeleportProperties(700, 100, 2.5, 0, 0.5);");

        database = std::make_unique<lyr::db::Database>();
        auto* scenes = new lyr::db::Table();
        auto* nodes = new lyr::db::Table();
        database->addTable("scenes", scenes);
        database->addTable("scenenodes", nodes);
        // Added to its table before the loop, which stores this scene's majorId in each object.
        auto* main = new lyr::Scene();
        main->setObjectName("main");
        scenes->add(main);
        for (int i = 0; i < 8; ++i) {
            auto* object = new lyr::db::custom::Object();
            object->setObjectName(lyr::String("portal_" + std::to_string(i)));
            object->setSchemaName("gate");
            object->setCachedSceneId(main->majorId());
            object->setCachedLayer(static_cast<unsigned int>(i));
            // Centres run from 50 for portal 0 to 680 for portal 7, inside the width of 800.
            // Portal 3 sits at 320 and covers 296 to 344, which leaves a gap of 42 to each
            // neighbour.
            const double x = 50 + 90 * i;
            object->setArea(lyr::Rect2D(x - 24, 76, x + 24, 124));
            object->setProperty<lyr::String>("linked_portals", i % 2 ? "portal_0" : "");
            object->setProperty<bool>("can_target_self", false);
            object->setProperty<lyr::String>("speed_change_strategy", "invert");
            nodes->add(object);
        }
        scene = lyr::makeRef<lyr::Scene>();
        scene->setRenderer(renderer);
        world = std::make_unique<lyr::p2d::World>();
        world->addGroup("portal");
        portals->init(database.get(), scene.get(), world.get(), nullptr);
        // Comes after init has placed the portals, since a link names another portal.
        portals->fetchLinkedPortals();
        // Both parts must hold: the script context was set up and all eight portals were placed.
        // The benches index activePortals directly, up to 3, and so check this flag first.
        valid = valid && portals->activePortals().size() == 8;
        first = std::make_unique<BenchBall>(game->gameplayProcess()->ball());
        second = std::make_unique<BenchBall>(&spare);
    }
    // The order matters. The portals first drop the database, scene and world, which are freed
    // below. The balls go before the game, because the first one's destructor writes to a ball the
    // game holds. The renderer is reset last, after the game that was built on it.
    ~Level()
    {
        portals->init(nullptr, nullptr, nullptr, nullptr);
        first.reset();
        second.reset();
        renderer->tree("")->root()->removeResource("gate", true);
        world.reset();
        scene = nullptr;
        database.reset();
        game.reset();
        renderer->reset();
    }
    void script(const char* code)
    {
        lyr::String error;
        game->context()->eval(code, true, &error);
    }
    /// Starts a teleport of each ball that has none, from portals 1 and 3.
    void startMissing()
    {
        // A running teleport is recognised by its ball's pointer, so a ball already under way is
        // not started again. If only the second ball is teleporting, one teleport starts, from
        // portal 1. Both entries are odd, so both lead to portal_0.
        for (auto [ball, entry] : {std::pair{first.get(), 1}, std::pair{second.get(), 3}}) {
            bool running = false;
            for (const auto* state : portals->runningTeleports()) {
                running = running || state->ball == ball->ball;
            }
            if (!running) {
                portals->tryStartTeleporting(portals->activePortals()[static_cast<size_t>(entry)], ball->ball);
            }
        }
    }
    /// Frames until no teleport runs.
    void finishAll()
    {
        // The limit of 100 frames of 16 ms, 1600 ms of clock time, keeps the loop from running
        // forever. The clock moves first, so the pipeline and the portals work with the same new
        // time.
        for (int i = 0; i < 100 && !portals->runningTeleports().empty(); ++i) {
            clock.advance(16);
            renderer->pipeline()->run();
            portals->process();
        }
    }

    // One for the program: the renderer, which outlives a run, keeps timers on it.
    static inline lyr::os::ManualClock clock;
    lyr::Renderer* renderer = nullptr;
    std::unique_ptr<Game> game;
    // Borrowed from the game's process, so not to be used once the game is reset.
    Portals* portals = nullptr;
    std::unique_ptr<lyr::db::Database> database;
    lyr::Ref<lyr::Scene> scene;
    std::unique_ptr<lyr::p2d::World> world;
    // The second ball, as the game's process supplies only the first. Declared before the
    // BenchBall pointers, so it is destroyed after them.
    game::Ball spare;
    std::unique_ptr<BenchBall> first;
    std::unique_ptr<BenchBall> second;
    bool valid = false;
};

// Sorts the frames by watching the teleports from outside: a frame counts as a phase change when
// the number running differs after process or an expanding flag has flipped. The library may call
// this function several times while it looks for an iteration count, and each call builds a new
// Level.
void portalsFrame(benchmark::State& state)
{
    Level level;
    if (!level.valid) {
        state.SkipWithError("the portals were not placed");
        return;
    }
    // A first round: the portals' animation instances built and run once.
    level.startMissing();
    level.finishAll();
    level.startMissing();
    long phaseAllocations = 0, otherAllocations = 0, phaseFrames = 0, otherFrames = 0;
    for (auto _ : state) {
        // Teleports that ended are replaced before the allocation count is read, so their starts
        // enter neither the time nor the allocation counters.
        if (level.portals->runningTeleports().size() < 2) {
            state.PauseTiming();
            level.startMissing();
            state.ResumeTiming();
        }
        level.clock.advance(16);
        // The flags are copied before process changes them. Slots without a teleport stay false.
        bool expanding[2] = {};
        for (size_t i = 0; i < level.portals->runningTeleports().size() && i < 2; ++i) {
            expanding[i] = level.portals->runningTeleports()[i]->expanding;
        }
        const size_t running = level.portals->runningTeleports().size();
        const long before = lyrtest::allocationCount();
        level.portals->process();
        const long made = lyrtest::allocationCount() - before;
        // The count is compared first because the flags are matched by position: once a teleport
        // has ended, the one at index 0 may be another, so the loop below is then skipped.
        bool changed = level.portals->runningTeleports().size() != running;
        for (size_t i = 0; i < level.portals->runningTeleports().size() && i < 2 && !changed; ++i) {
            changed = level.portals->runningTeleports()[i]->expanding != expanding[i];
        }
        (changed ? phaseAllocations : otherAllocations) += made;
        ++(changed ? phaseFrames : otherFrames);
    }
    // Gives 0 when no frame of that sort occurred, as in a short run without a phase change,
    // instead of dividing by zero. For example, 6 allocations over 4 frames give 1.5.
    const auto per = [](long total, long count) {
        return count > 0 ? static_cast<double>(total) / static_cast<double>(count) : 0.0;
    };
    state.counters["allocs_per_frame"] = per(otherAllocations, otherFrames);
    state.counters["allocs_per_phase_change"] = per(phaseAllocations, phaseFrames);
    // Counts frames, not teleports: two teleports that change phase in the same frame add one.
    state.counters["phase_changes"] = static_cast<double>(phaseFrames);
}
BENCHMARK(portalsFrame)->Unit(benchmark::kNanosecond);

void portalsPause(benchmark::State& state)
{
    Level level;
    if (!level.valid) {
        state.SkipWithError("the portals were not placed");
        return;
    }
    level.startMissing();
    // One step puts both teleports under way. The clock then stands still through the loop, so
    // they cannot run out and need no restart.
    level.clock.advance(16);
    level.portals->process();
    long allocations = 0;
    for (auto _ : state) {
        const long before = lyrtest::allocationCount();
        level.portals->pause();
        level.portals->resume();
        allocations += lyrtest::allocationCount() - before;
    }
    // The figure is for a pause and its resume together, not for each call.
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(portalsPause)->Unit(benchmark::kNanosecond);

void teleportStart(benchmark::State& state)
{
    Level level;
    if (!level.valid) {
        state.SkipWithError("the portals were not placed");
        return;
    }
    // A first round, so that what the portals build on first use is not counted as part of a
    // start. It has to finish, as the loop needs the first ball free.
    level.startMissing();
    level.finishAll();
    Portals* portals = level.portals;
    game::portals::Portal* entry = portals->activePortals()[1];
    long allocations = 0;
    for (auto _ : state) {
        const long before = lyrtest::allocationCount();
        portals->tryStartTeleporting(entry, level.first->ball);
        allocations += lyrtest::allocationCount() - before;
        state.PauseTiming();
        // Brings the ball out of its teleport before the next start. The frames this takes are
        // neither timed nor counted.
        level.finishAll();
        state.ResumeTiming();
    }
    state.counters["allocs_per_start"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
// The count is fixed because the library would otherwise choose it from the timed part alone, and
// each short start is followed by a much longer untimed run to the teleport's end.
BENCHMARK(teleportStart)->Unit(benchmark::kNanosecond)->Iterations(2000);

} // namespace
