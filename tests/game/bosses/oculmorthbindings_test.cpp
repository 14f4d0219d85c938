// The script functions that fill the second boss's configuration, on a Game's context without a window: what each
// stores, the binding layer's argument checks, the reset between levels and the eye-sync process it removes.
#include "../actortesting.h"
#include "../gametesting.h"

#include "game/bosses/bossstatics.h"
#include "game/bosses/oculmorthanimations.h"
#include "game/bosses/oculmorthstatics.h"
#include "game/bosses/oculmorthsynceyes.h"
#include "game/natives/gamenatives.h"

#include "animations/animationsanimations.h"
#include "animations/animationsgeometry.h"
#include "animations/animationsinstance.h"
#include "jsglue/values.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/forces.h"
#include "pipeline/pipeline.h"
#include "plugins/jsglue/context.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using game::bosses::OculMorthAnimations;
using game::bosses::OculMorthStatics;
using game::bosses::OculMorthSyncEyes;

// Each name is looked up with typeof by the first test, which then calls each of them in one long
// script, so a missing binding is reported under its own name before that script runs.
const char* const functionNames[] = {
    "ocul_morth_statics_set_main_properties",
    "ocul_morth_statics_set_eye_sprites",
    "ocul_morth_statics_set_eye_underlay_sprites",
    "ocul_morth_statics_set_magic_circles",
    "ocul_morth_statics_set_eye_bodies",
    "ocul_morth_statics_set_eye_instances",
    "ocul_morth_statics_set_execution_delay",
    "ocul_morth_statics_set_middle_eye_state_options",
    "ocul_morth_statics_add_eye_state_options",
    "ocul_morth_statics_set_middle_sprite_position",
    "ocul_morth_statics_set_main_body_offset",
    "ocul_morth_statics_set_appear_animations",
    "ocul_morth_statics_set_idle_animations",
    "ocul_morth_statics_set_disappear_animations",
    "ocul_morth_statics_set_ball_animations",
    "ocul_morth_statics_set_magic_circle_charge_animation",
    "ocul_morth_statics_set_beam_properties",
    "ocul_morth_statics_set_magic_circle_eye_barrage_charge_animation",
    "ocul_morth_statics_set_star_properties",
    "ocul_morth_statics_set_all_eyes_beam_attack_bullet_properties",
    "ocul_morth_statics_set_all_eyes_beam_attack_period_properties",
    "ocul_morth_statics_add_tracking_spread_barrage_attack_options",
    "ocul_morth_statics_set_trap_barrage_options",
    "ocul_morth_statics_set_angular_barrage_options",
    "ocul_morth_statics_add_star_attack_options",
    "ocul_morth_statics_set_single_eye_laser_options",
    "ocul_morth_statics_set_magic_circle_rotation_properties",
};

