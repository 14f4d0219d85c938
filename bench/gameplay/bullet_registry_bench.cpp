// The bullet registry under a boss barrage of 2,000 live bullets: 1,500 simple (half of them wobbling), 300
// three-part and 200 with behaviours (a third of each kind), spawned through the registry into a level's world with
// its walls, the ball, the player's two bodies and the bullets' handlers. The ball and the player wait outside the
// field, and a bullet whose centre leaves the field is put back at the opposite side between frames (untimed), so
// every frame has its 2,000 bullets and none is killed or hurts anyone. Goals: process at most 0.8 ms a frame;
// process and one world step at most 2.5 ms (the bare step is measured beside it); 0 allocations in flight; a frame
// that takes 50 bullets and kills 50 allocates nothing in the registry and the bullets; 100 kills by body at most
// 0.3 ms; killing all 2,000 at most 4 ms; a look-up by body at most 50 ns.

#include "tests/support/countingallocator.h"

#include "game/bullets/bullet.h"
#include "game/bullets/bulletbehaviour.h"
#include "game/bullets/bulletregistry.h"
#include "game/bullets/bulletspeed.h"
#include "game/bullets/bullettypesettings.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/player/player.h"

#include "os/clock.h"
#include "p2d/body.h"
#include "p2d/collisionevent.h"
#include "p2d/collisionshapes.h"
#include "p2d/world.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{

using game::bullets::Bullet;
using game::bullets::BulletRegistry;
using game::bullets::BulletSpeed;
using game::bullets::BulletTypeSettings;
using lyr::Point2D;

constexpr double Width = 800;
constexpr double Height = 600;
constexpr double FrameMs = 1000.0 / 60.0;
constexpr size_t Live = 2000;

void look(lyr::resource::Folder* root, const char* name, double width, double height)
{
    auto* options = new lyr::Sprite2D::Options();
    options->Texture = "textures/bullets";
    options->TextureRectangle = lyr::Rect2D(0, 0, width, height);
    options->Rectangle = lyr::Rect2D(0, 0, width, height);
    root->addResource(name, options, true);
}

