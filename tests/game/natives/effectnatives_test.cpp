// The frame lists of the first background: numbered frames of a folder, and the two natives that fill a texture
// coordinates list from their folders. The background effects' script classes and natives.
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/natives/effectnatives.h"
#include "game/natives/gamenatives.h"
#include "sfx/circulatespanningsprite.h"
#include "sfx/movinghieroglyphs.h"
#include "sfx/movinghieroglyphsprocess.h"
#include "sfx/movingtransparentballs.h"
#include "sfx/panningsprite.h"
#include "sfx/smokefountain.h"
#include "sfx/spanningsprite.h"
#include "sfx/wanderingsmokecloudgenerator.h"
#include "sfx/wavingactionhint.h"
#include "sfx/whiteringanimation.h"

#include "../scriptedgametesting.h"

#include "animations/animationstexture.h"
#include "core/refcountable.h"
#include "jsglue/values.h"
#include "os/clock.h"
#include "pipeline/pipeline.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

using lyr::animations::TextureCoordinatesList;

// Builds the engine's own string vector from literals, so that a list's content can be compared
// with EXPECT_EQ in one go, order included.
lyr::Vector<lyr::String> names(std::initializer_list<const char*> list)
{
    lyr::Vector<lyr::String> out;
    for (const char* name : list) {
        out.push_back(name);
    }
    return out;
}

/// Sprite options under each name (the folder holds them).
void addFrames(lyr::resource::Folder& folder, const std::vector<std::string>& frames)
{
    // A failed ASSERT leaves just this helper, not the test that called it. Callers therefore wrap
    // the call in ASSERT_NO_FATAL_FAILURE, which stops them as well.
    for (const std::string& name : frames) {
        // The local reference ends with each round of the loop, so from then on the options live
        // through the folder's hold on them.
        lyr::Ref<lyr::Sprite2D::Options> options(new lyr::Sprite2D::Options());
        ASSERT_TRUE(folder.addResource(name, options.get(), true));
    }
}

// Each case fills a fresh folder and compares the whole list. The digits of a name, wherever they
// stand, form one number, and the list runs from frame 0 up to the first number without a frame.
// So "1x2" is frame 12 and follows f11, while f3 after f0 and f1 is dropped because 2 has no
// frame.
TEST(NumberedFrames, ReadsTheDigitsOfEachNameAsOneNumber)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> frames;
        // In frame order, as the list must return them; empty when there is no frame 0 to begin
        // with.
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"numbers 1 to 8: no frame 0", {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8"}, {}},
        {"0, 1 and 3 stop at the gap", {"f0", "f1", "f3"}, {"f0", "f1"}},
        {"letters only count as 0", {"glow", "f1"}, {"glow", "f1"}},
        {"digits spread over the name", {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11",
                                        "1x2"},
         {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "1x2"}},
        {"leading zeros", {"frame_000", "frame_001"}, {"frame_000", "frame_001"}},
        // 10000000001981284354 is 2 modulo 2^32: read with wrapping it would become frame 2.
        {"a twenty-digit name is left out", {"f0", "f1", "10000000001981284354"}, {"f0", "f1"}},
        {"2^32 is left out, 2^32 - 1 kept", {"f0", "4294967296", "4294967295"}, {"f0"}},
        {"an empty folder", {}, {}},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since all cases share the assertions below.
        SCOPED_TRACE(c.name);
        lyr::resource::Folder folder;
        ASSERT_NO_FATAL_FAILURE(addFrames(folder, c.frames));
        const lyr::Vector<lyr::String> frames = game::natives::numberedFrames(folder);
        // Copied into standard strings so that both sides have the same type; the comparison
        // covers length, order and names at once.
        EXPECT_EQ(std::vector<std::string>(frames.begin(), frames.end()), c.expected);
    }
}

// Both "a1b0" and "c10" read as 10, so they compete for one place in the list. "x11" would be
// frame 11 by its name, but it holds a texture coordinates list instead of sprite options, so the
// list has to end at frame 10.
TEST(NumberedFrames, KeepsTheLaterOfTwoNamesOfOneNumberAndOnlySpriteOptions)
{
    lyr::resource::Folder folder;
    ASSERT_NO_FATAL_FAILURE(addFrames(folder, {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "a1b0",
                                               "c10"}));
    // Another class under a frame's number is not a frame.
    lyr::Ref<TextureCoordinatesList> other(new TextureCoordinatesList());
    ASSERT_TRUE(folder.addResource("x11", other.get(), true));
    // The winner is whichever name the folder lists later. The test reads that order from the
    // folder itself instead of assuming one, so it holds whether the resources are sorted or
    // hashed.
    std::string later;
    for (auto it = folder.resourceListBegin(); it != folder.resourceListEnd(); ++it) {
        if (it->first == "a1b0" || it->first == "c10") {
            later = it->first;
        }
    }
    const lyr::Vector<lyr::String> frames = game::natives::numberedFrames(folder);
    // f0 to f9 make ten frames, and the two names for 10 add one more. A twelfth entry would mean
    // that "x11" was taken for a frame.
    ASSERT_EQ(frames.size(), 11u);
    // Index 10 is frame 10, since the list starts at 0 and has no gaps.
    EXPECT_EQ(std::string(frames[10]), later);
}

// Sets up a game with the two frame list natives and one coordinates list that script and test
// share: the script sees it as the global "list", the test through the member of the same name.
// What a native does to it can thus be read back directly in C++.
class FrameListNatives : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The game works on the fixture's renderer, whose default tree is where the test puts its
        // folders.
        game = new Game(&renderer);
        game::natives::registerNatives(game, game->context(), 77, 78);
        // The member keeps a reference of its own, so the list stays valid for the test's checks
        // whatever the script does with its global.
        list = lyr::makeRef<TextureCoordinatesList>();
        lyr::jsglue::Context* context = game->context();
        ::jsglue::AbstractContext::Entry entry(context, false, false);
        ::jsglue::PushValue<TextureCoordinatesList*>::perform(context, list.get());
        // Takes the value just pushed off the Duktape stack and stores it as a global, which
        // leaves the stack as it was before the push.
        duk_put_global_string(context->handle(), "list");
    }
    void TearDown() override
    {
        // The list is a member and outlives this function, so it lets go of its folder while the
        // renderer and its trees still exist.
        list->setParentFolder(nullptr);
        // The game was given a pointer to the renderer, so it has to go first; the renderer, a
        // member, is destroyed after TearDown.
        delete game;
    }
    // Evaluates script code and reports the code together with its error. A failed ASSERT returns
    // from this helper alone, so the test body goes on to its next line.
    void run(const std::string& code)
    {
        lyr::String error;
        ASSERT_TRUE(game->context()->eval(code, true, &error)) << code << ": " << error;
    }

    // Declared first and therefore destroyed last: members go in reverse order, so the list below
    // is released while the renderer is still there.
    lyr::Renderer renderer;
    Game* game = nullptr;
    lyr::Ref<TextureCoordinatesList> list;
};

