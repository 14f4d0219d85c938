/*
 * Runs the concrete animation types one by one and compares the values they write with
 * hand-computed ones. A helper compiles an instance the way a start does, after which the tests
 * call the animation with chosen times and read the object back, so no clock is involved. One
 * geometry test goes through the animation process with a manual clock to cover restarting on
 * other objects. Loading from JSON is checked next to the values, including what a failed load
 * leaves behind. Targets range from a plain node, reached by property name, to sprites, labels,
 * scenes and custom objects, which have setters of their own.
 */
#include "animations/animationsanimations.h"
#include "animations/animationscamera.h"
#include "animations/animationscolor.h"
#include "animations/animationsfont.h"
#include "animations/animationsgeometry.h"
#include "animations/animationsinstance.h"
#include "animations/animationsmovement.h"
#include "animations/animationstexture.h"
#include "animations/registration.h"
#include "animations/setstate.h"
#include "animations/textlimit.h"
#include "custom/customobject.h"
#include "db/jsonreaders.h"
#include "fakebody.h"
#include "gl/camera.h"
#include "os/clock.h"
#include "render/renderer.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "../scene/stubfont.h"
#include "testobjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{

using namespace lyr::animations;
using lyr::Point2D;
using lyr::Rect2D;

constexpr double pi = std::numbers::pi;

// A parse error is reported as a test failure together with the text, but the value is still
// returned and the test goes on.
picojson::value json(const std::string& text)
{
    std::string error;
    picojson::value v = picojson::parse_string(text, &error);
    EXPECT_EQ("", error) << text;
    return v;
}

/// An instance of the animation on the object, compiled as a start compiles it (no process). The
/// animations of these tests live on the stack: the extra reference keeps the instance from
/// deleting them.
struct Bound
{
    // Animation and object have to be set before the start, and the command is made for this
    // particular object. The registration comes first because the choice of command depends on the
    // classes known by then.
    Bound(Animation* animation, lyr::db::Object* object)
    {
        registerDefaultClasses();
        // This reference is not given back here. An animation created on the heap needs a matching
        // release in the test, as the texture list test does.
        animation->addRef();
        instance->setAnimation(animation);
        instance->setObject(object);
        instance->setStateCommand(animation->stateCommand(object), true);
        animation->start(instance.get());
    }
    // The member initializer runs before the constructor's body, so the instance already exists
    // when it is filled in.
    lyr::Ref<Instance> instance = lyr::makeRef<Instance>();
};

// Covers linear progress, rounding of the coordinates, and easing curves that leave the range from
// 0 to 1.
TEST(Movement, StraightLineWithAndWithoutClamping)
{
    auto node = lyr::makeRef<animtest::Node>();
    SimpleMovement move;
    move.setTime(1000);
    move.setStartingPoint(Point2D(0, 0));
    move.setEndingPoint(Point2D(100, 50));
    Bound bound(&move, node.get());
    move.setState(bound.instance.get(), 250);
    EXPECT_EQ(Point2D(25, 12.5), node->center());
    move.setState(bound.instance.get(), 1000);
    EXPECT_EQ(Point2D(100, 50), node->center());
    move.setClampFloatingPoints(true);
    move.setState(bound.instance.get(), 250);
    // At a quarter of the way the raw point is (25, 12.5); clamping rounds it to whole numbers,
    // here 12.5 up to 13.
    EXPECT_EQ(Point2D(25, 13), node->center());
    // Back easing overshoots the end; a circle curve past the end is not a number and sets nothing.
    move.setClampFloatingPoints(false);
    move.setEasing(new easing::Function(easing::ATTT_OutBack, 1.70158, 0));
    move.setState(bound.instance.get(), 700);
    EXPECT_GT(node->center().x(), 100);
    // At 1500 of 1000 the progress is 1.5, and the curve takes the root of 1 - 2.25, which is
    // negative.
    move.setEasing(new easing::Function(easing::ATTT_InCirc, 0, 0));
    // Remembered because the node must stay exactly where the previous curve left it.
    const Point2D before = node->center();
    move.setState(bound.instance.get(), 1500);
    EXPECT_EQ(before, node->center());
}