/// A level's world and scene on a Game without a window, the four bullet types and 2,000 live bullets.
class Field
{
public:
    Field() : renderer(lyr::Renderer::ref())
    {
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        game = std::make_unique<Game>(renderer);
        process = game->gameplayProcess();
        registry = process->bulletRegistry();

        lyr::resource::Tree* tree = renderer->tree("");
        if (tree == nullptr) {
            tree = new lyr::resource::Tree(renderer);
            renderer->addTree("", tree);
        }
        auto* texture = new lyr::Texture();
        texture->m_width = 64;
        texture->m_height = 64;
        tree->root()->addResource("textures/bullets", texture, true);
        look(tree->root(), "star", 16, 16);
        look(tree->root(), "orb", 12, 12);
        look(tree->root(), "flake", 14, 14);
        look(tree->root(), "beam_top", 8, 6);
        look(tree->root(), "beam_middle", 8, 4);
        look(tree->root(), "beam_bottom", 8, 6);
        star = static_cast<int>(registry->addBulletType("star", new BulletTypeSettings(renderer, "star", {}, true)));
        orb = static_cast<int>(registry->addBulletType("orb", new BulletTypeSettings(renderer, "orb", {}, false)));
        beam = static_cast<int>(registry->addBulletType(
            "beam", new BulletTypeSettings(renderer, "beam_top", "beam_middle", "beam_bottom", {}, 8, 40, false)));
        flake = static_cast<int>(registry->addBulletType("flake", new BulletTypeSettings(renderer, "flake", {}, true)));

        scene = lyr::makeRef<lyr::Scene>();
        playerSprite = lyr::makeRef<lyr::Sprite2D>();
        playerSprite->setArea(lyr::Rect2D(-564, -500, -500, -404));
        scene->addNode(playerSprite.get());
        game->player()->init(playerSprite.get(), false);

        process->createWorld();
        world = process->world();
        process->createWalls();
        for (const char* group : {"ball", "player_gohei", "player_damage", "bullet"}) {
            world->addGroup(group);
        }
        ball = circle("ball", Point2D(-500, -300), 10);
        process->ball()->set(nullptr, nullptr, ball.get());
        gohei = circle("player_gohei", Point2D(-500, -450), 20);
        hurt = circle("player_damage", Point2D(-500, -480), 8);
        game->player()->setBodies(gohei.get(), hurt.get());
        using Handler = void (GameplayProcess::*)(const lyr::p2d::BasicCollisionEvent&);
        const struct
        {
            const char* first;
            const char* second;
            Handler handler;
        } handlers[] = {
            {"walls", "ball", &GameplayProcess::onCollisionWallsBall},
            {"bullet", "walls", &GameplayProcess::onCollisionBulletWalls},
            {"bullet", "ball", &GameplayProcess::onCollisionBulletBall},
            {"player_gohei", "bullet", &GameplayProcess::onCollisionGoheiBullet},
            {"player_damage", "bullet", &GameplayProcess::onCollisionPlayerDamageBullet},
        };
        for (const auto& h : handlers) {
            GameplayProcess* p = process;
            const Handler handler = h.handler;
            world->addHandler(h.first, h.second,
                              [p, handler](const lyr::p2d::BasicCollisionEvent& event) { (p->*handler)(event); });
        }
        process->getPlayerStatus()->lives = 5;
        lives = process->getPlayerStatus()->lives;
    }
    ~Field()
    {
        registry->reset();
        game.reset();
        ball.reset();
        gohei.reset();
        hurt.reset();
        playerSprite.reset();
        scene.reset();
        renderer->reset();
    }
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    lyr::Ref<lyr::p2d::Body> circle(const char* group, const Point2D& at, double radius)
    {
        lyr::Ref<lyr::p2d::Body> body(new lyr::p2d::Body());
        body->setShape(new lyr::p2d::Circle(Point2D(0, 0), radius));
        body->setCurrentPosition(at);
        world->addBodyToGroup(group, body.get());
        return body;
    }

    Point2D somewhere() { return Point2D(x(random), y(random)); }
    Point2D velocity()
    {
        const double angle = turn(random);
        const double speed = speeds(random);
        return Point2D(speed * std::cos(angle), speed * std::sin(angle));
    }

    /// The barrage: 1,500 simple (every other one wobbling), 300 three-part, 200 with behaviours.
    void spawnBarrage()
    {
        const int simple[] = {star, orb, flake};
        for (int i = 0; i < 1500; ++i) {
            const int type = simple[i % 3];
            if (i % 2 == 0) {
                registry->spawnBullet(type, somewhere(), velocity());
                continue;
            }
            Bullet* bullet = registry->takeBullet(type);
            BulletSpeed speed;
            speed.constant_part = velocity();
            speed.amplitude = Point2D(40, 20);
            speed.period_part = Point2D(900, 1300);
            bullet->init(process, somewhere(), speed, 0);
            bullet->start(process);
        }
        for (int i = 0; i < 300; ++i) {
            registry->spawnBullet(beam, somewhere(), velocity());
        }
        for (int i = 0; i < 200; ++i) {
            const Point2D at(100 + x(random) * 0.75, 100 + y(random) * 0.6);
            const int type = i % 2 == 0 ? star : beam;
            if (i % 3 == 1) {
                // Crossing from near the top edge straight down: its line stays inside the field when it wraps.
                const Point2D top(at.x(), Height - 20);
                registry->spawnBullet(type, top, Point2D(0, -speeds(random)))
                    ->setBehaviour(new game::bullets::CrossedBehaviour(process, top, 40));
                continue;
            }
            Bullet* bullet = registry->spawnBullet(type, at, velocity());
            switch (i % 3) {
            case 0:
                bullet->setBehaviour(new game::bullets::HomingBehaviour(process, 15));
                break;
            default:
                // Circling for the whole run: it never latches.
                bullet->setBehaviour(new game::bullets::CircleAndLatchBehaviour(process, at, 30, 1e12, 150));
                break;
            }
        }
    }

