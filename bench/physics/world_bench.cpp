// A game-like scene stepped by our world (simple and broad detector) and, when it is installed, by Box2D 2.4.1
// as the reference. One seed, dt = 1/60 s; 600 untimed steps, then 6,000 timed ones; bullets that left the
// arena are wrapped between steps, untimed.
// Two counts are printed for both engines, each measured the same way on both sides (outside the timing):
// overlaps, the pairs touching in a step (the pairs of our events in the step; Box2D's touching contacts after
// it), and begins, the pairs that touch in a step but did not in the one before (our pairs new since the
// previous step; Box2D's BeginContact calls).
#include "p2d/body.h"
#include "p2d/bouncesolver.h"
#include "p2d/collisiondetector.h"
#include "p2d/walls.h"
#include "p2d/world.h"
#include "tests/support/countingallocator.h"

#ifdef LYR_HAVE_BOX2D
#include <box2d/box2d.h>
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

using lyr::Point2D;
using namespace lyr::p2d;

constexpr double kDt = 1.0 / 60.0;
constexpr int kWarmUp = 600;
constexpr int kTimed = 6000;
constexpr double kWidth = 800;
constexpr double kHeight = 600;
// A fixed seed gives the bullets the same starts in each run, so the engines' figures describe the
// same scene.
constexpr unsigned kSeed = 20261214;

struct BulletStart
{
    Point2D position;
    Point2D velocity;
};

// Starting state shared by both runners, in pixels and pixels per second; runBox2D converts it
// with meters().
struct Scene
{
    Point2D ballPosition{400, 150};
    Point2D ballVelocity{240, 300};
    std::vector<Point2D> cards;
    std::vector<Point2D> players{{300, 60}, {500, 60}};
    std::vector<BulletStart> bullets;
};

// Cards form a 10 x 10 grid: the remainder of i gives the column and the integer quotient the row,
// so card 37 sits at (60 + 7 * 70, 330 + 3 * 25) = (550, 405).
Scene makeScene()
{
    Scene scene;
    for (int i = 0; i < 100; ++i) {
        scene.cards.push_back(Point2D(60 + (i % 10) * 70, 330 + (i / 10) * 25));
    }
    std::mt19937 random(kSeed);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 500; ++i) {
        // Speeds run from 60 to 180 px/s, so a bullet moves at most 3 px in a step of 1/60 s.
        const double speed = 60 + 120 * unit(random);
        const double a = 6.283185307179586 * unit(random);
        scene.bullets.push_back({Point2D(kWidth * unit(random), kHeight * unit(random)),
                                 Point2D(speed * std::cos(a), speed * std::sin(a))});
    }
    return scene;
}

// Shifts by one arena size at most, which is enough because bullets are wrapped after every step
// and overshoot by a few pixels. With size 800, -2 becomes 798 and 803 becomes 3; 0 and 800
// themselves stay as they are.
double wrap(double v, double size)
{
    if (v < 0) {
        return v + size;
    }
    if (v > size) {
        return v - size;
    }
    return v;
}

// Averages over the timed steps of one run. The two WithoutBounce fields are totals that only
// runOurs fills; they stay 0 for Box2D.
struct Result
{
    double usPerStep = 0;
    double overlapsPerStep = 0;
    double beginsPerStep = 0;
    double allocationsPerStep = 0;
    long allocationsWithoutBounce = 0;
    long stepsWithoutBounce = 0;
};

// Filled by report while the benchmarks run and read by printSummary afterwards. The map orders
// the summary rows by name.
std::map<std::string, Result> g_results;

lyr::Ref<Body> makeBody(CollisionShape* shape, const Point2D& at, const Point2D& v = Point2D())
{
    lyr::Ref<Body> body(new Body());
    body->setShape(shape);
    body->setCurrentPosition(at);
    body->setCurrentTangentialVelocity(v);
    return body;
}