// Adds to the actor fixture what the boss setters need: a texture, three named looks, the bindings
// themselves and a scene. The helpers turn C++ objects into script globals while the vectors below
// keep a reference, so a test can pass a piece by name from script and then compare the stored
// pointer and the reference count from C++.
class OculMorthBindingsTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the renderer, the process and the game are used from the
        // next lines on.
        ActorTest::SetUp();
        lyr::resource::Tree* tree = renderer->tree("");
        // The tree under the empty name may already exist; one is added only when it is missing,
        // and look() reads from the same tree later.
        if (tree == nullptr) {
            tree = new lyr::resource::Tree(renderer);
            renderer->addTree("", tree);
        }
        // No image is loaded: the size is written straight into the fields, and the 8 by 8
        // rectangles of the looks below lie well inside 64 by 64.
        auto* texture = new lyr::Texture();
        texture->m_width = 64;
        texture->m_height = 64;
        ASSERT_TRUE(tree->root()->addResource("textures/oculmorth_test", texture, true));
        // These are the names the scripts can resolve to a look. They share one texture, and a
        // name outside this list, such as 'nope' in the first test, stands for an unknown look.
        for (const char* name : {"f/a", "f/b", "f/c"}) {
            auto* options = new lyr::Sprite2D::Options();
            options->Texture = "textures/oculmorth_test";
            options->TextureRectangle = lyr::Rect2D(0, 0, 8, 8);
            options->Rectangle = lyr::Rect2D(0, 0, 8, 8);
            ASSERT_TRUE(tree->root()->addResource(name, options, true));
        }
        std::string error;
        // Failure can come back as false or as text in error, so both are checked; the flag is an
        // ASSERT because no test can run without the bindings.
        ASSERT_TRUE(process->bossStatics()->tryInitContext(game.get(), *game->context(), error));
        EXPECT_TRUE(error.empty());
        // Three further functions that the scripts here call: the eye-sync process and the
        // rectangle body in the last test, the bullet options where a setter accepts them in place
        // of an array.
        game::natives::registerNatives(game.get(), game->context(),
                                       {"add_ocul_morth_sync_eyes", "make_rect_body", "make_bullet_attack_options"});
        scene = lyr::Ref<lyr::Scene>(new lyr::Scene());
        renderer->addScene(scene.get());
    }
    void TearDown() override
    {
        // The reverse of SetUp: the scene leaves the renderer and loses the fixture's reference
        // before the base takes down what it created.
        renderer->removeScene(scene.get());
        scene = nullptr;
        ActorTest::TearDown();
    }

    // Asks the process on each call instead of keeping a pointer, since a reset puts a new object
    // in place and a pointer taken earlier then refers to the old one.
    OculMorthStatics* statics() const { return process->bossStatics()->oculMorthStatics(); }
    // Number of eye-sync processes in the pipeline, told apart from other user steps by their
    // mark.
    size_t syncSteps() const
    {
        size_t count = 0;
        for (lyr::pipeline::Step* step : renderer->pipeline()->userSteps()) {
            count += step->hasMark(OculMorthSyncEyes::markName()) ? 1 : 0;
        }
        return count;
    }
    // The very object registered in SetUp, so comparing with it proves that a setter resolved the
    // name to the tree's entry and did not merely store something equal.
    lyr::Sprite2D::Options* look(const char* name) const
    {
        return renderer->tree("")->get<lyr::Sprite2D::Options>(name);
    }

    // T decides under which C++ type the object is pushed to the script. It is normally deduced
    // from the pointer; animation() names it explicitly to push a derived object as its base.
    template <typename T>
    void setGlobal(const char* name, T* object)
    {
        lyr::jsglue::Context* context = game->context();
        ::jsglue::AbstractContext::Entry entry(context, false, false);
        ::jsglue::PushValue<T*>::perform(context, object);
        // Takes the value pushed above off the Duktape stack, so the stack is left as it was
        // found.
        duk_put_global_string(context->handle(), name);
    }
    /// A sprite in the scene, held by the test and by the script global of that name.
    lyr::Sprite2D* sceneSprite(const std::string& name)
    {
        lyr::Ref<lyr::Sprite2D> sprite(new lyr::Sprite2D());
        scene->addNode(sprite.get());
        // Once the local reference goes at the return, three holders remain: this vector, the
        // scene and the script global. The reference counts expected in the tests build on these
        // three.
        held.push_back(sprite);
        setGlobal(name.c_str(), sprite.get());
        return sprite.get();
    }
    // A rotation whose only distinguishing mark is its time; tests give different times so that
    // they can tell from a getter which animation was stored.
    lyr::animations::Animation* animation(const char* name, double time)
    {
        auto* rotate = new lyr::animations::Rotate();
        rotate->setMinAngle(0);
        rotate->setMaxAngle(1);
        rotate->setTime(time);
        held_animations.emplace_back(rotate);
        // Pushed as the base Animation, not as Rotate, because T is given explicitly; deduction
        // from the pointer would choose Rotate.
        setGlobal<lyr::animations::Animation>(name, rotate);
        return rotate;
    }
    // Runs code that must fail and returns the message for comparison. A script that unexpectedly
    // succeeds is reported with its source, but the test goes on.
    std::string error(const std::string& code)
    {
        lyr::String message;
        EXPECT_FALSE(game->context()->eval(code, true, &message)) << code;
        // The first line; the stack trace follows.
        const std::string text(message);
        // Without a line break find() yields npos, and substr then returns the whole text.
        return text.substr(0, text.find('\n'));
    }
    /// Sprites s0..s5, bodies b0..b4 and instances i0..i4 as script globals; the test holds them too.
    void addPieces()
    {
        // Must run before any other sceneSprite() call in a test: only then is held[i] the sprite
        // s followed by i, which the checks by index rely on.
        for (int i = 0; i < 6; ++i) {
            sceneSprite("s" + std::to_string(i));
        }
        // Bodies and instances are not put in a world or scene here; they are held by their vector
        // and the script global.
        for (int i = 0; i < 5; ++i) {
            lyr::Ref<lyr::p2d::Body> body(new lyr::p2d::Body());
            held_bodies.push_back(body);
            setGlobal(("b" + std::to_string(i)).c_str(), body.get());
            lyr::Ref<lyr::animations::Instance> instance(new lyr::animations::Instance());
            held_instances.push_back(instance);
            setGlobal(("i" + std::to_string(i)).c_str(), instance.get());
        }
    }

    lyr::Ref<lyr::Scene> scene;
    // Sprites in order of creation. After addPieces() the first six are s0 to s5, and sprites made
    // later, such as main, follow them.
    std::vector<lyr::Ref<lyr::Sprite2D>> held;
    std::vector<lyr::Ref<lyr::p2d::Body>> held_bodies;
    std::vector<lyr::Ref<lyr::animations::Instance>> held_instances;
    std::vector<lyr::Ref<lyr::animations::Animation>> held_animations;
};