// A sprite is moved through a method call instead of its area property, and the angle set
// beforehand must survive.
TEST(Movement, SpritesMoveByTheirOwnSetterAndKeepTheirAngle)
{
    auto sprite = lyr::makeRef<lyr::Sprite2D>();
    sprite->setArea(Rect2D(0, 0, 20, 10));
    sprite->setAngle(0.5);
    SimpleMovement move;
    move.setTime(1000);
    move.setEndingPoint(Point2D(100, 50));
    Bound bound(&move, sprite.get());
    // The cast succeeds only for the sprite's own command type, so falling back to the property
    // would be noticed here.
    EXPECT_NE(nullptr, dynamic_cast<setstate::SetPositionViaMethodCall<lyr::Sprite2D>*>(bound.instance->stateCommand()));
    move.setState(bound.instance.get(), 500);
    const Rect2D area = sprite->area();
    // No starting point was set, so half way to (100, 50) from the default origin is (50, 25).
    EXPECT_NEAR(50, (area.p0().x() + area.p2().x()) / 2, 1e-9);
    EXPECT_NEAR(25, (area.p0().y() + area.p2().y()) / 2, 1e-9);
    EXPECT_DOUBLE_EQ(0.5, sprite->angle());
}

struct ArcRow
{
    const char* name;
    Point2D center, start, end;
    // Progress is a fraction of the duration; the loop multiplies it by 1000 to get the time.
    double progress;
    Point2D expected;
};

// Besides a true arc, the table covers the degenerate cases where centre, start and end lie on one
// line or coincide.
TEST(Movement, ArcCases)
{
    // Half of a quarter turn is 45 degrees, so on a circle of radius 10 both coordinates are 10 *
    // cos(45°), about 7.07.
    const double r = 10 * std::cos(pi / 4);
    // With opposite points the object crosses the centre, its distance following the cosine of a
    // half turn: at 0.25 the angle is 45 degrees and x is about -7.07, at 0.5 it is 0. The last
    // row gives 2 + 4 * 0.707, about 4.83.
    const ArcRow rows[] = {
        {"quarter at half time", {0, 0}, {10, 0}, {0, 10}, 0.5, {r, r}},
        {"opposite points pass the centre", {0, 0}, {-10, 0}, {10, 0}, 0.5, {0, 0}},
        {"opposite points at a quarter", {0, 0}, {-10, 0}, {10, 0}, 0.25, {-10 * std::cos(pi / 4), 0}},
        {"start equals end stays", {0, 0}, {3, 4}, {3, 4}, 0.7, {3, 4}},
        // Recomputed around the start: a straight line reached as sin of a quarter turn.
        {"one line, other distances: straight", {0, 0}, {2, 0}, {6, 0}, 0.5, {2 + 4 * std::sin(pi / 4), 0}},
    };
    for (const ArcRow& row : rows) {
        SCOPED_TRACE(row.name);
        auto node = lyr::makeRef<animtest::Node>();
        ArcMovement arc;
        arc.setTime(1000);
        arc.setCenterPoint(row.center);
        arc.setStartingPoint(row.start);
        arc.setEndingPoint(row.end);
        Bound bound(&arc, node.get());
        arc.setState(bound.instance.get(), row.progress * 1000);
        EXPECT_NEAR(row.expected.x(), node->center().x(), 1e-9);
        EXPECT_NEAR(row.expected.y(), node->center().y(), 1e-9);
    }
}

TEST(Movement, LoadingKeepsWhatWasReadAndSchemasDifferOnTheFlag)
{
    SimpleMovement move;
    // The end point is missing, so the load reports failure, yet the start point read before that
    // stays in the animation.
    EXPECT_FALSE(move.loadFromValue(json(R"({"looped": false, "time": 10, "start_point": {"x": 1, "y": 2}})")));
    EXPECT_EQ(Point2D(1, 2), move.startingPoint());
    // The flag is written as the number 1 and still reads as true.
    EXPECT_TRUE(move.loadFromValue(json(
        R"({"looped": false, "time": 10, "start_point": {"x": 1, "y": 2}, "end_point": {"x": 3, "y": 4},
            "clamp_floating_points": 1})")));
    EXPECT_TRUE(move.clampFloatingPoints());
    // The straight movement's schema has a default for the flag; the arc's does not.
    const char* record = R"({"majorid": 0, "minorid": 0, "name": "", "active": true, "looped": false, "time": 10,
                             "start_point": {"x": 0, "y": 0}, "end_point": {"x": 1, "y": 1},
                             "center_point": {"x": 0, "y": 1}})";
    // The record leaves out the clamping flag, so it loads only where the schema can supply a
    // default; the same text is refused for the arc.
    EXPECT_TRUE(SimpleMovement().load(json(record)));
    EXPECT_FALSE(ArcMovement().load(json(record)));
}