// Covers both places a native may find its folder in, a subtree and the default tree itself, and
// then the case where the folder is gone. Each run must set two things on the list: the folder it
// belongs to and the frame names in order.
TEST_F(FrameListNatives, FillTheListFromTheirFolderInTheTrees)
{
    // The fire's folder only in a subtree, the particle field's in the default tree's root.
    lyr::Ref<lyr::resource::Tree> subtree(new lyr::resource::Tree(&renderer));
    auto* fire = new lyr::resource::Folder();
    ASSERT_TRUE(subtree->root()->addFolder("background1_fire", fire));
    // Added out of order on purpose. The expected list is 0, 1, 2, so the order has to come from
    // the numbers and not from the order of adding.
    ASSERT_NO_FATAL_FAILURE(addFrames(*fire, {"fire_1", "fire_0", "fire_2"}));
    // The tree with the empty name is the default one; its own root gets no fire folder, so the
    // search has to go down into the subtree.
    ASSERT_TRUE(renderer.tree("")->addSubtree(subtree.get()));
    auto* field = new lyr::resource::Folder();
    ASSERT_TRUE(renderer.tree("")->root()->addFolder("background1_particle_field", field));
    ASSERT_NO_FATAL_FAILURE(addFrames(*field, {"p0"}));

    run("init_fire_texture_coordinate_list(list);");
    // The parent must be the very folder that holds the frames, not the root of the subtree or of
    // the default tree.
    EXPECT_EQ(list->parentFolder(), fire);
    EXPECT_EQ(list->list(), names({"fire_0", "fire_1", "fire_2"}));
    run("init_particle_field_texture_coordinate_list(list);");
    EXPECT_EQ(list->parentFolder(), field);
    EXPECT_EQ(list->list(), names({"p0"}));

    // A missing folder leaves the list as it was.
    list->setParentFolder(nullptr);
    // The parent was cleared just before, while the names from the last run stay in place. After
    // the next call a null parent shows that the native set no folder, and the unchanged {"p0"}
    // that it did not empty the list.
    renderer.tree("")->root()->removeFolder("background1_particle_field", true);
    run("init_particle_field_texture_coordinate_list(list);");
    EXPECT_EQ(list->parentFolder(), nullptr);
    EXPECT_EQ(list->list(), names({"p0"}));
    // Detached before the local reference to the subtree ends with this test, as the renderer
    // lives on into TearDown.
    renderer.tree("")->removeSubtree(subtree.get());
}

// Passing null must not raise a script error, which run() would report as a failure. It has to
// leave exactly one log entry that names the native.
TEST_F(FrameListNatives, NullListIsLoggedAndLeftAlone)
{
    for (const char* native : {"init_fire_texture_coordinate_list", "init_particle_field_texture_coordinate_list"}) {
        SCOPED_TRACE(native);
        gametesting::LogCapture log;
        run(std::string(native) + "(null);");
        // Collects entries of WARNING and above. The size check rules out a second entry, and the
        // priority check rules out that the single one is more severe.
        const auto warnings = log.atLeast(lyr::log::WARNING);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].priority, lyr::log::WARNING);
        EXPECT_NE(warnings[0].text.find(native), std::string::npos);
    }
}

} // namespace