// Calls every setter once with values that differ between neighbouring arguments as far as
// possible, then reads them back through the getters, so that a swapped or dropped argument shows
// up as a wrong number.
TEST_F(OculMorthBindingsTest, EveryFunctionFillsTheCurrentConfiguration)
{
    for (const char* name : functionNames) {
        SCOPED_TRACE(name);
        // typeof gives "undefined" for an unknown name instead of throwing, so one missing
        // function does not stop the loop.
        EXPECT_EQ(game->evalAndGet<lyr::String>(std::string("typeof ") + name).value(), "function");
    }
    // Comes before main and under so that the indexes 0 to 5 in held match the names s0 to s5;
    // these two land at 6 and 7.
    addPieces();
    lyr::Sprite2D* main = sceneSprite("main");
    lyr::Sprite2D* underlay = sceneSprite("under");
    animation("am", 400);
    animation("au", 250);
    animation("charge", 500);
    // The tracking call passes its first bullet set as an object from make_bullet_attack_options
    // and its second as a plain array of four. The setter takes both forms, and the checks below
    // read both back from the same kind of record.
    script("ocul_morth_statics_set_main_properties(main, under, new lyr.Rect2D(-10, -20, 10, 20));"
           "ocul_morth_statics_set_eye_sprites([s0, s1, s2, s3, s4]);"
           "ocul_morth_statics_set_eye_underlay_sprites([s1, s2]);"
           "ocul_morth_statics_set_magic_circles([s3, s4, s5]);"
           "ocul_morth_statics_set_eye_bodies([b0, b1, b2, b3, b4]);"
           "ocul_morth_statics_set_eye_instances([i0, i1]);"
           "ocul_morth_statics_set_execution_delay(750);"
           "ocul_morth_statics_set_middle_eye_state_options(120, ['f/a'], ['f/b', 'nope'], [], ['f/c', 'f/a']);"
           "ocul_morth_statics_add_eye_state_options(0.8, 300, ['f/c'], [], ['f/a'], []);"
           "ocul_morth_statics_set_middle_sprite_position(new lyr.Point2D(400, 150));"
           "ocul_morth_statics_set_main_body_offset(new lyr.Point2D(0, 12));"
           "ocul_morth_statics_set_appear_animations(am, au, main, under);"
           "ocul_morth_statics_set_idle_animations(am, au, main, under);"
           "ocul_morth_statics_set_disappear_animations(am, au, main, under);"
           "ocul_morth_statics_set_ball_animations(am, au, main, under);"
           "ocul_morth_statics_set_magic_circle_charge_animation(charge, [s3, s4]);"
           "ocul_morth_statics_set_beam_properties('f/a', ['f/b', 'f/c'], 1, 2, 3, 4, 5, 6, 7);"
           "ocul_morth_statics_set_magic_circle_eye_barrage_charge_animation(charge, [s5], 0.5, 1.5,"
           "  new lyr.AColor(1, 2, 3, 4), new lyr.AColor(5, 6, 7, 8), 'f/a', 'f/b');"
           "ocul_morth_statics_set_star_properties('f/b', 'f/c', ['f/a', 'f/b'], 90);"
           "ocul_morth_statics_set_all_eyes_beam_attack_bullet_properties(600, 0.3, 'laser_ball', 12, 5);"
           "ocul_morth_statics_set_all_eyes_beam_attack_period_properties(800, 3);"
           "ocul_morth_statics_add_tracking_spread_barrage_attack_options(1, 200, 4, 900,"
           "  make_bullet_attack_options(0.2, 'small', 8, 3), [0.4, 'big', 6, 5], [0, 2, 4], 7);"
           "ocul_morth_statics_set_trap_barrage_options(100, 200, 300);"
           "ocul_morth_statics_set_angular_barrage_options([0.1, 0.2], [0.3, 0.4], [0.5, 0.6], [0.7, 0.8]);"
           "ocul_morth_statics_add_star_attack_options(2, 500, 90, 3000, 2, 150, new lyr.Point2D(30, 40), 'star', 5);"
           "ocul_morth_statics_set_single_eye_laser_options(2500, 60);"
           "ocul_morth_statics_set_magic_circle_rotation_properties(['f/c'], 40, 700);");

    const OculMorthStatics* s = statics();
    EXPECT_EQ(s->mainSprite(), main);
    EXPECT_EQ(s->mainUnderlaySprite(), underlay);
    // The setter received only a rectangle, so the body is one it built itself: a rectangle shape,
    // placed at the origin and with infinite weight. The null checks are fatal because the
    // following lines dereference the results.
    ASSERT_NE(s->mainBody(), nullptr);
    const auto* shape = dynamic_cast<const lyr::p2d::Rectangle*>(s->mainBody()->currentShape());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(s->mainBody()->position(), lyr::Point2D(0, 0));
    EXPECT_TRUE(s->mainBody()->weight().isInfinite());
    EXPECT_EQ(s->mainBody()->refsCount(), 1) << "held by the statics alone, in no world";
    // Builds the expected list from indexes into held, so the comparisons below test identity and
    // order of the sprites, not just their number.
    const auto sprites = [this](std::initializer_list<int> indexes) {
        lyr::Vector<lyr::Sprite2D*> list;
        for (int i : indexes) {
            list.push_back(held[size_t(i)].get());
        }
        return list;
    };
    EXPECT_EQ(s->eyes(), sprites({0, 1, 2, 3, 4}));
    EXPECT_EQ(s->eyeUnderlays(), sprites({1, 2}));
    EXPECT_EQ(s->magicCircles(), sprites({3, 4, 5}));
    ASSERT_EQ(s->eyeBodies().size(), 5u);
    EXPECT_EQ(s->eyeBodies()[4], held_bodies[4].get());
    ASSERT_EQ(s->eyeInstances().size(), 2u);
    EXPECT_EQ(s->eyeInstances()[1], held_instances[1].get());
    // The test, the scene, the script global and the eye list (and the underlay list for s1).
    EXPECT_EQ(held[0]->refsCount(), 4);
    EXPECT_EQ(held[1]->refsCount(), 5);
    EXPECT_EQ(s->executionDelay(), 750);

    const auto& middle = s->middleStateOptions();
    // The middle-eye setter takes no angle, its first argument being the time of 120, so the angle
    // is expected to stay 0.
    EXPECT_EQ(middle.angle, 0);
    EXPECT_EQ(middle.time, 120);
    ASSERT_EQ(middle.eyeAppearTextures.size(), 1u);
    EXPECT_EQ(middle.eyeAppearTextures[0].options, look("f/a"));
    ASSERT_EQ(middle.underlayAppearTextures.size(), 1u) << "an unknown name is skipped";
    EXPECT_TRUE(middle.eyeDisappearTextures.empty());
    ASSERT_EQ(middle.underlayDisappearTextures.size(), 2u);
    // Order is kept: the script passed 'f/c' and then 'f/a', so index 1 must be 'f/a'.
    EXPECT_EQ(middle.underlayDisappearTextures[1].options, look("f/a"));
    bool mirrored = false;
    // The lookup is by angle and uses exactly the 0.8 that was added. The mirrored flag is an
    // output the call requires; its value is not checked here.
    const auto* added = s->nonMiddleStateOptions(0.8, mirrored);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->time, 300);
    ASSERT_EQ(added->eyeAppearTextures.size(), 1u);
    EXPECT_EQ(added->eyeAppearTextures[0].options, look("f/c"));
    ASSERT_EQ(added->eyeDisappearTextures.size(), 1u);
    // The stored entry carries the texture as well as the look, so the texture named inside the
    // options has been resolved too.
    EXPECT_NE(added->eyeAppearTextures[0].texture, nullptr);
    EXPECT_EQ(s->middleSpritePosition(), lyr::Point2D(400, 150));
    EXPECT_EQ(s->mainBodyOffset(), lyr::Point2D(0, 12));

    const OculMorthAnimations* a = s->animations();
    for (lyr::animations::Instance* instance :
         {a->appearMainInstance(), a->mainIdleInstance(), a->disappearMainInstance(), a->mainBallInstance()}) {
        ASSERT_NE(instance, nullptr);
        // The sprite is cast to the db::Object base so that both sides are compared as the same
        // kind of pointer.
        EXPECT_EQ(instance->object(), static_cast<lyr::db::Object*>(main));
    }
    EXPECT_EQ(a->underlayBallInstance()->object(), static_cast<lyr::db::Object*>(underlay));
    // 250 is the time of au, the second argument, while am has 400; the differing times show which
    // of the two this getter hands out.
    EXPECT_EQ(a->appearMainAnimation()->time(), 250);
    // One instance is made for each sprite in the list: [s3, s4] gives two, and index 1 drives s4,
    // which is held[4].
    ASSERT_EQ(a->magicCircleChargeInstances().size(), 2u);
    EXPECT_EQ(a->magicCircleChargeInstances()[1]->object(), static_cast<lyr::db::Object*>(held[4].get()));
    ASSERT_EQ(a->magicCircleChargeEyeBarrageInstances().size(), 1u);
    EXPECT_EQ(a->beamTopOptions().options, look("f/a"));
    EXPECT_EQ(a->beamMainOptionList().size(), 2u);
    // The seven numbers after the looks were 1 to 7 in order. The first and the last are read
    // back, which would reveal a shift in the argument list.
    EXPECT_EQ(a->beamAnimationTime(), 1);
    EXPECT_EQ(a->beamHorizontalEyeRadius(), 7);
    const auto* barrage = a->eyeBarrageProperties();
    EXPECT_EQ(barrage->startAngle, 0.5);
    EXPECT_EQ(barrage->endColor, lyr::AColor(5, 6, 7, 8));
    // The eye barrage keeps its looks as names, unlike the beam above, where the name has been
    // turned into the tree's options.
    EXPECT_EQ(barrage->endOptions, "f/b");
    EXPECT_EQ(a->starEye().options, look("f/b"));
    EXPECT_EQ(a->defaultLightning().options, look("f/c"));
    EXPECT_EQ(a->lightningOptions().size(), 2u);
    EXPECT_EQ(a->lightningTime(), 90);
    EXPECT_EQ(a->magicCircleRotationProperties().size(), 1u);
    EXPECT_EQ(a->magicCircleRotationSpeed(), 40);
    EXPECT_EQ(a->magicCirclePowerUpSpeed(), 700);

    // One record filled by two setters: the bullet values come from the first, the period of 800
    // and its count of 3 from the second. Reading all of them after both calls shows that neither
    // wipes the other's part.
    const auto* laser = s->allEyesLaserAttackOptions();
    EXPECT_EQ(laser->bulletDelay, 600);
    EXPECT_EQ(laser->bulletSpreadAngle, 0.3);
    EXPECT_EQ(laser->bulletType, "laser_ball");
    EXPECT_EQ(laser->bulletSpeed, 12);
    EXPECT_EQ(laser->bulletCount, 5u);
    EXPECT_EQ(laser->beamPeriod, 800);
    EXPECT_EQ(laser->beamPeriodCount, 3u);
    // The first script argument, 1, is the key under which the record is stored and read again;
    // the star attack below works the same way with 2.
    const auto& spread = s->trackingSpreadBarrageOptions(1);
    EXPECT_EQ(spread.waveInterval, 200);
    EXPECT_EQ(spread.waveCount, 4u);
    EXPECT_EQ(spread.cycleDelay, 900);
    EXPECT_EQ(spread.bullets.spreadAngle, 0.2);
    EXPECT_EQ(spread.bullets.bulletType, "small");
    EXPECT_EQ(spread.bullets.count, 3u);
    EXPECT_EQ(spread.lastWaveBullets.bulletType, "big");
    EXPECT_EQ(spread.lastWaveBullets.speed, 6);
    EXPECT_EQ(spread.emittingEyes, (lyr::Vector<unsigned int>{0, 2, 4}));
    EXPECT_EQ(spread.damageThreshold, 7u);
    EXPECT_EQ(s->trapBarrageOptions()->startDelay, 100);
    EXPECT_EQ(s->trapBarrageOptions()->movementLength, 200);
    EXPECT_EQ(s->trapBarrageOptions()->movementTime, 300);
    const auto* angular = s->angularBarrageOptions();
    // Exact comparison of doubles is fine here, because script and C++ parse the same decimal
    // literals and no arithmetic happens in between.
    EXPECT_EQ(angular->firstEyeAngles, std::make_pair(0.1, 0.2));
    EXPECT_EQ(angular->secondEyeAngles, std::make_pair(0.3, 0.4));
    EXPECT_EQ(angular->firstBulletAngles, std::make_pair(0.5, 0.6));
    EXPECT_EQ(angular->secondBulletAngles, std::make_pair(0.7, 0.8));
    const auto& star = s->starAttackOptions(2);
    EXPECT_EQ(star.growTime, 500);
    EXPECT_EQ(star.radius, 90);
    EXPECT_EQ(star.spinTime, 3000);
    EXPECT_EQ(star.turnCount, 2u);
    EXPECT_EQ(star.bulletInterval, 150);
    EXPECT_EQ(star.velocity, lyr::Point2D(30, 40));
    EXPECT_EQ(star.bulletType, "star");
    EXPECT_EQ(star.bulletSpeed, 5);
    EXPECT_EQ(s->singleEyeLaserOptions()->duration, 2500);
    EXPECT_EQ(s->singleEyeLaserOptions()->horizontalMargin, 60);
}