// The animated size replaces the object's extent while the centre stays where it was at the start.
TEST(Geometry, RotationAndResize)
{
    auto node = lyr::makeRef<animtest::Node>();
    Rotate rotate;
    rotate.setTime(1000);
    rotate.setMaxAngle(pi);
    Bound turning(&rotate, node.get());
    // With no minimum angle set, half of the time gives half of pi.
    rotate.setState(turning.instance.get(), 500);
    EXPECT_DOUBLE_EQ(pi / 2, node->angle);

    auto sprite = lyr::makeRef<lyr::Sprite2D>();
    sprite->setArea(Rect2D(90, 90, 110, 110));
    Resize resize;
    resize.setTime(1000);
    resize.setStartSize(Point2D(10, 10));
    resize.setEndSize(lyr::Size2D(30, 50));
    Bound growing(&resize, sprite.get());
    // The start stored the sprite's area, and the resize works from this stored rectangle.
    EXPECT_EQ(Rect2D(90, 90, 110, 110), growing.instance->basicArea());
    resize.setState(growing.instance.get(), 500);
    // Half way between (10, 10) and (30, 50) the size is 20 x 30; around (100, 100) that spans 90
    // to 110 across and 85 to 115 down.
    EXPECT_EQ(Rect2D(Point2D(90, 85), Point2D(110, 85), Point2D(110, 115), Point2D(90, 115)), sprite->area());
    // Through the property on other objects; collapsing to (0, 0) puts every corner on the centre.
    node->area = Rect2D(0, 0, 4, 4);
    resize.setEndSize(Point2D(0, 0));
    resize.setStartSize(Point2D(0, 0));
    // Bound anew after the node's area was changed, so that the start picks up the present centre
    // (2, 2).
    Bound collapsing(&resize, node.get());
    resize.setState(collapsing.instance.get(), 300);
    EXPECT_EQ(Rect2D(Point2D(2, 2), Point2D(2, 2), Point2D(2, 2), Point2D(2, 2)), node->area);
}

// A label determines its own extent from its text, so the resize must not push it sideways or let
// it drift from frame to frame.
TEST(Geometry, AResizedLabelKeepsItsCentre)
{
    auto* font = new lyr::test::StubFont();
    // The test's own reference keeps the font alive until the inner block has released the label
    // and the instance.
    font->addRef();
    {
        lyr::Ref<lyr::Label> label(new lyr::Label(font, Point2D(100, 200), "abcd"));
        const Rect2D before = label->area();
        const Point2D center((before.p0().x() + before.p2().x()) / 2, (before.p0().y() + before.p2().y()) / 2);
        Resize resize;
        resize.setTime(1000);
        resize.setStartSize(Point2D(300, 300));
        resize.setEndSize(Point2D(500, 500));
        Bound bound(&resize, label.get());
        // Five frames ask for sizes from 300 up to 460; an error in the centre would add up over
        // them and show at the end.
        for (int frame = 0; frame < 5; ++frame) {
            resize.setState(bound.instance.get(), frame * 200);
        }
        const Rect2D after = label->area();
        EXPECT_NEAR(center.x(), (after.p0().x() + after.p2().x()) / 2, 1e-9);
        EXPECT_NEAR(center.y(), (after.p0().y() + after.p2().y()) / 2, 1e-9);
        // With the centre and the left edge both unchanged, the label has kept its width in spite
        // of the sizes asked for.
        EXPECT_NEAR(before.p0().x(), after.p0().x(), 1e-9);
    }
    font->delRef();
}

// For a body the animated size is added to the shape instead of replacing it.
TEST(Geometry, AResizedBodyGetsItsShapeGrownByHalfTheSizeOnEverySide)
{
    auto node = lyr::makeRef<animtest::Node>();
    auto body = lyr::makeRef<animtest::FakeBody>(Rect2D(0, 0, 4, 2));
    Resize resize;
    resize.setTime(1000);
    // Start and end size are equal, so the result does not depend on progress: half extents are 2
    // + 5 = 7 and 1 + 10 = 11 around (2, 1), giving -5 to 9 and -10 to 12.
    resize.setStartSize(Point2D(10, 20));
    resize.setEndSize(Point2D(10, 20));
    Bound bound(&resize, node.get());
    // The body is attached after the start, and the next call already works on its shape.
    bound.instance->setBody(body.get());
    resize.setState(bound.instance.get(), 0);
    EXPECT_EQ(1, body->shapesSet);
    // S (4 x 2) plus (w, h) = (10, 20) in total, around the body's position (2, 1).
    EXPECT_EQ(Rect2D(Point2D(-5, -10), Point2D(9, -10), Point2D(9, 12), Point2D(-5, 12)), body->rect());
}