namespace
{

using gametesting::LogCapture;
using Parameters = lyr::Hash<lyr::String, lyr::Vector<double>>;

/// A scene whose node walk a test holds open: additions are queued meanwhile.
class WalkedScene : public lyr::Scene
{
public:
    // Holds the scene in the state it has during a node walk, in which additions are queued
    // instead of applied. Each call needs a matching endWalk, or the queued nodes do not reach the
    // scene.
    void beginWalk() { lockChanges(); }
    void endWalk()
    {
        // The lock is lifted first and the queued actions are carried out after it, in the same
        // order as at the end of a walk that leaves the scene open to changes again.
        unlockChanges();
        performQueuedActions();
    }
};

// Script source of a complete parameter object, pasted into the calls below. The six values all
// differ, so a pair stored under the wrong key or a swapped pair shows up in the checks.
const char* const smokeParameters = "{limits: [1, 2], movement_times: [3, 4], delay_times: [5, 6]}";

// Adds to the scripted game the effect classes, the natives under test, a scene that the script
// knows as "scene", and sprite options covering the cases of a found and an unknown texture. Tests
// drive the effects from script and then look at the C++ objects behind the script values.
class EffectNatives : public gametesting::ScriptedGameTest
{
protected:
    void SetUp() override
    {
        // Comes first, because the context used on the next line belongs to the game that the base
        // fixture sets up.
        gametesting::ScriptedGameTest::SetUp();
        lyr::jsglue::Context* context = game->context();
        game::natives::registerEffectClasses(context);
        game::natives::registerWanderingSmokeCloudGeneratorClass(context);
        game::natives::registerSmokeFountainClass(context);
        // Pairs of first and last native number. A pair such as {2, 2} stands for a single native,
        // so both ends belong to the range.
        for (const auto& [first, last] : std::initializer_list<std::pair<int, int>>{{2, 2}, {6, 9}, {79, 87}, {90, 90},
                                                                                   {106, 109}}) {
            game::natives::registerNatives(game, context, first, last);
        }
        scene = lyr::makeRef<WalkedScene>();
        renderer.addScene(scene.get());
        // The type is spelled out so that the value is pushed as a plain lyr::Scene, not as the
        // test's derived WalkedScene.
        setGlobal<lyr::Scene*>("scene", scene.get());

        // Sprite options with their texture, and options whose texture is missing.
        lyr::resource::Folder* root = renderer.tree("")->root();
        // The fixture keeps bare pointers to compare with later; the resource itself is handed to
        // the root folder.
        smoke = new lyr::Sprite2D::Options();
        smoke->Texture = "smoke_sheet";
        root->addResource("smoke", smoke, true);
        texture = new lyr::Texture();
        // The options above name this texture by text. The name is looked up when a sprite needs
        // it, so the texture can be added after the options.
        root->addResource("smoke_sheet", texture, true);
        orphan = new lyr::Sprite2D::Options();
        // These options can be found while their texture cannot, which separates the two failures:
        // a generator accepts this, a waving hint does not.
        orphan->Texture = "no such texture";
        root->addResource("orphan", orphan, true);
        hint = new lyr::Sprite2D::Options();
        hint->Texture = "smoke_sheet";
        root->addResource("hint_en", hint, true);
        // The spanning and panning sprites' options, on the same texture.
        for (const char* name : {"sky", "clouds", "haze"}) {
            auto* options = new lyr::Sprite2D::Options();
            options->Texture = "smoke_sheet";
            options->TextureRectangle = lyr::Rect2D(0, 0, 16, 16);
            root->addResource(name, options, true);
        }
    }
    // Returns the scene's nodes of one class, subclasses included, in scene order. Nodes are
    // appended as they are added, so back() of the result is the newest one; several tests rely on
    // this.
    template <typename T>
    std::vector<T*> nodes()
    {
        std::vector<T*> found;
        for (lyr::SceneNode* node : scene->objects()) {
            if (auto* cast = dynamic_cast<T*>(node)) {
                found.push_back(cast);
            }
        }
        return found;
    }
    // The ring animation is a step of the renderer's pipeline and not a scene node, so it is
    // searched for there. Null means that no ring is running, which is how the tests see that one
    // has left.
    sfx::WhiteRingAnimation* whiteRing()
    {
        for (lyr::pipeline::Step* step : renderer.pipeline()->userSteps()) {
            if (auto* ring = dynamic_cast<sfx::WhiteRingAnimation*>(step)) {
                return ring;
            }
        }
        return nullptr;
    }
    lyr::Ref<WalkedScene> scene;
    lyr::Sprite2D::Options* smoke = nullptr;
    lyr::Sprite2D::Options* orphan = nullptr;
    lyr::Sprite2D::Options* hint = nullptr;
    lyr::Texture* texture = nullptr;
};

// Creates the four effect classes with "new" from script, calls their setters, and then reads the
// results twice: through the script getters, and on the C++ objects taken from the same globals.
// The second look shows that a binding reached the right field and not just that it accepted the
// call.
TEST_F(EffectNatives, ConstructedObjectsAnswerTheirMethodsAndThoseOfTheirEngineBase)
{
    run(R"(
        var s = new SFXSpanningSprite();
        s.setOptions('sky');
        s.setColor(new lyr.AColor(1, 2, 3, 4));
        s.setArea(new lyr.Rect2D(1, 2, 3, 4));
        s.setBasicOffset({x: 5, y: 6});
        s.setVisible(false);
        var c = new SFXCirculateSpanningSprite();
        c.setRenderer(get_renderer());
        c.setSprite(s);
        c.setMaxTime(250);
        c.setMoveVector({x: 1, y: -1});
        var p = new SFXMovingHieroglyphsProcess();
        p.setMovePeriod(100);
        p.setRotationPeriod(200);
        p.setNode(s);
        p.start();
        var h = new SFXMovingHieroglyphs();
        var glyph = new lyr.Sprite2D();
        var shine = new lyr.Sprite2D();
        h.init(p, {x: 1, y: 2}, [1], [3], [{x: 0, y: 0}], [glyph], [shine]);
        h.setColor(new lyr.AColor(9, 8, 7, 6));
        h.setMoveVector({x: 3, y: 4});
        h.setActive(false);
    )");
    // Out of any scene setOptions keeps the name it had (none).
    EXPECT_EQ(text("[s.options(), typeof s.color(), s.basicOffset().y, s.visible()].join()"), ",object,6,false");
    // For the two elapsed times just the type is compared, so the test does not depend on a clock
    // value.
    EXPECT_EQ(text("[c.finished(), p.finished(), typeof p.elapsedMoveRelativeTime(),"
                   " typeof p.elapsedRotatingRelativeTime(), h.active()].join()"),
              "false,false,number,number,false");
    run("c.pause(); c.resume(); p.pause(); p.clearFinished();");

    // Fetches the C++ object behind the script global; a null pointer would mean that the global
    // is not of this class.
    auto* sprite = value<sfx::SpanningSprite*>("s");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->area(), lyr::Rect2D(1, 2, 3, 4));
    EXPECT_EQ(sprite->color(), lyr::AColor(1, 2, 3, 4));
    auto* circulation = value<sfx::CirculateSpanningSprite*>("c");
    ASSERT_NE(circulation, nullptr);
    // Object identity is compared: setSprite has to hand over the same sprite that the script
    // holds in s, not a copy.
    EXPECT_EQ(circulation->sprite(), sprite);
    EXPECT_EQ(circulation->maxTime(), 250);
    // The direction is stored with length 1. The script gave (1, -1), whose length is the square
    // root of 2, so each component becomes 1 / 1.41421356 = 0.70710678 with its sign kept. The
    // tolerance allows for rounding in that division.
    EXPECT_NEAR(circulation->moveVector().x(), 0.7071067811865476, 1e-15);
    EXPECT_NEAR(circulation->moveVector().y(), -0.7071067811865476, 1e-15);
    auto* process = value<sfx::MovingHieroglyphsProcess*>("p");
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->node(), sprite);
    auto* hieroglyphs = value<sfx::MovingHieroglyphs*>("h");
    ASSERT_NE(hieroglyphs, nullptr);
    ASSERT_EQ(hieroglyphs->sprites().size(), 1u);
    ASSERT_EQ(hieroglyphs->companions().size(), 1u);
    // The second to last list given to init becomes the sprites and the last one the companions,
    // so "glyph" is expected here and "shine" among the companions.
    EXPECT_EQ(hieroglyphs->sprites()[0], value<lyr::Sprite2D*>("glyph"));
    EXPECT_EQ(hieroglyphs->sprites()[0]->color(), lyr::AColor(9, 8, 7, 6));
    // setColor on the group colours its sprites and leaves the companions alone, so these must
    // still have the colour of a newly built sprite.
    EXPECT_EQ(hieroglyphs->companions()[0]->color(), lyr::Sprite2D().color());

    // The objects inherit from their constructor; a method checks the class of `this`.
    EXPECT_EQ(text("'' + (Object.getPrototypeOf(Object.getPrototypeOf(s)) === SFXSpanningSprite)"), "true");
    // A result of 0 means that the error text begins with this message; whatever follows it is
    // left open. Without the class check the method would treat a circulation object as a sprite.
    EXPECT_EQ(error("s.setArea.call(c, new lyr.Rect2D(0, 0, 1, 1));").find("TypeError: Invalid type passed as this"),
              0u);
    // The same check with the roles exchanged, a sprite passed to a method of the circulation
    // class.
    EXPECT_EQ(error("c.setMaxTime.call(s, 1);").find("TypeError: Invalid type passed as this"), 0u);
}