// Covers what the setters do with null entries, repeated calls, short pairs and reused keys.
TEST_F(OculMorthBindingsTest, EdgeCasesOfTheFillersAndRecords)
{
    addPieces();
    lyr::Sprite2D* a = held[0].get();
    lyr::Sprite2D* b = held[1].get();
    script("ocul_morth_statics_set_eye_sprites([s0, null, s1]);");
    // The null in the middle is left out and the remaining sprites close up in their order, so no
    // reader of the list meets a null entry.
    EXPECT_EQ(statics()->eyes(), (lyr::Vector<lyr::Sprite2D*>{a, b}));
    // Taken while both sprites are in the list, so it counts the test, the scene, the script
    // global and the list, 4 in all. After the list is replaced, s0 drops to 3 while s1, still
    // listed once, stays at 4.
    const int before = a->refsCount();
    script("ocul_morth_statics_set_eye_sprites([s1]);");
    EXPECT_EQ(statics()->eyes(), (lyr::Vector<lyr::Sprite2D*>{b}));
    EXPECT_EQ(a->refsCount(), before - 1) << "released";
    EXPECT_EQ(b->refsCount(), before) << "kept";

    script("ocul_morth_statics_set_all_eyes_beam_attack_bullet_properties(1, 2, 'x', 3, 0);");
    EXPECT_EQ(statics()->allEyesLaserAttackOptions()->bulletCount, 1u) << "a count of 0 is stored as 1";

    script("ocul_morth_statics_set_angular_barrage_options([1, 2], [3, 4], [5, 6], [7, 8]);");
    // A pair with fewer than two angles makes the whole call void, wherever it stands. The last
    // row has three complete pairs before the short one, so storing pair by pair would leave a 9
    // in the first field.
    for (const char* call : {"ocul_morth_statics_set_angular_barrage_options([9, 9], [9, 9], [9], [9, 9]);",
                             "ocul_morth_statics_set_angular_barrage_options([], [9, 9], [9, 9], [9, 9]);",
                             "ocul_morth_statics_set_angular_barrage_options([9, 9], [9, 9], [9, 9], [9]);"}) {
        SCOPED_TRACE(call);
        script(call);
        EXPECT_EQ(statics()->angularBarrageOptions()->firstEyeAngles, std::make_pair(1.0, 2.0));
        EXPECT_EQ(statics()->angularBarrageOptions()->secondBulletAngles, std::make_pair(7.0, 8.0));
    }

    script("ocul_morth_statics_add_tracking_spread_barrage_attack_options(2, 1, 1, 1, [0, '', 1, 1], [0, '', 1, 1], "
           "[1], 1);"
           "ocul_morth_statics_add_tracking_spread_barrage_attack_options(2, 9, 9, 9, [0, '', 1, 1], [0, '', 1, 1], "
           "[], 9);"
           "ocul_morth_statics_add_star_attack_options(2, 1, 1, 1, 1, 1, new lyr.Point2D(1, 1), 'a', 1);"
           "ocul_morth_statics_add_star_attack_options(2, 9, 9, 9, 9, 9, new lyr.Point2D(9, 9), 'b', 9);");
    // The second call with key 2 replaces the first record as a whole: the wave count goes from 1
    // to 9, and the emitting eyes from [1] to none, where merging the lists would have left the 1.
    EXPECT_EQ(statics()->trackingSpreadBarrageOptions(2).waveCount, 9u);
    EXPECT_TRUE(statics()->trackingSpreadBarrageOptions(2).emittingEyes.empty());
    EXPECT_EQ(statics()->starAttackOptions(2).bulletType, "b");

    // Null animations and sprites leave the body pairs and the charges; the eye barrage looks are still stored.
    sceneSprite("main");
    animation("am", 100);
    // The two body pairs are each given a different null, once an animation and once a sprite, to
    // show that either is enough to leave the pair unset.
    script("ocul_morth_statics_set_appear_animations(null, am, main, main);"
           "ocul_morth_statics_set_idle_animations(am, am, null, main);"
           "ocul_morth_statics_set_magic_circle_charge_animation(null, [s0]);"
           "ocul_morth_statics_set_magic_circle_eye_barrage_charge_animation(null, [s0], 1, 2,"
           "  new lyr.AColor(1, 1, 1, 1), new lyr.AColor(2, 2, 2, 2), 'p', 'q');");
    const OculMorthAnimations* animations = statics()->animations();
    EXPECT_EQ(animations->appearMainInstance(), nullptr);
    EXPECT_EQ(animations->mainIdleInstance(), nullptr);
    EXPECT_TRUE(animations->magicCircleChargeInstances().empty());
    EXPECT_TRUE(animations->magicCircleChargeEyeBarrageInstances().empty());
    // 'p' is not a registered look, so its presence also shows that this setter stores the name
    // without resolving it.
    EXPECT_EQ(animations->eyeBarrageProperties()->startOptions, "p");
}

