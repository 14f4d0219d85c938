/*
 * Builds a populated level once, then lets a benchmark drive it frame by frame with the timing
 * left to the caller. The constructor wires renderer, Game, bullet types, world and collision
 * handlers together; the spawn functions then fill the registry, drawing places and velocities
 * from one shared random generator. After that a caller alternates frame(), which advances the
 * manual clock and runs the chosen work, with wrap(), which brings strayed bullets back. intact()
 * tells whether the run still measures the full load, so it only holds once exactly Live bullets
 * have been spawned.
 */
#pragma once

// The benchmarks' bullet field: a level's 800 x 600 world and scene on a Game without a window, the four bullet
// types, the ball and the player's two bodies waiting outside the field, and bullets spawned from one fixed seed.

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
#include "imageformats/decoders.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <memory>
#include <random>
#include <vector>

#include <unistd.h>

namespace bulletbench
{

using game::bullets::Bullet;
using game::bullets::BulletRegistry;
using game::bullets::BulletSpeed;
using game::bullets::BulletTypeSettings;
using lyr::Point2D;

constexpr double Width = 800;
constexpr double Height = 600;
// In milliseconds, as the manual clock takes it; the world's step gets the same value divided by
// 1000, so both move by one sixtieth of a second.
constexpr double FrameMs = 1000.0 / 60.0;
// intact() compares the registry with this number, so it has to equal the sum of the counts in
// spawnBarrage().
constexpr size_t Live = 2000;

// Each look takes its rectangle from the corner (0, 0) of the one shared texture, so the looks
// differ in size only and overlap in the image.
inline void look(lyr::resource::Folder* root, const char* name, double width, double height)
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
    /// Windowed, the renderer opens its window and the bullets' texture is a real one (four coloured cells).
    explicit Field(bool windowed = false) : renderer(lyr::Renderer::ref())
    {
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        // The renderer is asked for a window only if windowed is set. False therefore means either
        // that none was wanted or that opening failed, and a windowed caller has to check it
        // before drawing.
        windowOpen = windowed && renderer->initRendererBeforeLoop();
        game = std::make_unique<Game>(renderer);
        process = game->gameplayProcess();
        registry = process->bulletRegistry();

        lyr::resource::Tree* tree = renderer->tree("");
        if (tree == nullptr) {
            tree = new lyr::resource::Tree(renderer);
            renderer->addTree("", tree);
        }
        // A texture that was never loaded has no image to take a size from, so 64 x 64 is set by
        // hand. For the loaded one the same values match the BMP written by cells().
        lyr::Texture* texture = windowOpen ? cells() : new lyr::Texture();
        texture->m_width = 64;
        texture->m_height = 64;
        tree->root()->addResource("textures/bullets", texture, true);
        look(tree->root(), "star", 16, 16);
        look(tree->root(), "orb", 12, 12);
        look(tree->root(), "flake", 14, 14);
        look(tree->root(), "beam_top", 8, 6);
        look(tree->root(), "beam_middle", 8, 4);
        look(tree->root(), "beam_bottom", 8, 6);
        // The returned indices are kept as int because spawnBullet() and takeBullet() are called
        // with them.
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

        // The world is fetched after createWorld(), and the groups are added before circle() puts
        // bodies into them.
        process->createWorld();
        world = process->world();
        process->createWalls();
        for (const char* group : {"ball", "player_gohei", "player_damage", "bullet"}) {
            world->addGroup(group);
        }
        // All three wait at x = -500, left of the field. The player's two circles do not touch
        // each other either: their centres are 30 apart and their radii add up to 28.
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
        // The lambda copies the process pointer and the member pointer, since the table is a local
        // of the constructor and is gone by the time a collision calls the handler.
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
        // The registry is emptied while the game it came from still exists. The references are
        // dropped by hand because members would otherwise be released after this body, when the
        // renderer has already been reset.
        registry->reset();
        game.reset();
        ball.reset();
        gohei.reset();
        hurt.reset();
        playerSprite.reset();
        scene.reset();
        if (windowOpen) {
            renderer->clear();
            renderer->runOnce();
            renderer->deinitRendererAfterLoop();
        }
        renderer->reset();
    }