// These objects are made by natives instead of constructors, so the script gets a pointer whose
// methods come from the class binding. Values given at creation are changed by setters afterwards,
// and the checks expect the later ones.
TEST_F(EffectNatives, PointersTheNativesReturnAnswerTheirBindingsMethods)
{
    // The raw string is cut in two so that the shared smoke parameters can be put in as the last
    // argument.
    run(std::string(R"(
        var m = make_and_return_spanning_sprite(scene, 'sky', new lyr.Rect2D(0, 0, 10, 10), 0, 0, {x: 0, y: 0});
        m.setOptions('clouds');
        m.setVisible(false);
        var f = make_smoke_fountain(scene, 4, 'smoke', new lyr.AColor(1, 2, 3, 4), null, {x: 1, y: 2}, 10, 20, 0.5);
        f.setHeight(30);
        f.setPoint({x: 7, y: 8});
        f.setColor(new lyr.AColor(5, 6, 7, 8));
        f.run();
        var g = make_wandering_smoke_cloud_generator(scene, 5, 'smoke', new lyr.AColor(1, 1, 1, 1), null, )") +
        smokeParameters + R"();
        g.setSpawnLimits(7, 8);
        g.setColor(new lyr.AColor(2, 2, 2, 2));
        g.run();
    )");
    // The spanning sprite is in the scene; the fountain and the generator wait for their add natives.
    ASSERT_EQ(scene->objectCount(), 1u);
    auto* sprite = value<sfx::SpanningSprite*>("m");
    EXPECT_EQ(scene->objects()[0], sprite);
    EXPECT_EQ(std::string(sprite->options()), "clouds");
    EXPECT_FALSE(sprite->visible());

    auto* fountain = value<sfx::SmokeFountain*>("f");
    ASSERT_NE(fountain, nullptr);
    ASSERT_EQ(fountain->puffs().size(), 4u);
    for (const sfx::SmokeFountain::State& puff : fountain->puffs()) {
        EXPECT_EQ(std::string(puff.sprite->optionsName()), "smoke");
        // The fountain was made with (1, 2, 3, 4) and then recoloured. Its four puffs existed by
        // then, so setColor has to pass the colour on to each of them.
        EXPECT_EQ(puff.sprite->color(), lyr::AColor(5, 6, 7, 8));
    }
    EXPECT_EQ(fountain->point(), lyr::Point2D(7, 8));
    // The height went from 10 to 30 through setHeight, while the period of 20 and the smallest
    // scale of 0.5 below are still the values given at creation.
    EXPECT_EQ(fountain->height(), 30);
    EXPECT_EQ(fountain->period(), 20);
    EXPECT_EQ(fountain->minimumScale(), 0.5);

    auto* generator = value<sfx::WanderingSmokeCloudGenerator*>("g");
    ASSERT_NE(generator, nullptr);
    // setSpawnLimits replaced the pair [1, 2] that came in under "limits".
    EXPECT_EQ(generator->spawnLimits(), (lyr::Pair<double, double>{7, 8}));
    ASSERT_EQ(generator->clouds().size(), 5u);
    for (const sfx::WanderingSmokeCloudGenerator::State& cloud : generator->clouds()) {
        EXPECT_EQ(cloud.sprite->color(), lyr::AColor(2, 2, 2, 2));
    }
    // Methods only: no scene node methods.
    EXPECT_EQ(text("typeof f.setVisible + ',' + typeof g.setVisible"), "undefined,undefined");

    // The make natives take the scene but leave their object out of it; these two calls put them
    // in, in this order, behind the sprite that is already there.
    run("add_smoke_fountain(scene, f); add_wandering_smoke_cloud_generator(scene, g);");
    ASSERT_EQ(scene->objectCount(), 3u);
    EXPECT_EQ(scene->objects()[1], fountain);
    EXPECT_EQ(scene->objects()[2], generator);
}

// Checks which fault is reported when there are several, and that the same call fails in two ways:
// in C++ with a detailed exception, in script with a general error. The second half shows which
// resources a generator can do without.
TEST_F(EffectNatives, SmokeCloudGeneratorChecksItsParametersAndOptions)
{
    struct Case
    {
        const char* name;
        const char* parameters;
        const char* options;
        const char* message;
    };
    // The first two cases have two faults each and fix the order of the checks: "limits" is tested
    // for presence and then for its two values before "delay_times" is looked at. Messages are
    // compared whole, so their spacing and wording count.
    const Case cases[] = {
        {"limits missing, delay_times too", "{movement_times: [1, 2]}", "smoke",
         "Required  key limits no found in params in make_wandering_smoke_cloud_generator"},
        {"limits of three, delay_times missing", "{limits: [1, 2, 3], movement_times: [1, 2]}", "smoke",
         "Required  key limits contains other amount of values than 2 in make_wandering_smoke_cloud_generator"},
        {"movement_times of three", "{limits: [1, 2], movement_times: [1, 2, 3], delay_times: [1, 2]}", "smoke",
         "Required  key movement_times contains other amount of values than 2 in "
         "make_wandering_smoke_cloud_generator"},
        {"delay_times empty", "{limits: [1, 2], movement_times: [1, 2], delay_times: []}", "smoke",
         "Required  key delay_times contains other amount of values than 2 in make_wandering_smoke_cloud_generator"},
        {"unknown options", smokeParameters, "no such smoke", "Unable to find options: no such smoke"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parentheses make the braces an object expression; at the start of a statement they
        // would be read as a block.
        const Parameters parameters = value<Parameters>(std::string("(") + c.parameters + ")");
        try {
            // Nothing should be returned here. If a generator is made after all, delete frees it
            // and the next line records the failure.
            delete game::natives::newWanderingSmokeCloudGenerator(game, scene.get(), 3, c.options, lyr::AColor(),
                                                                   nullptr, parameters);
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // The script sees just the general message of the call layer; the detail checked above
        // stays on the C++ side.
        EXPECT_EQ(error(std::string("var made = make_wandering_smoke_cloud_generator(scene, 3, '") + c.options +
                        "', new lyr.AColor(), null, " + c.parameters + ");"),
                  "Error: Caught exception while calling function");
    }
    // The "var" declares the name, but each assignment was cut short by the error, so it has no
    // value after all cases.
    EXPECT_EQ(text("typeof made"), "undefined");

    // Options are enough: a missing texture still makes a generator.
    struct Made
    {
        const char* options;
        lyr::Sprite2D::Options* found;
        lyr::Texture* texture;
    };
    // The expected texture is null for "orphan"; the rest of the generator has to come out the
    // same for both.
    for (const Made& made : {Made{"smoke", smoke, texture}, Made{"orphan", orphan, nullptr}}) {
        SCOPED_TRACE(made.options);
        run(std::string("var g = make_wandering_smoke_cloud_generator(scene, 6, '") + made.options +
            "', new lyr.AColor(1, 2, 3, 4), null, " + smokeParameters + ");");
        auto* generator = value<sfx::WanderingSmokeCloudGenerator*>("g");
        ASSERT_NE(generator, nullptr);
        ASSERT_EQ(generator->clouds().size(), 6u);
        for (const sfx::WanderingSmokeCloudGenerator::State& cloud : generator->clouds()) {
            EXPECT_EQ(cloud.sprite->texture(), made.texture);
            // The coordinates come from the options themselves, so they are right even when there
            // is no texture to go with them.
            EXPECT_EQ(cloud.sprite->textureCoordinates(), made.found->TextureRectangle);
            EXPECT_EQ(cloud.sprite->color(), lyr::AColor(1, 2, 3, 4));
        }
        // With 1 to 6 as values, the three pairs show that each key ends up in its own range and
        // with its two numbers in order.
        EXPECT_EQ(generator->spawnLimits(), (lyr::Pair<double, double>{1, 2}));
        EXPECT_EQ(generator->movementTimeRange(), (lyr::Pair<double, double>{3, 4}));
        EXPECT_EQ(generator->delayRange(), (lyr::Pair<double, double>{5, 6}));
    }
    // Two generators were made, but neither was given to an add native.
    EXPECT_EQ(scene->objectCount(), 0u);
}

// Layout values from script are brought into the range 0 to 2: anything below becomes 0 and
// anything above becomes 2. Both natives that create a spanning sprite go through the same cases,
// so they cannot drift apart.
TEST_F(EffectNatives, SpanningSpritesClampTheirLayouts)
{
    struct Case
    {
        const char* name;
        const char* horizontal;
        const char* vertical;
        int expectedHorizontal;
        int expectedVertical;
    };
    // The last case shows that the clamping must not start from a wrapped number. 1e12 reduced to
    // 32 bits would be -727379968 and end as 0, but 2 is expected; -1e12 would come out positive
    // and end as 2 instead of 0.
    const Case cases[] = {
        {"7 and -1", "7", "-1", 2, 0},
        {"-5 and 7", "-5", "7", 0, 2},
        {"within", "1", "2", 1, 2},
        {"beyond 32 bits", "1e12", "-1e12", 2, 0},
    };
    for (const char* native : {"add_spanning_sprite", "make_and_return_spanning_sprite"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(native) + ": " + c.name);
            run(std::string("var made = ") + native + "(scene, 'sky', new lyr.Rect2D(1, 2, 3, 4), " + c.horizontal +
                ", " + c.vertical + ", {x: 5, y: 6});");
            std::vector<sfx::SpanningSprite*> sprites = nodes<sfx::SpanningSprite>();
            ASSERT_FALSE(sprites.empty());
            // Sprites of earlier cases stay in the scene, so the one just made is the last.
            sfx::SpanningSprite* sprite = sprites.back();
            EXPECT_EQ(sprite->horizontalLayout(), c.expectedHorizontal);
            EXPECT_EQ(sprite->verticalLayout(), c.expectedVertical);
            EXPECT_EQ(std::string(sprite->options()), "sky");
            EXPECT_EQ(sprite->area(), lyr::Rect2D(1, 2, 3, 4));
            EXPECT_EQ(sprite->basicOffset(), lyr::Point2D(5, 6));
            EXPECT_EQ(sprite->scene(), scene.get());
            const bool returns = std::string(native) == "make_and_return_spanning_sprite";
            // The adding native returns nothing, which reads as a null pointer; the other one must
            // return the very sprite that it put into the scene.
            EXPECT_EQ(value<sfx::SpanningSprite*>("made"), returns ? sprite : nullptr);
        }
    }

    run("add_panning_sprite(scene, 'haze', new lyr.Rect2D(0, 0, 8, 8), {x: 1, y: 0}, 500);");
    std::vector<sfx::PanningSprite*> panning = nodes<sfx::PanningSprite>();
    ASSERT_EQ(panning.size(), 1u);
    EXPECT_EQ(std::string(panning[0]->options()), "haze");
    EXPECT_EQ(panning[0]->area(), lyr::Rect2D(0, 0, 8, 8));
    EXPECT_EQ(panning[0]->scene(), scene.get());
    // The natives give the scene right after init: the sprites keep their texture through it.
    EXPECT_EQ(nodes<sfx::SpanningSprite>().back()->innerSprite()->texture(), texture);
    // A panning sprite draws through several inner sprites, and each of them needs both the
    // texture and the scene.
    for (lyr::Sprite2D* quadrant : panning[0]->quadrants()) {
        EXPECT_EQ(quadrant->texture(), texture);
        EXPECT_EQ(quadrant->scene(), scene.get());
    }

    // An unknown name leaves the sprite without options and without its area.
    run("add_spanning_sprite(scene, 'no such options', new lyr.Rect2D(1, 2, 3, 4), 0, 0, {x: 0, y: 0});");
    // The sprite is added even though its options are unknown, so it is now the newest one in the
    // scene.
    sfx::SpanningSprite* unknown = nodes<sfx::SpanningSprite>().back();
    EXPECT_EQ(std::string(unknown->options()), "");
    EXPECT_EQ(unknown->area(), lyr::Rect2D());
    EXPECT_EQ(unknown->innerSprite()->texture(), nullptr);
}

// A null scene or effect must end in one WARNING naming the native, with no script error and no
// node added. Natives that would return an object give null, the others undefined.
TEST_F(EffectNatives, NullScenesAndEffectsDoNothing)
{
    // Valid effects, so that in the calls below the null argument is the one thing wrong.
    run(std::string("var f = make_smoke_fountain(scene, 1, 'smoke', new lyr.AColor(), null, {x: 0, y: 0}, 1, 2, 3);"
                    "var g = make_wandering_smoke_cloud_generator(scene, 1, 'smoke', new lyr.AColor(), null, ") +
        smokeParameters + ");");
    struct Case
    {
        const char* native;
        const char* call;
        const char* result;
    };
    const Case cases[] = {
        {"add_panning_sprite", "add_panning_sprite(null, 'haze', new lyr.Rect2D(0, 0, 1, 1), {x: 1, y: 0}, 1)",
         "undefined"},
        {"add_spanning_sprite", "add_spanning_sprite(null, 'sky', new lyr.Rect2D(0, 0, 1, 1), 0, 0, {x: 0, y: 0})",
         "undefined"},
        {"make_and_return_spanning_sprite",
         "make_and_return_spanning_sprite(null, 'sky', new lyr.Rect2D(0, 0, 1, 1), 0, 0, {x: 0, y: 0})", "null"},
        {"start_waving_action_hint",
         "start_waving_action_hint(null, ['hint_en'], 1, 2, 1, 2, 3, 4, 5, new lyr.AColor())", "undefined"},
        // The scene is checked before the parameters.
        {"make_wandering_smoke_cloud_generator",
         "make_wandering_smoke_cloud_generator(null, 1, 'smoke', new lyr.AColor(), null, {})", "null"},
        {"make_smoke_fountain",
         "make_smoke_fountain(null, 1, 'smoke', new lyr.AColor(), null, {x: 0, y: 0}, 1, 2, 3)", "null"},
        {"add_wandering_smoke_cloud_generator", "add_wandering_smoke_cloud_generator(null, g)", "undefined"},
        {"add_wandering_smoke_cloud_generator", "add_wandering_smoke_cloud_generator(scene, null)", "undefined"},
        {"add_smoke_fountain", "add_smoke_fountain(null, f)", "undefined"},
        {"add_smoke_fountain", "add_smoke_fountain(scene, null)", "undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        LogCapture log;
        // Joining with an empty string turns the result into text, which keeps "null" and
        // "undefined" apart.
        EXPECT_EQ(text(std::string("'' + ") + c.call), c.result);
        const std::vector<gametesting::Logged> warnings = log.atLeast(lyr::log::WARNING);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].priority, lyr::log::WARNING);
        EXPECT_NE(warnings[0].text.find(c.native), std::string::npos);
    }
    // Checked after all the calls, so it also covers the two in which the scene was valid and the
    // effect null.
    EXPECT_EQ(scene->objectCount(), 0u);
}

// A picture that cannot be found drops the hint as a whole, with one CRITICAL entry. No error
// reaches the script, which simply goes on.
TEST_F(EffectNatives, WavingActionHintIsDroppedWhenItsPicturesAreMissing)
{
    struct Case
    {
        const char* names;
        const char* critical;  // empty: the hint is added
    };
    // In the first case "hint_en" is fine and the second name is not: one bad picture is enough.
    // "orphan" gets one step further, its options are found and its texture is not, hence the
    // other message.
    const Case cases[] = {
        {"['hint_en', 'no such hint']", "Exception, when creating hint: Unable to find options:no such hint"},
        {"['orphan']", "Exception, when creating hint: Unable to find texture:no such texture"},
        {"['hint_en', 'smoke']", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        LogCapture log;
        run(std::string("start_waving_action_hint(scene, ") + c.names +
            ", 2, 3, 100, 200, 300, 400, 5, new lyr.AColor(1, 2, 3));");
        const std::vector<gametesting::Logged> critical = log.atLeast(lyr::log::CRITICAL);
        if (*c.critical != '\0') {
            ASSERT_EQ(critical.size(), 1u);
            EXPECT_EQ(critical[0].text, c.critical);
        } else {
            EXPECT_TRUE(critical.empty());
        }
    }
    std::vector<sfx::WavingActionHint*> hints = nodes<sfx::WavingActionHint>();
    // Three calls were made, and just the last may have left a hint. A second one would mean that
    // a failed call still added its node.
    ASSERT_EQ(hints.size(), 1u);
    // 2 strips per half wave and 3 waves, and the extra strip; the two pictures.
    EXPECT_EQ(hints[0]->strips().size(), 13u);
    // The options objects are compared by address and in the order of the names given by the
    // script.
    EXPECT_EQ(hints[0]->pictures(), (lyr::Vector<lyr::Sprite2D::Options*>{hint, smoke}));
    EXPECT_EQ(hints[0]->scene(), scene.get());
}

// Follows a ring from its start to just before its end, to the end, and well past it. Its text
// must be evaluated once, at the end, and the step must then be gone from the pipeline, also when
// the text is empty or throws.
TEST_F(EffectNatives, WhiteRingsEvaluateTheirTextOnceAtTheEndAndLeave)
{
    struct Case
    {
        const char* name;
        const char* code;
        const char* warning;  // empty: none
    };
    // The code is placed between single quotes in the call below, so a text in this table has to
    // use double quotes for its own strings.
    const Case cases[] = {
        {"a text", "rings = rings + 1;", ""},
        {"an empty text", "", ""},
        {"a failing text", "throw new Error(\"ring failed\");", "Failed to evaluate script:"},
    };
    // Counts evaluations over all cases; it is set once, outside the loop, and read after it.
    run("var rings = 0;");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        run(std::string("run_white_ring_animation(300, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, '") + c.code + "');");
        sfx::WhiteRingAnimation* ring = whiteRing();
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->duration(), 300);
        // After the duration the call takes three middle ratios and then three widths. Ring 2 thus
        // has the third value, 0.3, and ring 0 has the fourth, 0.4, as its width.
        EXPECT_EQ(ring->ring(2).middleWayRatio(), 0.3);
        EXPECT_EQ(ring->ring(0).widthRatio(), 0.4);
        EXPECT_EQ(ring->ring(1).duration(), 300);
        // 299 of 300 have passed, so the ring must still be there; the next frame of 1 brings it
        // to exactly 300, which already counts as the end.
        frame(299);
        EXPECT_EQ(whiteRing(), ring);
        frame(1);
        EXPECT_EQ(whiteRing(), nullptr);
        // A long frame after the end gives a second evaluation the chance to show itself in the
        // counter or the log.
        frame(1000);
        const std::vector<gametesting::Logged> warnings = log.atLeast(lyr::log::WARNING);
        if (*c.warning != '\0') {
            ASSERT_FALSE(warnings.empty());
            EXPECT_EQ(warnings[0].priority, lyr::log::WARNING);
            EXPECT_EQ(warnings[0].text, c.warning);
        } else {
            EXPECT_TRUE(warnings.empty());
        }
    }
    // Just the first case raises the counter, so 1 means that its text ran a single time.
    EXPECT_EQ(text("'' + rings"), "1");
}