// An instance started again on another object resizes that one and leaves the earlier one alone: the command kept
// from the earlier start is bound to the new object, or made anew for an object of another kind (a sprite's own
// setter, then a property set by name, then the setter again).
TEST(Geometry, AResizeStartedAgainOnAnotherObjectResizesThatOne)
{
    registerDefaultClasses();
    lyr::os::ManualClock clock;
    // Puts the manual clock in place for this scope, so time passes only when the test advances
    // it.
    lyr::os::ScopedClock scoped(&clock);
    Animations animations;
    auto resize = lyr::makeRef<Resize>();
    resize->setTime(100);
    resize->setStartSize(Point2D(30, 30));
    resize->setEndSize(Point2D(30, 30));
    auto first = lyr::makeRef<lyr::Sprite2D>();
    auto second = lyr::makeRef<lyr::Sprite2D>();
    auto node = lyr::makeRef<animtest::Node>();
    auto instance = lyr::makeRef<Instance>();
    instance->setAnimation(resize.get());
    // Without this the finished animation would put the earlier area back, and the grown
    // rectangles could not be compared.
    instance->disableStateRestoringOnFinish();
    // Four frames of 40 make 160, more than the duration of 100, so every run is finished before
    // the instance is given another object.
    const auto runOn = [&](lyr::db::Object* object) {
        instance->setObject(object);
        animations.add(instance.get());
        for (int frame = 0; frame < 4; ++frame) {
            clock.advance(40);
            animations.process();
        }
    };
    const Rect2D small(0, 0, 10, 10);
    // The expected 30 x 30 area around a given centre.
    const auto grown = [](double x, double y) { return Rect2D(x - 15, y - 15, x + 15, y + 15); };
    first->setArea(small);
    second->setArea(Rect2D(100, 100, 110, 110));
    node->area = Rect2D(200, 200, 210, 210);
    runOn(first.get());
    EXPECT_EQ(grown(5, 5), first->area());
    // Shrunk again so that a command still bound to the first sprite would be noticed when the
    // second one is resized.
    first->setArea(small);
    runOn(second.get());
    EXPECT_EQ(grown(105, 105), second->area());
    EXPECT_EQ(small, first->area());
    // The node has no sprite setter, so here the kept command does not fit and has to be replaced
    // by one that sets the property.
    runOn(node.get());
    EXPECT_EQ(grown(205, 205), node->area);
    EXPECT_EQ(grown(105, 105), second->area());
    // Back from the property to the sprite's setter; the node must keep the size from its own run.
    runOn(first.get());
    EXPECT_EQ(grown(5, 5), first->area());
    EXPECT_EQ(grown(205, 205), node->area);
}

struct ColorRow
{
    lyr::AColor min, max;
    double progress;
    uint8_t expected;  // red channel
};