// These calls fail before a setter runs, by number or type of arguments, and the script sees an
// error. The texts are compared in full, including the C++ type names that the binding layer puts
// in them.
TEST_F(OculMorthBindingsTest, ArgumentsAreCheckedByTheBindingLayer)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ocul_morth_statics_set_execution_delay()", "Error: Function expects 1 arguments, but 0 given"},
        {"ocul_morth_statics_set_trap_barrage_options(1, 2)", "Error: Function expects 3 arguments, but 2 given"},
        {"ocul_morth_statics_set_execution_delay('slow')",
         "TypeError: Invalid type passed for argument #1. Argument #1 must have type double"},
        {"ocul_morth_statics_add_tracking_spread_barrage_attack_options(2, 1, 1, 1, [0, '', 1], [0, '', 1, 1], [], 1)",
         "TypeError: Invalid type passed for argument #5. Argument #5 must have type "
         "lyr::Quadruplet<double,lyr::String,double,unsigned int>"},
    };
    for (const auto& [code, expected] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(error(code), expected);
    }
    // Each test has its own fixture, so these are the starting values; a rejected call that stored
    // even part of its arguments would have changed them.
    EXPECT_EQ(statics()->executionDelay(), 0.0);
    EXPECT_TRUE(statics()->trackingSpreadBarrageOptions(2).bullets.bulletType.empty());
}