// A duration that is not a finite number is taken as 0, with a WARNING: the rings end at once and their text runs.
TEST_F(EffectNatives, AWhiteRingWithoutAFiniteDurationEndsAtOnce)
{
    for (const char* duration : {"NaN", "Infinity", "-Infinity"}) {
        SCOPED_TRACE(duration);
        // Reset for each duration, so a "true" left by the round before cannot pass for this one's
        // result.
        run("var ended = false;");
        LogCapture log;
        run(std::string("run_white_ring_animation(") + duration + ", 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 'ended = true;');");
        // Even with a duration of 0 the ring is started as usual; it ends when frames run, not
        // inside the call.
        ASSERT_NE(whiteRing(), nullptr);
        EXPECT_EQ(whiteRing()->duration(), 0);
        frame(1);
        frame(1);
        EXPECT_EQ(whiteRing(), nullptr);
        EXPECT_EQ(text("'' + ended"), "true");
        const std::vector<gametesting::Logged> warnings = log.atLeast(lyr::log::WARNING);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].text,
                  "run_white_ring_animation: a duration that is not a finite number (argument 1) is taken as 0");
    }
}

// A ring's text is evaluated in the game's context, so a ring that is still running has to leave
// the renderer's pipeline when the game is deleted.
TEST_F(EffectNatives, WhiteRingsLeaveWithTheirGame)
{
    run("run_white_ring_animation(100, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 'ended = true;');");
    ASSERT_NE(whiteRing(), nullptr);
    delete game;
    // Cleared so that no later step of the fixture uses or deletes the game a second time.
    game = nullptr;
    EXPECT_EQ(whiteRing(), nullptr);
    // Together the two frames go past the ring's 100. A step left behind would reach its end here
    // and try to evaluate its text without a game.
    frame(50);
    frame(100);
}