    /// Puts a bullet whose centre left the field back at the opposite side, and the ball, which the walls bounce,
    /// back where it waits.
    void wrap()
    {
        ball->setCurrentPosition(Point2D(-500, -300));
        ball->setCurrentTangentialVelocity(Point2D());
        for (const BulletRegistry::ActiveBullet& active : registry->activeBullets()) {
            const Point2D p = active.second->position();
            double px = p.x();
            double py = p.y();
            px = px < 0 ? px + Width : px > Width ? px - Width : px;
            py = py < 0 ? py + Height : py > Height ? py - Height : py;
            if (px != p.x() || py != p.y()) {
                active.second->setCurrentPosition(Point2D(px, py));
            }
        }
    }

    /// False (and the benchmark stopped) once a frame lost a bullet or hurt the player.
    bool intact(benchmark::State& state) const
    {
        if (registry->activeBullets().size() != Live) {
            state.SkipWithError("a bullet was killed");
            return false;
        }
        if (process->getPlayerStatus()->lives != lives) {
            state.SkipWithError("the player was hurt");
            return false;
        }
        return true;
    }

    void frame(bool process_, bool step)
    {
        clock.advance(FrameMs);
        if (process_) {
            registry->process();
        }
        if (step) {
            world->step(FrameMs / 1000.0);
        }
    }

    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scopedClock{&clock};
    lyr::Renderer* renderer;
    std::unique_ptr<Game> game;
    GameplayProcess* process = nullptr;
    BulletRegistry* registry = nullptr;
    lyr::p2d::World* world = nullptr;
    lyr::Ref<lyr::Scene> scene;
    lyr::Ref<lyr::Sprite2D> playerSprite;
    lyr::Ref<lyr::p2d::Body> ball;
    lyr::Ref<lyr::p2d::Body> gohei;
    lyr::Ref<lyr::p2d::Body> hurt;
    int star = -1;
    int orb = -1;
    int beam = -1;
    int flake = -1;
    uint32_t lives = 0;
    std::mt19937 random{20240611u};
    std::uniform_real_distribution<double> x{20, Width - 20};
    std::uniform_real_distribution<double> y{20, Height - 20};
    std::uniform_real_distribution<double> turn{0, 6.283185307179586};
    std::uniform_real_distribution<double> speeds{60, 200};
};

enum class Timed
{
    Process,
    ProcessAndStep,
    BareStep
};

/// 600 warm-up frames, then the timed frames; the wrap-around and the untimed half of the frame outside the timing.
void flight(benchmark::State& state, Timed timed)
{
    Field field;
    field.spawnBarrage();
    for (int i = 0; i < 600; ++i) {
        field.frame(true, true);
        field.wrap();
    }
    if (!field.intact(state)) {
        return;
    }
    long allocations = 0;
    for (auto _ : state) {
        const long before = lyrtest::allocationCount();
        switch (timed) {
        case Timed::Process:
            field.frame(true, false);
            state.PauseTiming();
            allocations += lyrtest::allocationCount() - before;
            field.world->step(FrameMs / 1000.0);
            break;
        case Timed::ProcessAndStep:
            field.frame(true, true);
            state.PauseTiming();
            allocations += lyrtest::allocationCount() - before;
            break;
        case Timed::BareStep:
            field.frame(false, true);
            state.PauseTiming();
            allocations += lyrtest::allocationCount() - before;
            break;
        }
        field.wrap();
        if (!field.intact(state)) {
            return;
        }
        state.ResumeTiming();
    }
    // Of the timed part only.
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["bullets"] = static_cast<double>(field.registry->activeBullets().size());
}