// A count of bullets or waves beyond its bound (-1 reads as 4294967295) is refused with a WARNING naming the
// function, the argument and the value; the configuration keeps what it had.
TEST_F(OculMorthBindingsTest, CountsBeyondTheirBoundAreRefused)
{
    // Both prefixes stop just before the first count: the row adds the fifth argument of the beam
    // call, or the third and following ones of the spread call.
    const std::string beam = "ocul_morth_statics_set_all_eyes_beam_attack_bullet_properties(1, 2, 'x', 3, ";
    const std::string spread = "ocul_morth_statics_add_tracking_spread_barrage_attack_options(2, 1, ";
    // The rows put a bad count in each place where one can occur: as a plain argument and as
    // element 4 of a bullet array. Between them they include a negative value, 4294967296, which
    // is one more than 32 bits can hold, and a huge double. In the last row the options come from
    // make_bullet_attack_options, yet the warning still names the setter that received them.
    const std::pair<std::string, std::string> cases[] = {
        {beam + "-1)", "ocul_morth_statics_set_all_eyes_beam_attack_bullet_properties (argument 5): a count of -1 is "
                       "outside 0 to 50: refused"},
        {beam + "4294967296)", "ocul_morth_statics_set_all_eyes_beam_attack_bullet_properties (argument 5): a count "
                               "of 4294967296 is outside 0 to 50: refused"},
        {spread + "-1, 1, [0, 'x', 1, 1], [0, 'x', 1, 1], [], 1)",
         "ocul_morth_statics_add_tracking_spread_barrage_attack_options (argument 3): a count of -1 is outside 0 to "
         "100: refused"},
        {spread + "1, 1, [0, 'x', 1, -1], [0, 'x', 1, 1], [], 1)",
         "ocul_morth_statics_add_tracking_spread_barrage_attack_options (argument 5, element 4): a count of -1 is "
         "outside 0 to 50: refused"},
        {spread + "1, 1, [0, 'x', 1, 1], [0, 'x', 1, 1e308], [], 1)",
         "ocul_morth_statics_add_tracking_spread_barrage_attack_options (argument 6, element 4): a count of 1e+308 "
         "is outside 0 to 50: refused"},
        {spread + "1, 1, make_bullet_attack_options(0, 'x', 1, -1), [0, 'x', 1, 1], [], 1)",
         "ocul_morth_statics_add_tracking_spread_barrage_attack_options (argument 5, element 4): a count of -1 is "
         "outside 0 to 50: refused"},
    };
    game::natives::registerNatives(game.get(), game->context(), 13, 13);
    for (const auto& [code, warning] : cases) {
        SCOPED_TRACE(code);
        // A new capture for each row, so the count of one warning refers to that call alone.
        gametesting::LogCapture log;
        script(code);
        const std::vector<gametesting::Logged> warnings = log.atLeast(lyr::log::WARNING);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].text, warning);
        // Nothing valid has been stored yet in this test, so 1 is the starting value of the bullet
        // count, and an empty type means that the 'x' of the refused call was not kept either.
        EXPECT_EQ(statics()->allEyesLaserAttackOptions()->bulletCount, 1u);
        EXPECT_TRUE(statics()->trackingSpreadBarrageOptions(2).bullets.bulletType.empty());
    }

    // At the bounds, both are stored.
    script(beam + "50);" + spread + "100, 1, [0, 'x', 1, 50], [0, 'x', 1, 50], [], 1);");
    // The bounds are inclusive: 50 bullets and 100 waves pass, which fixes the upper edge named in
    // the warnings.
    EXPECT_EQ(statics()->allEyesLaserAttackOptions()->bulletCount, 50u);
    EXPECT_EQ(statics()->trackingSpreadBarrageOptions(2).waveCount, 100u);
    EXPECT_EQ(statics()->trackingSpreadBarrageOptions(2).lastWaveBullets.count, 50u);
}