// Sets up the balls entirely through natives and reads them back from the game's process, which
// shows that the natives work on that one object. It then starts them twice, resets them and
// builds them anew.
TEST_F(EffectNatives, MovingBallNativesReachTheGameplayProcesssBalls)
{
    // A folder of two frames of 48 x 40, under their coordinate names.
    lyr::resource::Folder* root = renderer.tree("")->root();
    // The slash in the name places the frames in a folder "balls", which the cache native is given
    // below. The corner sets the second frame's texture 48 to the right of the first, so the two
    // can be told apart.
    for (const auto& [name, corner] : {std::pair<const char*, double>{"balls/x0y0z0", 0},
                                       std::pair<const char*, double>{"balls/x100y0z0", 48}}) {
        auto* frame = new lyr::Sprite2D::Options();
        frame->Rectangle = lyr::Rect2D(0, 0, 48, 40);
        frame->TextureRectangle = lyr::Rect2D(corner, 0, corner + 48, 40);
        ASSERT_TRUE(root->addResource(name, frame, true));
    }
    // Within each call the numbers differ from one another, so arguments stored in the wrong order
    // are noticed.
    run(R"(
        reset_moving_balls();
        build_moving_balls_coordinate_caches('balls');
        set_moving_balls_pivot_points({x: 1, y: 2}, {x: 3, y: 4}, {x: 5, y: 6}, 7);
        set_moving_balls_center_max_values(1, 2, 3);
        set_moving_balls_gate_limit(4, 5, 6);
        init_moving_balls_properties(1, 2, 3, 4, 5, 6, 7);
        set_moving_balls_spawn_limits(8, 9.5);
        set_moving_balls_colors(new lyr.AColor(1, 2, 3, 4));
    )");
    sfx::MovingTransparentBalls* balls = game->gameplayProcess()->getMovingBallsFromBackground();
    EXPECT_EQ(balls->frameCache().size(), 2u);
    EXPECT_EQ(balls->smallestXBucket(), 0);
    // The frames at x0 and x100 fall into buckets 0 and 1, which are therefore the smallest and
    // the largest.
    EXPECT_EQ(balls->largestXBucket(), 1);
    EXPECT_EQ(balls->fetchBasicSize(), lyr::Size2D(48, 40));
    // An x of 150 has no frame of its own and gets the one at x100, whose texture starts at 48 and
    // is 48 wide: 48 to 96.
    EXPECT_EQ(balls->fetchTexCoords(150, 0, 0), lyr::Rect2D(48, 0, 96, 40));
    // The centre is the second point, the y pivot the third.
    EXPECT_EQ(balls->xPivot(), lyr::Point2D(1, 2));
    EXPECT_EQ(balls->centre(), lyr::Point2D(3, 4));
    EXPECT_EQ(balls->yPivot(), lyr::Point2D(5, 6));
    EXPECT_EQ(balls->horizonHeight(), 7);
    EXPECT_EQ(balls->centerMaxValues(), lyr::Point3D(1, 2, 3));
    EXPECT_EQ(balls->gateLimit(), lyr::Point3D(4, 5, 6));
    // The seven arguments of the init native follow in order: shortest and longest duration,
    // shortest and longest period, wobbles, number of balls, sides.
    EXPECT_EQ(balls->minDuration(), 1);
    EXPECT_EQ(balls->maxDuration(), 2);
    EXPECT_EQ(balls->minPeriod(), 3);
    EXPECT_EQ(balls->maxPeriod(), 4);
    EXPECT_EQ(balls->maxWobbles(), 5u);
    EXPECT_EQ(balls->ballCount(), 6u);
    EXPECT_EQ(balls->maxSides(), 7u);
    EXPECT_EQ(balls->spawnLimit(), 8u);
    EXPECT_EQ(balls->respawnWait(), 9.5);
    // Sprites and states are kept as two lists, and both must have one entry for each of the 6
    // balls.
    ASSERT_EQ(balls->sprites().size(), 6u);
    ASSERT_EQ(balls->ballStates().size(), 6u);
    for (const lyr::Sprite2D* sprite : balls->sprites()) {
        EXPECT_EQ(sprite->color(), lyr::AColor(1, 2, 3, 4));
        EXPECT_EQ(std::string(sprite->textureName()), "background1_balls/texture");
        EXPECT_EQ(sprite->textureCoordinates(), lyr::Rect2D(0, 0, 48, 40));
        EXPECT_FALSE(sprite->visible());
    }

    // Their process joins the gameplay pipeline, never the renderer's; a second start adds none and lists no
    // sprite twice.
    lyr::pipeline::Pipeline* gameplay = game->gameplayProcess()->gameplayPipeline();
    // Taken before the start, so that the checks below measure what the call adds and do not
    // depend on what the game had put there already.
    const size_t gameplaySteps = gameplay->userSteps().size();
    const size_t rendererSteps = renderer.pipeline()->userSteps().size();
    const unsigned int nodes = scene->objectCount();
    run("start_moving_balls(scene);");
    EXPECT_EQ(gameplay->userSteps().size(), gameplaySteps + 1);
    EXPECT_EQ(renderer.pipeline()->userSteps().size(), rendererSteps);
    EXPECT_EQ(scene->objectCount(), nodes + 6);
    run("start_moving_balls(scene);");
    EXPECT_EQ(gameplay->userSteps().size(), gameplaySteps + 1);
    EXPECT_EQ(scene->objectCount(), nodes + 6);
    // Here null is refused by the argument conversion, with a TypeError, unlike the natives above
    // that log a WARNING and return. The step count after it shows that the balls were left as
    // they were.
    EXPECT_EQ(error("start_moving_balls(null);").find("TypeError: Invalid type passed for argument #1"), 0u);
    EXPECT_EQ(gameplay->userSteps().size(), gameplaySteps + 1);

    // reset detaches the sprites' textures and keeps the name to find them by again.
    run("reset_moving_balls();");
    EXPECT_EQ(std::string(balls->sprites()[0]->textureName()), "background1_balls/texture");
    run("init_moving_balls_properties(1, 2, 3, 4, 5, 2, 7);");
    // Building again replaces the 6 sprites by the 2 asked for now instead of adding to them.
    ASSERT_EQ(balls->sprites().size(), 2u);
    EXPECT_EQ(std::string(balls->sprites()[0]->textureName()), "background1_balls/texture");
}