void registryProcess(benchmark::State& state)
{
    flight(state, Timed::Process);
}
void registryProcessAndWorldStep(benchmark::State& state)
{
    flight(state, Timed::ProcessAndStep);
}
void bareWorldStep(benchmark::State& state)
{
    flight(state, Timed::BareStep);
}
BENCHMARK(registryProcess)->Iterations(6000)->Unit(benchmark::kMillisecond);
BENCHMARK(registryProcessAndWorldStep)->Iterations(6000)->Unit(benchmark::kMillisecond);
BENCHMARK(bareWorldStep)->Iterations(6000)->Unit(benchmark::kMillisecond);

/// A frame that takes 50 bullets and kills the 50 again, after every pool has grown to hold them; beside it the
/// engine's baseline: one body added to a world group and one sprite to a scene, and both taken out again.
void take50Kill50(benchmark::State& state)
{
    Field field;
    field.spawnBarrage();
    std::vector<lyr::p2d::Body*> bodies(50);
    const auto round = [&] {
        for (size_t i = 0; i < bodies.size(); ++i) {
            bodies[i] = field.registry->spawnBullet(field.star, field.somewhere(), field.velocity())->body();
        }
        for (lyr::p2d::Body* body : bodies) {
            field.registry->killByBody(body);
        }
    };
    round();
    const long before = lyrtest::allocationCount();
    for (auto _ : state) {
        round();
    }
    const double spawns = static_cast<double>(state.iterations()) * 50.0;
    state.counters["allocations_per_spawn_and_kill"] =
        static_cast<double>(lyrtest::allocationCount() - before) / spawns;

    lyr::Ref<lyr::p2d::Body> body(new lyr::p2d::Body());
    body->setShape(new lyr::p2d::Circle(Point2D(0, 0), 4));
    lyr::Ref<lyr::Sprite2D> sprite = lyr::makeRef<lyr::Sprite2D>();
    const long baseline = lyrtest::allocationCount();
    for (int i = 0; i < 1000; ++i) {
        field.world->addBodyToGroup("bullet", body.get());
        field.scene->addNode(sprite.get());
        field.scene->removeNode(sprite.get());
        field.world->removeBody(body.get());
    }
    state.counters["baseline_allocations_per_add"] = static_cast<double>(lyrtest::allocationCount() - baseline) / 1000;
}
BENCHMARK(take50Kill50)->Unit(benchmark::kMicrosecond);

/// 100 kills by body among the 2,000 live bullets; the killed ones are spawned again, untimed.
void killByBody100(benchmark::State& state)
{
    Field field;
    field.spawnBarrage();
    std::vector<lyr::p2d::Body*> victims;
    for (auto _ : state) {
        state.PauseTiming();
        victims.clear();
        const auto& active = field.registry->activeBullets();
        for (size_t i = 0; i < 100; ++i) {
            victims.push_back(active[(i * 379 + 17) % active.size()].second->body());
        }
        state.ResumeTiming();
        for (lyr::p2d::Body* body : victims) {
            field.registry->killByBody(body);
        }
        state.PauseTiming();
        while (field.registry->activeBullets().size() < Live) {
            field.registry->spawnBullet(field.orb, field.somewhere(), field.velocity());
        }
        state.ResumeTiming();
    }
}
BENCHMARK(killByBody100)->Unit(benchmark::kMillisecond);

/// A bomb: every one of the 2,000 killed at once; the barrage is spawned again, untimed.
void killAll2000(benchmark::State& state)
{
    Field field;
    for (auto _ : state) {
        state.PauseTiming();
        field.spawnBarrage();
        state.ResumeTiming();
        field.registry->killAllBullets();
    }
}
BENCHMARK(killAll2000)->Iterations(50)->Unit(benchmark::kMillisecond);

void bulletByBody(benchmark::State& state)
{
    Field field;
    field.spawnBarrage();
    std::vector<lyr::p2d::Body*> bodies;
    for (const BulletRegistry::ActiveBullet& active : field.registry->activeBullets()) {
        bodies.push_back(active.second->body());
    }
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(field.registry->bulletByBody(bodies[next]));
        next = next + 1 == bodies.size() ? 0 : next + 1;
    }
}
BENCHMARK(bulletByBody)->Unit(benchmark::kNanosecond);

} // namespace