// The tables pin down truncation, wrapping of colour channels, slice limits and the conversion of
// loaded numbers.
TEST(ColorAndBlinking, ValueTables)
{
    // A channel is min + (max - min) * progress, cut to a whole number and wrapped to a byte:
    // 127.5 gives 127, 200 - 25 gives 175, and 280.5 becomes 280 and then 280 - 256 = 24. In the
    // last row -1 wraps to 255.
    const ColorRow colors[] = {
        {{0, 0, 0, 0}, {255, 255, 255, 255}, 0.5, 127},
        {{200, 0, 0, 0}, {100, 0, 0, 0}, 0.25, 175},
        {{0, 0, 0, 0}, {255, 0, 0, 0}, 1.1, 24},
        {{0, 0, 0, 0}, {255, 0, 0, 0}, -0.004, 255},  // -1.02 truncates to -1
    };
    for (const ColorRow& row : colors) {
        Color color;
        color.setMinColor(row.min);
        color.setMaxColor(row.max);
        EXPECT_EQ(row.expected, color.colorAt(row.progress).r()) << row.progress;
    }
    Color all;
    all.setMaxColor(lyr::AColor(255, 255, 255, 255));
    EXPECT_EQ(lyr::AColor(127, 127, 127, 127), all.colorAt(0.5));

    auto node = lyr::makeRef<animtest::Node>();
    Blinking blinking;
    blinking.setTime(1000);
    blinking.setFrequency(4);
    Bound bound(&blinking, node.get());
    // Frequency 4 splits the duration into slices of 250. Even slices hide the node and odd ones
    // show it, so 300 lies in slice 1 and is visible, while 1000 begins slice 4 and is hidden.
    const struct
    {
        double time;
        bool visible;
    } blinks[] = {{0, false}, {100, false}, {300, true}, {600, false}, {800, true}, {1000, false}};
    for (const auto& row : blinks) {
        blinking.setState(bound.instance.get(), row.time);
        EXPECT_EQ(row.visible, node->visible) << row.time;
    }
    // With one slice the node stays hidden for the whole duration, and only the end time itself
    // reaches slice 1.
    blinking.setFrequency(1);
    blinking.setState(bound.instance.get(), 999);
    EXPECT_FALSE(node->visible);
    blinking.setState(bound.instance.get(), 1000);
    EXPECT_TRUE(node->visible);
    // A frequency of zero gives no slices at all, so the animation is neither valid nor
    // applicable, even to a suitable object.
    blinking.setFrequency(0);
    EXPECT_FALSE(blinking.valid());
    EXPECT_FALSE(blinking.applicableTo(node.get()));

    // The number is cut toward zero, so 2.9 loads as 2 and a tiny negative value as 0. A real
    // negative such as -1 is refused.
    const struct
    {
        const char* text;
        bool loads;
        unsigned int frequency;
    } loads[] = {{"2.9", true, 2}, {"-0.0000005", true, 0}, {"-1", false, 7}};
    for (const auto& row : loads) {
        Blinking b;
        // Preset to 7 so that a refused load can be told apart: the frequency must then be
        // untouched.
        b.setFrequency(7);
        EXPECT_EQ(row.loads, b.loadFromValue(json(std::string(R"({"looped": false, "time": 5, "frequency": )") +
                                                  row.text + "}")))
            << row.text;
        EXPECT_EQ(row.frequency, b.frequency());
    }
    Color half;
    EXPECT_FALSE(half.loadFromValue(
        json(R"({"looped": false, "time": 5, "min_color": {"r": 1, "g": 2, "b": 3, "a": 4}})")));
    // Unlike the movement, a colour load that lacks one end keeps nothing of the other.
    EXPECT_EQ(lyr::AColor(), half.minColor());
}

TEST(ColorAndBlinking, SpritesAndNodesUseTheirSetters)
{
    auto sprite = lyr::makeRef<lyr::Sprite2D>();
    Color color;
    color.setTime(100);
    color.setMaxColor(lyr::AColor(100, 0, 0, 0));
    Bound tinted(&color, sprite.get());
    // Half of the duration gives half of the maximum red, 50, with the other channels at zero.
    color.setState(tinted.instance.get(), 50);
    EXPECT_EQ(lyr::AColor(50, 0, 0, 0), sprite->color());
    Blinking blinking;
    blinking.setTime(100);
    blinking.setFrequency(2);
    Bound blinked(&blinking, sprite.get());
    // 60 of 100 with frequency 2 is 1.2, so slice 1 is reached and the sprite shows; 10 lies in
    // slice 0 and hides it.
    blinking.setState(blinked.instance.get(), 60);
    EXPECT_TRUE(sprite->visible());
    blinking.setState(blinked.instance.get(), 10);
    EXPECT_FALSE(sprite->visible());
}