// Builds the scene in our world, runs the warm-up, then times each stepNow on its own, so that
// counting pairs and wrapping bullets stay out of the time and the allocation count.
Result runOurs(bool broad)
{
    const Scene scene = makeScene();
    lyr::Ref<World> world(new World());
    if (broad) {
        world->setDetector(new BroadCollisionDetector());
    }
    lyr::Ref<Walls> walls(new Walls(kWidth, kHeight, 0));
    for (Body* b : walls->bodies()) {
        // The group names given here are the ones the handlers below refer to; a body added under
        // another name would reach none of them.
        world->addBodyToGroupNow("walls", b);
    }
    auto ball = makeBody(new Circle(Point2D(0, 0), 10), scene.ballPosition, scene.ballVelocity);
    world->addBodyToGroupNow("ball", ball.get());
    for (const Point2D& at : scene.cards) {
        auto card = makeBody(new Rectangle(lyr::Rect2D(-20, -10, 20, 10)), at);
        card->setFixed(true);
        world->addBodyToGroupNow("cards", card.get());
    }
    for (const Point2D& at : scene.players) {
        auto player = makeBody(new Rectangle(lyr::Rect2D(-20, -20, 20, 20)), at);
        player->setFixed(true);
        player->setWeight(Weight::infinite());
        world->addBodyToGroupNow("player", player.get());
    }
    // Kept beside the world because wrapBullets has to move these bodies between steps.
    std::vector<lyr::Ref<Body>> bullets;
    for (const BulletStart& b : scene.bullets) {
        bullets.push_back(makeBody(new Circle(Point2D(0, 0), 4), b.position, b.velocity));
        world->addBodyToGroupNow("bullets", bullets.back().get());
    }

    BounceSolver solver;
    long bounces = 0;
    // The pairs of this step's events and of the step before; reserved, so noting a pair allocates nothing.
    using Pair = std::pair<const Body*, const Body*>;
    std::vector<Pair> pairs;
    std::vector<Pair> before;
    pairs.reserve(1 << 14);
    before.reserve(1 << 14);
    // Stores the lower address first, so that (A, B) and (B, A) become the same pair and are not
    // counted twice.
    const auto note = [&](const BasicCollisionEvent& e) {
        pairs.emplace_back(std::min<const Body*>(e.m_object_1, e.m_object_2),
                           std::max<const Body*>(e.m_object_1, e.m_object_2));
    };
    // Counts the step's pairs and those new since the step before; untimed.
    long overlaps = 0;
    long began = 0;
    // Must run once after each step. Sorting comes first because both unique and the binary search
    // rely on it. If a step's events give AB, BA and AC and the step before had only AB, overlaps
    // grows by 2 and began by 1.
    const auto countPairs = [&] {
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
        overlaps += static_cast<long>(pairs.size());
        for (const Pair& p : pairs) {
            began += std::binary_search(before.begin(), before.end(), p) ? 0 : 1;
        }
        // The sorted pairs become the reference for the next step. Swapping and clearing keep both
        // reserved buffers, so later steps can go on noting pairs without allocating.
        std::swap(pairs, before);
        pairs.clear();
    };
    // The pair is noted before the solver runs, so it counts as an overlap even when the contact
    // points cannot be determined. The exception is caught here so that it does not end the step;
    // such an event adds no bounce.
    const auto bounce = [&](const BasicCollisionEvent& e) {
        note(e);
        solver.pushRestitutionCoefficient(1.0);
        try {
            bounces += solver.bounce(e.m_object_1, e.m_object_2) ? 1 : 0;
        } catch (const CannotDetermineContactPoints&) {
        }
    };
    // These four group pairs decide what is counted: the ball bounces off walls and players but
    // only registers cards, and bullets register players alone. The handlers refer to local
    // variables, so the world may be stepped only while this function runs.
    world->addHandlerNow("ball", "walls", new UntypedCollisionHandler(bounce));
    world->addHandlerNow("ball", "player", new UntypedCollisionHandler(bounce));
    world->addHandlerNow("ball", "cards", new UntypedCollisionHandler(note));
    world->addHandlerNow("bullets", "player", new UntypedCollisionHandler(note));

    const auto wrapBullets = [&] {
        for (const auto& b : bullets) {
            const Point2D p = b->position();
            const Point2D w(wrap(p.x(), kWidth), wrap(p.y(), kHeight));
            // wrap returns a value inside the arena unchanged, so the exact comparison holds and
            // only bullets that left are written back.
            if (!(w == p)) {
                b->setCurrentPosition(w);
            }
        }
    };
    // Pairs are counted during the warm-up too, so that the first timed step is compared with a
    // real previous step and old overlaps are not taken for new ones.
    for (int i = 0; i < kWarmUp; ++i) {
        world->stepNow(kDt);
        countPairs();
        wrapBullets();
    }
    overlaps = 0;
    began = 0;
    Result r;
    long allocations = 0;
    std::chrono::nanoseconds total{0};
    for (int i = 0; i < kTimed; ++i) {
        const long bouncesBefore = bounces;
        // Inside this loop the name hides the pair list called before; countPairs still works on
        // the list it captured.
        const long before = lyrtest::allocationCount();
        const auto start = std::chrono::steady_clock::now();
        world->stepNow(kDt);
        total += std::chrono::steady_clock::now() - start;
        const long made = lyrtest::allocationCount() - before;
        allocations += made;
        // Allocations of steps without a successful bounce are summed apart, which separates the
        // cost of detection and events from that of the solver.
        if (bounces == bouncesBefore) {
            ++r.stepsWithoutBounce;
            r.allocationsWithoutBounce += made;
        }
        countPairs();
        wrapBullets();
    }
    r.usPerStep = std::chrono::duration<double, std::micro>(total).count() / kTimed;
    r.overlapsPerStep = static_cast<double>(overlaps) / kTimed;
    r.beginsPerStep = static_cast<double>(began) / kTimed;
    r.allocationsPerStep = static_cast<double>(allocations) / kTimed;
    return r;
}