    /// A 64 x 64 texture of four coloured cells, loaded from a BMP file as a resource list would.
    lyr::Texture* cells()
    {
        std::vector<unsigned char> pixels(64 * 64 * 3);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                unsigned char* p = &pixels[static_cast<size_t>((y * 64 + x) * 3)];
                // Cells are numbered 0 to 3, row by row. The pixel x = 40, y = 10 lies in cell 1
                // and gets the bytes 130, 190, 160; the extremes, 230 in cell 3 and 252 at x = 63,
                // still fit a byte.
                const int cell = (y / 32) * 2 + x / 32;
                p[0] = static_cast<unsigned char>(80 + cell * 50);
                p[1] = static_cast<unsigned char>(230 - cell * 40);
                p[2] = static_cast<unsigned char>(x * 4);
            }
        }
        // The process id keeps two benchmark processes running at once from writing the same file.
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("zelt_bullet_bench_" + std::to_string(::getpid()) + ".bmp"))
                                     .string();
        auto* texture = new lyr::Texture();
        if (!lyr::imageformats::dumpToBMP(path, 64, 64, 3, pixels.data()) || !texture->load(lyr::String(path), renderer)) {
            std::abort();
        }
        texture->m_build_mipmaps = false;
        std::filesystem::remove(path);
        return texture;
    }
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    // The shape is centred on the body's own origin, so the position alone places it. Needs the
    // world and the named group to exist already.
    lyr::Ref<lyr::p2d::Body> circle(const char* group, const Point2D& at, double radius)
    {
        lyr::Ref<lyr::p2d::Body> body(new lyr::p2d::Body());
        body->setShape(new lyr::p2d::Circle(Point2D(0, 0), radius));
        body->setCurrentPosition(at);
        world->addBodyToGroup(group, body.get());
        return body;
    }

    // Every draw advances the shared generator, so one more call anywhere changes all bullets
    // spawned after it.
    Point2D somewhere() { return Point2D(x(random), y(random)); }
    Point2D velocity()
    {
        // Drawing angle and length separately keeps the speed between 60 and 200 in every
        // direction, which drawing x and y separately would not.
        const double angle = turn(random);
        const double speed = speeds(random);
        return Point2D(speed * std::cos(angle), speed * std::sin(angle));
    }

    /// Simple bullets of the three simple types; every other one wobbles, or all of them.
    void spawnSimple(int count, bool allWobble)
    {
        // Type repeats every three bullets and wobble every two, so each type gets both kinds: 0
        // is a plain star, 1 a wobbling orb, 2 a plain flake, 3 a wobbling star.
        const int simple[] = {star, orb, flake};
        for (int i = 0; i < count; ++i) {
            const int type = simple[i % 3];
            if (!allWobble && i % 2 == 0) {
                registry->spawnBullet(type, somewhere(), velocity());
                continue;
            }
            // A wobbling bullet needs a whole BulletSpeed rather than a velocity, so it is taken,
            // initialised and started in separate steps.
            Bullet* bullet = registry->takeBullet(type);
            BulletSpeed speed;
            speed.constant_part = velocity();
            speed.amplitude = Point2D(40, 20);
            speed.period_part = Point2D(900, 1300);
            bullet->init(process, somewhere(), speed, 0);
            bullet->start(process);
        }
    }

    void spawnThreePart(int count)
    {
        for (int i = 0; i < count; ++i) {
            registry->spawnBullet(beam, somewhere(), velocity());
        }
    }

    /// A third homing, a third crossing, a third circling; half stars, half beams.
    void spawnWithBehaviour(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Squeezes the random place towards the middle, x to 115..685 and y to 112..448,
            // leaving room for the behaviours to move a bullet around.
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
            // Remainder 1 has already left through the continue above, so default only sees
            // remainder 2. Of 200 bullets, 67 are homing, 67 crossing and 66 circling.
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

    /// The barrage: 1,500 simple (every other one wobbling), 300 three-part, 200 with behaviours.
    void spawnBarrage()
    {
        // Spawning adds to what is already live, so the total is 2,000 only if the registry was
        // empty before.
        spawnSimple(1500, false);
        spawnThreePart(300);
        spawnWithBehaviour(200);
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
            // One field width or height is enough, as a bullet passes an edge by a few units per
            // frame: 803 becomes 3 and -2 becomes 798. Exactly 0 or 800 stays.
            px = px < 0 ? px + Width : px > Width ? px - Width : px;
            py = py < 0 ? py + Height : py > Height ? py - Height : py;
            // The exact comparison works because an unwrapped coordinate is an untouched copy;
            // only bullets that really wrapped are repositioned.
            if (px != p.x() || py != p.y()) {
                active.second->setCurrentPosition(Point2D(px, py));
            }
        }
    }

    /// False (and the benchmark stopped) once a frame lost a bullet or hurt the player.
    bool intact(benchmark::State& state) const
    {
        // Also fails on too many bullets, for example after a second barrage on top of the first.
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

    // The clock moves first, so the registry works at the new time, and it moves even when both
    // flags are false. A caller that passes step as false and still wants motion has to step the
    // world itself, as the process-only benchmark does untimed.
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

    bool windowOpen = false;
    // Declared ahead of its ScopedClock, which holds its address, and both are initialised before
    // the constructor's body creates the game.
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scopedClock{&clock};
    lyr::Renderer* renderer;
    std::unique_ptr<Game> game;
    // This and the next two are borrowed from the game and must not be used once it is reset.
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
    // The fixed seed gives every Field the same sequence, so runs of one build compare like with
    // like.
    std::mt19937 random{20240611u};
    std::uniform_real_distribution<double> x{20, Width - 20};
    std::uniform_real_distribution<double> y{20, Height - 20};
    std::uniform_real_distribution<double> turn{0, 6.283185307179586};
    std::uniform_real_distribution<double> speeds{60, 200};
};

} // namespace bulletbench