// The setters must find the current configuration at the time of each call; one that kept the
// object from registration would write to the old statics after a reset.
TEST_F(OculMorthBindingsTest, AfterAResetTheSameFunctionsFillTheNewConfiguration)
{
    addPieces();
    script("ocul_morth_statics_set_eye_sprites([s0, s1]); ocul_morth_statics_set_execution_delay(500);");
    // Measured with s0 in the eye list, so it includes the reference of the statics that the reset
    // is expected to release.
    const int held0 = held[0]->refsCount();
    // Kept for comparing addresses only; it must not be dereferenced after the reset.
    const OculMorthStatics* old = statics();
    process->bossStatics()->reset();
    EXPECT_NE(statics(), old);
    EXPECT_EQ(held[0]->refsCount(), held0 - 1) << "the old statics let go";
    EXPECT_TRUE(statics()->eyes().empty());
    EXPECT_EQ(statics()->executionDelay(), 0.0);
    script("ocul_morth_statics_set_eye_sprites([s2]); ocul_morth_statics_set_execution_delay(700);");
    EXPECT_EQ(statics()->eyes(), (lyr::Vector<lyr::Sprite2D*>{held[2].get()}));
    EXPECT_EQ(statics()->executionDelay(), 700);
}

// Both rows run on the same game one after the other, so the second also starts from a
// configuration that has already been reset.
TEST_F(OculMorthBindingsTest, AResetOrAReplacementTakesTheEyeSyncOutOfThePipeline)
{
    struct Row
    {
        const char* name;
        // How many times the sync process is added before the reset; the pipeline is expected to
        // hold one either way.
        int adds;
    };
    for (const Row row : {Row{"one process, then a reset", 1}, Row{"a second process replaces the first", 2}}) {
        SCOPED_TRACE(row.name);
        // Pieces only the scene and the statics hold: the script drops its variables.
        script("var anchor = new lyr.Sprite2D(); var eye = new lyr.Sprite2D(); var under = new lyr.Sprite2D();"
               "var circle = new lyr.Sprite2D(); var body = make_rect_body(4, 4);"
               "ocul_morth_statics_set_eye_sprites([eye]); ocul_morth_statics_set_eye_underlay_sprites([under]);"
               "ocul_morth_statics_set_magic_circles([circle]); ocul_morth_statics_set_eye_bodies([body]);"
               "ocul_morth_statics_set_main_properties(anchor, anchor, new lyr.Rect2D(-1, -1, 1, 1));");
        OculMorthStatics* s = statics();
        // The sprites were created in script and belong to no scene yet. They are fetched through
        // the statics and added here, so that the scene holds them once the script lets go.
        for (lyr::Sprite2D* sprite : {s->mainSprite(), s->eyes()[0], s->eyeUnderlays()[0], s->magicCircles()[0]}) {
            scene->addNode(sprite);
        }
        for (int i = 0; i < row.adds; ++i) {
            script("add_ocul_morth_sync_eyes([anchor], [eye], [under], [circle], [body], 0, 0);");
        }
        // Clearing the variables drops the script's references, and the explicit collection also
        // frees objects that reference counting alone would leave, such as those in a cycle.
        script("anchor = eye = under = circle = body = null; Duktape.gc();");
        frame();
        // With two adds the count is still 1: the second process took the place of the first
        // instead of running beside it.
        EXPECT_EQ(syncSteps(), 1u);
        // The reset releases the pieces held by the statics and the clear those held by the scene,
        // so the frames that follow run without either holder. A count of 0 afterwards shows that
        // the step went with the configuration.
        process->bossStatics()->reset();
        scene->clear();
        frame();
        frame();
        EXPECT_EQ(syncSteps(), 0u);
    }
}

} // namespace