#ifdef LYR_HAVE_BOX2D
constexpr float kScale = 0.01f; // 100 px = 1 m

// Each category is its own bit, so masks can be joined with |. Box2D lets two fixtures meet only
// if each one's mask contains the other's category, so a pair must be allowed on both sides.
enum Category : uint16
{
    kWall = 1,
    kBall = 2,
    kCard = 4,
    kBullet = 8,
    kPlayer = 16,
};

// Box2D calls this from within Step when two fixtures start to touch, sensors included.
class Counter : public b2ContactListener
{
public:
    void BeginContact(b2Contact*) override { ++count; }
    long count = 0;
};

// Serves positions and velocities alike: (400, 150) px becomes (4, 1.5) m, and 240 px/s becomes
// 2.4 m/s.
b2Vec2 meters(const Point2D& p)
{
    return b2Vec2(static_cast<float>(p.x()) * kScale, static_cast<float>(p.y()) * kScale);
}

b2Body* addBody(b2World& world, b2BodyType type, const Point2D& at, const Point2D& v, const b2Shape& shape,
                uint16 category, uint16 mask, bool sensor, float restitution = 0.0f)
{
    b2BodyDef def;
    def.type = type;
    def.position = meters(at);
    def.linearVelocity = meters(v);
    def.gravityScale = 0.0f;
    b2Body* body = world.CreateBody(&def);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = 1.0f;
    fixture.friction = 0.0f;
    fixture.restitution = restitution;
    fixture.isSensor = sensor;
    fixture.filter.categoryBits = category;
    fixture.filter.maskBits = mask;
    // CreateFixture copies the shape, so callers may pass a local one and reuse it for many
    // bodies.
    body->CreateFixture(&fixture);
    return body;
}

// Mirrors runOurs step for step. The flag turns on both the world's continuous physics and the
// ball's bullet mode, which makes Box2D sweep the ball's motion instead of testing end positions
// only.
Result runBox2D(bool ballAsBullet)
{
    const Scene scene = makeScene();
    b2World world(b2Vec2(0, 0));
    // Keeps Box2D from skipping bodies at rest, which would make its steps cheaper.
    world.SetAllowSleeping(false);
    world.SetContinuousPhysics(ballAsBullet);
    Counter counter;
    world.SetContactListener(&counter);

    const Point2D corners[] = {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}};
    for (int i = 0; i < 4; ++i) {
        b2EdgeShape edge;
        // The modulo closes the outline: the last edge runs from corner 3, (0, 600), back to
        // corner 0.
        edge.SetTwoSided(meters(corners[i]), meters(corners[(i + 1) % 4]));
        addBody(world, b2_staticBody, Point2D(), Point2D(), edge, kWall, kBall, false);
    }
    b2CircleShape ballShape;
    ballShape.m_radius = 10 * kScale;
    // Box2D uses the larger restitution of two touching fixtures, so the ball's 1.0 gives a full
    // bounce although the walls have 0.
    b2Body* ball = addBody(world, b2_dynamicBody, scene.ballPosition, scene.ballVelocity, ballShape, kBall,
                           kWall | kPlayer | kCard, false, 1.0f);
    ball->SetBullet(ballAsBullet);
    b2PolygonShape card;
    // SetAsBox takes half sizes, so this is the 40 x 20 px card of runOurs.
    card.SetAsBox(20 * kScale, 10 * kScale);
    for (const Point2D& at : scene.cards) {
        // As a sensor the card reports touches but does not deflect the ball, like the note-only
        // handler in runOurs.
        addBody(world, b2_staticBody, at, Point2D(), card, kCard, kBall, true);
    }
    b2PolygonShape player;
    player.SetAsBox(20 * kScale, 20 * kScale);
    for (const Point2D& at : scene.players) {
        addBody(world, b2_kinematicBody, at, Point2D(), player, kPlayer, kBall | kBullet, true);
    }
    b2CircleShape bulletShape;
    bulletShape.m_radius = 4 * kScale;
    std::vector<b2Body*> bullets;
    for (const BulletStart& b : scene.bullets) {
        // The mask admits players alone, so bullets make no contacts with each other, the cards,
        // the walls or the ball.
        bullets.push_back(
            addBody(world, b2_dynamicBody, b.position, b.velocity, bulletShape, kBullet, kPlayer, true));
    }
    const auto wrapBullets = [&] {
        for (b2Body* b : bullets) {
            const b2Vec2 p = b->GetPosition();
            // The arena size is scaled as well, because Box2D positions are in metres.
            const b2Vec2 w(static_cast<float>(wrap(p.x, kWidth * kScale)), static_cast<float>(wrap(p.y, kHeight * kScale)));
            if (w.x != p.x || w.y != p.y) {
                b->SetTransform(w, 0.0f);
            }
        }
    };
    for (int i = 0; i < kWarmUp; ++i) {
        world.Step(static_cast<float>(kDt), 8, 3);
        wrapBullets();
    }
    // Drops the contacts begun during the warm-up, so that begins covers the timed steps only.
    counter.count = 0;
    Result r;
    long allocations = 0;
    long touching = 0;
    std::chrono::nanoseconds total{0};
    for (int i = 0; i < kTimed; ++i) {
        const long before = lyrtest::allocationCount();
        const auto start = std::chrono::steady_clock::now();
        world.Step(static_cast<float>(kDt), 8, 3);
        total += std::chrono::steady_clock::now() - start;
        allocations += lyrtest::allocationCount() - before;
        // The list also holds contacts whose bounding boxes overlap while the shapes do not, hence
        // the IsTouching check. The walk comes after the clock and the allocation count have been
        // read.
        for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
            touching += c->IsTouching() ? 1 : 0;
        }
        wrapBullets();
    }
    r.usPerStep = std::chrono::duration<double, std::micro>(total).count() / kTimed;
    r.overlapsPerStep = static_cast<double>(touching) / kTimed;
    r.beginsPerStep = static_cast<double>(counter.count) / kTimed;
    r.allocationsPerStep = static_cast<double>(allocations) / kTimed;
    return r;
}
#endif