// A count beyond its native's bound (-1 reads as 4294967295, 1e308 and 4294967296 as 2147483647) is refused with a
// WARNING naming the native, the argument and the value: nothing is built and the game goes on.
TEST_F(EffectNatives, CountsBeyondTheirBoundAreRefusedAndBuildNothing)
{
    // Each case is a call with one count out of range and the exact WARNING expected for it.
    struct Case
    {
        std::string code;
        std::string warning;
    };
    // Stops before argument 5, so a case adds the wobbles, the number of balls and the sides. With
    // "2, -1, 6)" the 2 is within its bound and the -1 is argument 6, the one to be refused.
    const std::string balls = "init_moving_balls_properties(6, 12, 1.5, 4, ";
    const std::string fountain = "make_smoke_fountain(scene, ";
    const std::string fountainRest = ", 'smoke', new lyr.AColor(), null, {x: 0, y: 0}, 1, 2, 3)";
    // Stops before arguments 3 and 4, the two counts of the hint that have a bound; the remaining
    // arguments are in hintRest.
    const std::string hint = "start_waving_action_hint(scene, ['hint_en'], ";
    const std::string hintRest = ", 1, 2, 3, 4, 5, new lyr.AColor())";
    // The messages show the number as the script gave it, -1 or 1e+308, not what is left after a
    // conversion to an integer. The check thus has to see the value before it is converted.
    const Case cases[] = {
        {balls + "2, -1, 6)", "init_moving_balls_properties (argument 6): a count of -1 is outside 0 to 60: refused"},
        {balls + "2, 1e308, 6)",
         "init_moving_balls_properties (argument 6): a count of 1e+308 is outside 0 to 60: refused"},
        {balls + "2, 4294967296, 6)",
         "init_moving_balls_properties (argument 6): a count of 4294967296 is outside 0 to 60: refused"},
        {balls + "2, 61, 6)", "init_moving_balls_properties (argument 6): a count of 61 is outside 0 to 60: refused"},
        {balls + "-1, 6, 6)", "init_moving_balls_properties (argument 5): a count of -1 is outside 0 to 20: refused"},
        {balls + "1e308, 6, 6)",
         "init_moving_balls_properties (argument 5): a count of 1e+308 is outside 0 to 20: refused"},
        {fountain + "-1" + fountainRest, "make_smoke_fountain (argument 2): a count of -1 is outside 0 to 80: refused"},
        {fountain + "4294967296" + fountainRest,
         "make_smoke_fountain (argument 2): a count of 4294967296 is outside 0 to 80: refused"},
        {std::string("make_wandering_smoke_cloud_generator(scene, -1, 'smoke', new lyr.AColor(), null, ") +
             smokeParameters + ")",
         "make_wandering_smoke_cloud_generator (argument 2): a count of -1 is outside 0 to 30: refused"},
        {std::string("make_wandering_smoke_cloud_generator(scene, 1e308, 'smoke', new lyr.AColor(), null, ") +
             smokeParameters + ")",
         "make_wandering_smoke_cloud_generator (argument 2): a count of 1e+308 is outside 0 to 30: refused"},
        {hint + "-1, 2" + hintRest, "start_waving_action_hint (argument 3): a count of -1 is outside 0 to 60: refused"},
        {hint + "6, 4294967296" + hintRest,
         "start_waving_action_hint (argument 4): a count of 4294967296 is outside 0 to 20: refused"},
    };
    sfx::MovingTransparentBalls* moving = game->gameplayProcess()->getMovingBallsFromBackground();
    // State before the refused calls. It must be the same after each one, so a refusal may not
    // come after part of the work is done.
    const unsigned int ballCount = moving->ballCount();
    const size_t sprites = moving->sprites().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        LogCapture log;
        // A refused count gives undefined even for the natives that return an object; a null
        // scene, by contrast, gives null from the same natives.
        EXPECT_EQ(text("'' + " + c.code), "undefined");
        const std::vector<gametesting::Logged> warnings = log.atLeast(lyr::log::WARNING);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].text, c.warning);
        EXPECT_EQ(moving->ballCount(), ballCount);
        EXPECT_EQ(moving->sprites().size(), sprites);
        EXPECT_EQ(scene->objectCount(), 0u);
    }

    // At the bounds, all is built.
    LogCapture log;
    // The bounds themselves are allowed: 20 wobbles, 60 balls, 80 puffs, and 60 and 20 for the
    // hint, all without a WARNING.
    run(balls + "20, 60, 6); var f = " + fountain + "80" + fountainRest + "; " + hint + "60, 20" + hintRest + ";");
    EXPECT_TRUE(log.atLeast(lyr::log::WARNING).empty());
    EXPECT_EQ(moving->maxWobbles(), 20u);
    EXPECT_EQ(moving->sprites().size(), 60u);
    EXPECT_EQ(text("'' + (f !== null)"), "true");
    // The hint is the one node: the fountain was made but not added, and the balls enter a scene
    // when they are started.
    EXPECT_EQ(scene->objectCount(), 1u);
}