// Both animations change the scene's camera, so they apply to scenes only and must refuse a
// sprite.
TEST(Camera, RotationAboutAPivotAndTheShake)
{
    auto* scene = new lyr::Scene();
    // The count is named through the database base explicitly; this reference keeps the scene
    // until the last line of the test.
    scene->lyr::db::Object::addRef();
    CameraRotation rotation;
    rotation.setTime(1000);
    rotation.setMaxAngle(90);
    rotation.setPivot(lyr::Point3D(5, 6, 0));
    Bound turned(&rotation, scene);
    ASSERT_TRUE(rotation.applicableTo(scene));
    rotation.setState(turned.instance.get(), 500);
    lyr::Camera* camera = scene->camera();
    EXPECT_DOUBLE_EQ(45, camera->angle());
    EXPECT_EQ(lyr::Point3D(5, 6, 0), camera->temporaryRotationOffset());
    EXPECT_EQ(lyr::Point3D(0, 0, 1), camera->rotationVectorDirection());
    // A minimum above the maximum turns the camera backwards: 90 + (0 - 90) * 0.25 = 67.5.
    rotation.setMinAngle(90);
    rotation.setMaxAngle(0);
    rotation.setState(turned.instance.get(), 250);
    EXPECT_DOUBLE_EQ(67.5, camera->angle());

    CameraShaking shaking;
    EXPECT_TRUE(shaking.valid());
    shaking.setTime(1000);
    shaking.setOffset(Point2D(10, 4));
    shaking.setFrequency(3);
    Bound shaken(&shaking, scene);
    // The shake is the offset times the cosine of progress * frequency, in radians. It therefore
    // starts at the full offset (10, 4), and half time with frequency 3 gives cos(1.5).
    const struct
    {
        double time;
        double c;
    } rows[] = {{0, 1}, {500, std::cos(1.5)}, {1000, std::cos(3.0)}};
    for (const auto& row : rows) {
        shaking.setState(shaken.instance.get(), row.time);
        EXPECT_NEAR(10 * row.c, camera->translationOffset().x(), 1e-12);
        EXPECT_NEAR(4 * row.c, camera->translationOffset().y(), 1e-12);
    }
    auto sprite = lyr::makeRef<lyr::Sprite2D>();
    EXPECT_FALSE(rotation.applicableTo(sprite.get()));
    EXPECT_FALSE(shaking.applicableTo(sprite.get()));

    // Frequencies are cut toward zero and may be negative, but 0.5 becomes 0, which loads and yet
    // leaves the animation invalid.
    const struct
    {
        const char* text;
        bool loads;
        int frequency;
        bool valid;
    } loads[] = {{"2.9", true, 2, true}, {"-2.9", true, -2, true}, {"0.5", true, 0, false}};
    for (const auto& row : loads) {
        CameraShaking s;
        EXPECT_EQ(row.loads, s.loadFromValue(json(std::string(R"({"looped": false, "time": 5,
            "offset": {"x": 1, "y": 1}, "frequency": )") + row.text + "}")));
        EXPECT_EQ(row.frequency, s.frequency());
        EXPECT_EQ(row.valid, s.valid());
    }
    CameraRotation noPivot;
    // The pivot is required; without it the load fails and the angles that were present are not
    // taken over.
    EXPECT_FALSE(noPivot.loadFromValue(json(R"({"looped": false, "time": 5, "min_angle": 1, "max_angle": 2})")));
    EXPECT_EQ(0, noPivot.minAngle());
    // The instances refer to the scene and would otherwise live to the end of the test, so they
    // are dropped before the scene's reference is given back.
    turned.instance = nullptr;
    shaken.instance = nullptr;
    scene->lyr::db::Object::delRef();
}

TEST(Font, ListThirdsSizesAndTyping)
{
    auto node = lyr::makeRef<animtest::Node>();
    FontList list;
    list.setTime(900);
    list.setFonts({"a", "b", "c"});
    Bound listed(&list, node.get());
    // Three fonts share 900, so each has 300: time 299 still picks the first and 300 the second.
    const struct
    {
        double time;
        const char* font;
    } fonts[] = {{0, "a"}, {299, "a"}, {300, "b"}, {600, "c"}, {899, "c"}};
    for (const auto& row : fonts) {
        list.setState(listed.instance.get(), row.time);
        EXPECT_EQ(row.font, node->font) << row.time;
    }
    // A marker that is not in the list, which shows whether the call at the end time writes
    // anything; index 3 would lie past the last font.
    node->font = "x";
    list.setState(listed.instance.get(), 900);  // p = 1: nothing
    EXPECT_EQ("x", node->font);
    list.setEasing(new easing::Function(easing::ATTT_OutElastic, 0, 0));
    // Steps through the whole duration because the elastic curve leaves the range in several
    // places.
    for (double t = 0; t <= 900; t += 10) {
        list.setState(listed.instance.get(), t);  // overshooting, bounded: never past the list
        EXPECT_TRUE(node->font == "x" || node->font == "a" || node->font == "b" || node->font == "c");
    }

    FontSize size;
    size.setTime(1000);
    // Sizes are cut down to whole numbers, 15.5 to 15 and 17.5 to 17. The third row would be 2 - 9
    // = -7 and stops at 0, since a font size is unsigned.
    const struct
    {
        unsigned int min, max;
        double p;
        unsigned int expected;
    } sizes[] = {{10, 20, 0.55, 15}, {20, 10, 0.25, 17}, {2, 20, -0.5, 0}};
    for (const auto& row : sizes) {
        size.setMinSize(row.min);
        size.setMaxSize(row.max);
        EXPECT_EQ(row.expected, size.sizeAt(row.p));
    }
    EXPECT_TRUE(size.loadFromValue(json(R"({"looped": false, "time": 5, "min_size": 12.9, "max_size": 3})")));
    EXPECT_EQ(12u, size.minSize());
    // A negative size is refused, while a fraction is accepted and cut, as 12.9 to 12 just above.
    EXPECT_FALSE(size.loadFromValue(json(R"({"looped": false, "time": 5, "min_size": -3, "max_size": 3})")));
    EXPECT_FALSE(size.loadFromValue(json(R"({"looped": false, "time": 5, "max_size": 9})")));
    // The failed load did name a maximum of 9, but with the minimum missing the earlier 3 is kept.
    EXPECT_EQ(3u, size.maxSize());
    FontList empty;
    // An empty list loads and is merely not valid, whereas an element of the wrong type makes the
    // load itself fail.
    EXPECT_TRUE(empty.loadFromValue(json(R"({"looped": false, "time": 5, "fonts": []})")));
    EXPECT_FALSE(empty.valid());
    EXPECT_FALSE(empty.loadFromValue(json(R"({"looped": false, "time": 5, "fonts": ["a", 1]})")));

    auto* font = new lyr::test::StubFont();
    // Held by the test as well, and released only after the block below has let go of the label.
    font->addRef();
    {
        lyr::Ref<lyr::Label> label(new lyr::Label(font, Point2D(0, 0), "0123456789"));
        Typing typing;
        typing.setTime(1000);
        Bound typed(&typing, label.get());
        // With ten characters the limit is the whole part of progress * 10, plus one, so the first
        // character is there from time 0: 500 gives 5 + 1 = 6 and 900 gives all ten.
        const struct
        {
            double time;
            unsigned int limit;
        } limits[] = {{0, 1}, {500, 6}, {900, 10}};
        for (const auto& row : limits) {
            typing.setState(typed.instance.get(), row.time);
            EXPECT_EQ(row.limit, label->renderingStringLimit().value()) << row.time;
        }
        EXPECT_FALSE(typing.applicableTo(lyr::makeRef<lyr::Sprite2D>().get()));
        SavedRenderingStringLimit saved(label.get());
        saved.restore();
        // Restoring removes the limit altogether instead of setting it to the full length.
        EXPECT_FALSE(label->renderingStringLimit().exists());
    }
    font->delRef();
}

// A custom object is reached by text, colour and angle animations alike.
TEST(CustomObjects, TypingColourAndTurnReachTheirSetters)
{
    auto object = lyr::makeRef<lyr::db::custom::Object>();
    Typing typing;
    typing.setTime(1000);
    {
        // The block ends this instance before the same object is bound to the next animation.
        Bound typed(&typing, object.get());
        ASSERT_TRUE(typing.applicableTo(object.get()));
        typing.setState(typed.instance.get(), 500);
        // Typing has no property to fall back on: without the custom object's setter nothing is limited.
        EXPECT_TRUE(object->renderingStringLimit().exists());
    }
    Color colour;
    colour.setTime(1000);
    colour.setMinColor(lyr::AColor(0, 0, 0, 0));
    colour.setMaxColor(lyr::AColor(254, 100, 50, 0));
    Bound coloured(&colour, object.get());
    colour.setState(coloured.instance.get(), 500);
    // Half of the maximum in each channel: 254, 100 and 50 become 127, 50 and 25.
    EXPECT_EQ(lyr::AColor(127, 50, 25, 0), object->color());
    Rotate turn;
    turn.setTime(1000);
    turn.setMinAngle(0);
    turn.setMaxAngle(1);
    Bound turned(&turn, object.get());
    turn.setState(turned.instance.get(), 500);
    EXPECT_NEAR(0.5, object->angle(), 1e-9);
}

TEST(Texture, OptionFramesListFromTheTreeRootAndTheContinuousRectangle)
{
    // The tree has no renderer, so the list can reach its resources only through the folder it
    // lies in.
    lyr::resource::Tree tree(nullptr);
    for (int i = 0; i < 2; ++i) {
        auto* options = new lyr::Sprite2D::Options();
        // The two frames lie side by side, x from 0 to 32 and from 32 to 64, so the rectangle
        // tells which one was found.
        options->TextureRectangle = Rect2D(i * 32, 0, i * 32 + 32, 32);
        tree.root()->addResource(lyr::String("atlas/frame") + std::to_string(i), options, true);
    }
    auto* list = new TextureCoordinatesList();
    list->setTime(1000);
    // The middle name has no resource behind it; looking it up gives null, and the other names are
    // still found.
    list->setList({"atlas/frame0", "atlas/missing", "atlas/frame1"});
    tree.root()->addResource("anims/walk", list, true);
    auto node = lyr::makeRef<animtest::Node>();
    {
        Bound bound(list, node.get());
        list->setState(bound.instance.get(), 0);
        EXPECT_EQ(nullptr, list->coordinates("atlas/missing"));
        ASSERT_NE(nullptr, list->coordinates("atlas/frame1"));
        EXPECT_EQ(Rect2D(32, 0, 64, 32), *list->coordinates("atlas/frame1"));
        EXPECT_EQ(nullptr, list->coordinates("frame1"));  // a path from the root, not from the list's folder
    }
    list->delRef();  // the one Bound took

    auto sprite = lyr::makeRef<lyr::Sprite2D>();
    OptionList options;
    options.setTime(1000);
    options.setList({"o0", "o1", "o2", "o3"});
    Bound framed(&options, sprite.get());
    // Four names share 1000, so the name changes every 250: 249 still gives the first and 250 the
    // second.
    const struct
    {
        double time;
        const char* name;
    } frames[] = {{0, "o0"}, {249, "o0"}, {250, "o1"}, {500, "o2"}, {999, "o3"}};
    for (const auto& row : frames) {
        options.setState(framed.instance.get(), row.time);
        EXPECT_EQ(row.name, sprite->optionsName()) << row.time;
    }
    // The end time would be index 4, past the list, so the last name stays in place.
    options.setState(framed.instance.get(), 1000);
    EXPECT_EQ("o3", sprite->optionsName());

    TextureCoordinatesContinuous continuous;
    continuous.setStartRect(Rect2D(0, 0, 32, 32));
    continuous.setEndRect(Rect2D(32, 0, 64, 32));
    // Every corner is interpolated by itself; half way from x = 0 to x = 32 the rectangle has
    // moved by 16.
    EXPECT_EQ(Rect2D(Point2D(16, 0), Point2D(48, 0), Point2D(48, 32), Point2D(16, 32)), continuous.rectAt(0.5));
    EXPECT_FALSE(continuous.loadFromValue(json(R"({"looped": false, "time": 5, "start_rect": "0;0;1;1"})")));
    // The load without an end rectangle failed, so the start rectangle set above is unchanged.
    EXPECT_EQ(Rect2D(0, 0, 32, 32), continuous.startRect());
}

// A list that lies in no folder finds its tree through its renderer once and keeps it: a later setTreeName, or
// the renderer dropping the tree, does not change where names are found; a tree that is missing is asked for
// again.
TEST(Texture, AListKeepsTheTreeItFoundFirst)
{
    lyr::Renderer renderer;
    // The x offset marks the tree: a rectangle at 0 comes from "a" and one at 64 from "b". The
    // local reference ends with the call, so from then on the renderer keeps the tree.
    const auto makeTree = [&renderer](const char* name, double x) {
        auto tree = lyr::makeRef<lyr::resource::Tree>(&renderer);
        auto* options = new lyr::Sprite2D::Options();
        options->TextureRectangle = Rect2D(x, 0, x + 32, 32);
        tree->root()->addResource("atlas/frame", options, true);
        renderer.addTree(name, tree.get());
    };
    auto list = lyr::makeRef<TextureCoordinatesList>();
    list->setTreeName(&renderer, "a");
    // A failed search must not be remembered, or the list would stay without a tree after "a" has
    // been added.
    EXPECT_EQ(nullptr, list->coordinates("atlas/frame"));  // no tree "a" yet
    makeTree("a", 0);
    makeTree("b", 64);
    ASSERT_NE(nullptr, list->coordinates("atlas/frame"));
    EXPECT_EQ(Rect2D(0, 0, 32, 32), *list->coordinates("atlas/frame"));
    list->setTreeName(&renderer, "b");
    ASSERT_NE(nullptr, list->coordinates("atlas/frame"));
    // If the new name were followed, the rectangle would start at x = 64.
    EXPECT_EQ(Rect2D(0, 0, 32, 32), *list->coordinates("atlas/frame"));
    renderer.removeTree("a");
    // The renderer no longer has the tree, so the list must be holding it itself for the
    // coordinates to stay readable.
    ASSERT_NE(nullptr, list->coordinates("atlas/frame"));
    EXPECT_EQ(Rect2D(0, 0, 32, 32), *list->coordinates("atlas/frame"));
    // A name that the kept tree lacks gives null; no other tree is searched for it.
    EXPECT_EQ(nullptr, list->coordinates("atlas/other"));
}

} // namespace