// Running the same name again replaces its entry, so the summary shows the last run.
void report(benchmark::State& state, const std::string& name, const Result& r)
{
    g_results[name] = r;
    state.counters["us_per_step"] = r.usPerStep;
    state.counters["overlaps_per_step"] = r.overlapsPerStep;
    state.counters["begins_per_step"] = r.beginsPerStep;
    state.counters["allocs_per_step"] = r.allocationsPerStep;
    if (r.stepsWithoutBounce > 0) {
        state.counters["allocs_in_steps_without_bounce"] = static_cast<double>(r.allocationsWithoutBounce);
    }
}

void BM_OursSimple(benchmark::State& state)
{
    for (auto _ : state) {
        report(state, "ours simple", runOurs(false));
    }
}

void BM_OursBroad(benchmark::State& state)
{
    for (auto _ : state) {
        report(state, "ours broad", runOurs(true));
    }
}

// One iteration is a complete run with set-up and warm-up, so a single one is enough. The time the
// library prints covers all of that; us_per_step holds the time of the steps alone.
BENCHMARK(BM_OursSimple)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursBroad)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef LYR_HAVE_BOX2D
void BM_Box2DContinuousOff(benchmark::State& state)
{
    for (auto _ : state) {
        report(state, "box2d continuous off", runBox2D(false));
    }
}

void BM_Box2DBallAsBullet(benchmark::State& state)
{
    for (auto _ : state) {
        report(state, "box2d ball as bullet", runBox2D(true));
    }
}

BENCHMARK(BM_Box2DContinuousOff)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Box2DBallAsBullet)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

void printSummary()
{
    std::printf("\n%-24s %12s %14s %14s %14s %s\n", "scene", "us/step", "overlaps/step", "begins/step",
                "allocs/step", "allocs in steps without a bounce");
    for (const auto& [name, r] : g_results) {
        std::printf("%-24s %12.2f %14.3f %14.3f %14.3f %ld (over %ld steps)\n", name.c_str(), r.usPerStep,
                    r.overlapsPerStep, r.beginsPerStep, r.allocationsPerStep, r.allocationsWithoutBounce,
                    r.stepsWithoutBounce);
    }
    std::printf("overlaps: pairs touching in a step (ours: pairs of the step's events; Box2D: touching contacts)\n"
                "begins: pairs touching in a step that did not in the step before (Box2D: BeginContact calls)\n");
    const auto ratio = [](const char* ours, const char* theirs) {
        // The counts are checked first because operator[] would insert an empty result for a
        // benchmark that was filtered out or not built. With 12 us against 16 us the line shows
        // 0.750.
        if (g_results.count(ours) && g_results.count(theirs) && g_results[theirs].usPerStep > 0) {
            std::printf("ratio %s / %s: %.3f (goal: at most 1.0)\n", ours, theirs,
                        g_results[ours].usPerStep / g_results[theirs].usPerStep);
        }
    };
    ratio("ours simple", "box2d continuous off");
    ratio("ours broad", "box2d ball as bullet");
}

} // namespace

// A main of its own lets the summary follow after all selected benchmarks have filled g_results.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