// Covers the handover of ownership from script to scene, in three situations: an addition that has
// to wait in the queue, an object the script drops after adding it, and a class that is registered
// twice.
TEST_F(EffectNatives, NodesBelongToTheScriptUntilASceneTakesThem)
{
    // Added while the scene walks its nodes: queued, applied after the walk.
    scene->beginWalk();
    run("add_spanning_sprite(scene, 'sky', new lyr.Rect2D(0, 0, 1, 1), 0, 0, {x: 0, y: 0});"
        "add_panning_sprite(scene, 'haze', new lyr.Rect2D(0, 0, 1, 1), {x: 1, y: 0}, 1);");
    // Both calls have returned by now, so until the walk ends it is the queue that must keep the
    // two sprites alive.
    EXPECT_EQ(scene->objectCount(), 0u);
    scene->endWalk();
    ASSERT_EQ(scene->objectCount(), 2u);

    // A fountain the script lets go of after adding it lives on in the scene; one it never adds is freed.
    run("(function() {"
        "  var f = make_smoke_fountain(scene, 1, 'smoke', new lyr.AColor(), null, {x: 0, y: 0}, 1, 2, 3);"
        "  add_smoke_fountain(scene, f);"
        "  make_smoke_fountain(scene, 1, 'smoke', new lyr.AColor(), null, {x: 0, y: 0}, 1, 2, 3);"
        "  new SFXSpanningSprite();"
        "})();");
    // The function has returned and its local variables are gone, so the collector can release
    // what the script alone still held.
    collectGarbage();
    // The two sprites from the queue and the one fountain that was added; the objects that were
    // just created do not count.
    ASSERT_EQ(scene->objectCount(), 3u);
    for (lyr::SceneNode* node : scene->objects()) {
        // The scene's own reference is the one left. A higher count would mean that a script
        // wrapper or the queue still holds the node, and it would then outlive its scene.
        EXPECT_EQ(node->refsCount(), 1);
    }

    // Registering a class a second time keeps the first binding.
    LogCapture log;
    game::natives::registerEffectClasses(game->context());
    // One WARNING for each of the four effect classes that the script builds with "new".
    EXPECT_EQ(log.atLeast(lyr::log::WARNING).size(), 4u);
    EXPECT_EQ(text("typeof new SFXSpanningSprite().setArea"), "function");
}

} // namespace
