// Sprites, labels, sprite options and custom objects as scripts see them through a full context.

#include "plugins/jsglue/context.h"

#include "enginetesting.h"
#include "jsgluetesting.h"

#include "jsglue/values.h"

#include "custom/customclasses.h"
#include "custom/customobject.h"
#include "custom/customschema.h"
#include "render/renderer.h"
#include "resource/tree.h"
#include "scene/sprite2doptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

using jsgluetesting::evalOrError;
using jsgluetesting::ScopedLogCapture;

namespace
{

// Evaluates short scripts in a fully set up context and compares the text of each result, or of
// the error it raises, with an expected string. Rows of name, script and expected text go through
// Nodes::run(), which uses one context for a whole test, so globals and prototype changes made by
// one row remain for the rows after it. CustomObjects adds resources to a tree that outlives the
// test and takes them out again in TearDown(). The tests without tables mix script and native
// steps, because they check what still works after a wrapper, a binding or a schema has gone.
struct Case
{
    const char* name;
    const char* code;
    // Holds the result as text, so numbers and booleans are written as a script prints them. A row
    // that should fail expects "error: " followed by the error's own text.
    const char* expected;
};

// A full engine context.
class Nodes : public ::testing::Test
{
protected:
    // Also called directly by BindingsComeBackAfterAReset, so it has to work on a context that was
    // reset as well as on a new one.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(jsgluetesting::initializeChecked(context));
    }
    // Takes a half-open range: end points one past the last row and is never read. A failed row is
    // reported and the loop goes on, so one run shows every mismatch in the table.
    void run(const Case* begin, const Case* end)
    {
        for (const Case* row = begin; row != end; ++row) {
            SCOPED_TRACE(row->name);
            EXPECT_EQ(evalOrError(context, row->code), row->expected) << row->code;
        }
    }
    // The array is taken by reference so that N, the number of rows, is deduced. Adding a row to a
    // table needs no count to be changed elsewhere.
    template <size_t N>
    void run(const Case (&cases)[N])
    {
        run(cases, cases + N);
    }
    // The test framework makes a new fixture object for each test, so script globals never pass
    // from one test to another. As a member it is destroyed after TearDown(), which means script
    // objects can still be alive while TearDown() runs.
    lyr::jsglue::Context context{true};
};

// Covers the overloads that are chosen by argument count and type, the plain {x, y} objects
// accepted as points, and the split between methods and schema properties. Names are case
// sensitive: flipX is the method, while flipx is the boolean property. The prototype row shows
// that an instance sits two steps below the constructor object lyr.Sprite2D itself, not below its
// prototype property.
TEST_F(Nodes, Sprite2D)
{
    // Geometry is easy to check by hand. With the middle at 10,10 and a size of 4 by 2, corner 0
    // has x = 10 - 4 / 2 = 8. Moving to 1,1 and then by 2,3 gives 3,4, and the angle is 0.5 + 0.25
    // = 0.75. A span from 0,0 to 10,0 puts the middle at 5,0. The row that assigns prototype.m
    // stands last because that method stays on the class for the rest of the context's life.
    const Case cases[] = {
        {"texture corner from a point", "var s = new lyr.Sprite2D(); s.setTextureCoordinate(1, new lyr.Point2D(3, 4));"
                                        "var p = s.textureCoordinates().p1(); p.x + ',' + p.y",
         "3,4"},
        {"texture corner from two numbers", "var s = new lyr.Sprite2D(); s.setTextureCoordinate(1, 3, 4);"
                                            "var p = s.textureCoordinates().p1(); p.x + ',' + p.y",
         "3,4"},
        {"texture corner with a wrong form", "new lyr.Sprite2D().setTextureCoordinate(1, 'x')",
         "error: TypeError: Invalid type passed for argument #2. Argument #2 must have type lyr::Point2D"},
        {"middle", "var s = new lyr.Sprite2D(); s.setMiddle({x: 5, y: 6}); s.middle().x + ',' + s.middle().y",
         "5,6"},
        {"size keeps the middle",
         "var s = new lyr.Sprite2D(); s.setMiddle(new lyr.Point2D(10, 10)); s.setSize(new lyr.Size2D(4, 2), false);"
         "var a = s.area(); [s.size().width, s.size().height, a.width(), a.height(), s.point(0).x].join()",
         "4,2,4,2,8"},
        {"a corner past the last", "new lyr.Sprite2D().point(4)",
         "error: Error: Caught exception while calling function"},
        {"a negative corner", "new lyr.Sprite2D().point(-1)",
         "error: Error: Caught exception while calling function"},
        {"move and rotate", "var s = new lyr.Sprite2D(); s.moveTo(new lyr.Point2D(1, 1)); s.moveBy({x: 2, y: 3});"
                            "s.rotate(0.5); s.setAngle(s.angle + 0.25); [s.middle().x, s.middle().y, s.angle].join()",
         "3,4,0.75"},
        {"flips and colour", "var s = new lyr.Sprite2D(); s.setFlipX(true); s.setColor(new lyr.AColor(1, 2, 3, 4));"
                             "[s.flipX(), s.flipY(), s.color().a.charCodeAt(0)].join()",
         "true,false,4"},
        {"texture name (the sprite's spelling)", "var s = new lyr.Sprite2D(); s.setTexureName('tex'); s.textureName()",
         "tex"},
        {"options by name", "var s = new lyr.Sprite2D(); s.set('opts'); s.optionsName() + '|' + s.treeName()",
         "opts|"},
        {"options by value",
         "var o = new lyr.Sprite2D.Options(); o.Texture = 'pic';"
         "o.Rectangle = new lyr.Rect2D(0, 0, 30, 20); var s = new lyr.Sprite2D(); s.set(o);"
         "s.textureName() + ' ' + s.size().width + 'x' + s.size().height",
         "pic 30x20"},
        {"span between points", "var s = new lyr.Sprite2D(); s.setSize(new lyr.Size2D(2, 2), false);"
                                "s.makeSpanBetweenPoints(new lyr.Point2D(0, 0), new lyr.Point2D(10, 0));"
                                "s.middle().x + ',' + s.middle().y",
         "5,0"},
        {"span between points from a rectangle",
         "var s = new lyr.Sprite2D(); s.makeSpanBetweenPoints(new lyr.Rect2D(0, 0, 4, 2), new lyr.Point2D(0, 0),"
         "new lyr.Point2D(0, 10)); s.middle().x + ',' + s.middle().y",
         "0,5"},
        {"size change flag", "var s = new lyr.Sprite2D(); s.setChangeSizeWhenOptionsAreChanged(false);"
                             "s.changeSizeWhenOptionsAreChanged()",
         "false"},
        {"schema property", "var s = new lyr.Sprite2D(); s.angle = 2; s.angle", "2"},
        // Methods keep their names where a schema property has the same one.
        {"area and colour are methods", "var s = new lyr.Sprite2D(); typeof s.area + typeof s.color + typeof s.flipx",
         "functionfunctionboolean"},
        {"clone is independent", "var s = new lyr.Sprite2D(); s.setMiddle(new lyr.Point2D(1, 2)); var c = s.clone();"
                                 "c.setMiddle(new lyr.Point2D(7, 7)); [s.middle().x, c.middle().x].join()",
         "1,7"},
        {"inherits from lyr.Sprite2D",
         "Object.getPrototypeOf(Object.getPrototypeOf(new lyr.Sprite2D())) === lyr.Sprite2D", "true"},
        {"method on another class", "lyr.Sprite2D.prototype.m = new lyr.Label().setSize; "
                                    "try { new lyr.Sprite2D().m(3); } catch (e) { e.message }",
         "Invalid type passed as this. Current object must have type lyr::Label *"},
    };
    run(cases);
}

// Repeats the overload checks for the 3D sprite, where both a 2D and a 3D point must reach the
// right form of moveBy. Note that theta is read as a property, while alpha is read through a
// method call.
TEST_F(Nodes, Sprite3D)
{
    // The area spans x from 0 to 4, so its middle has x = 2, and corner 2 is the point 4,2,1.
    // Moving by 1,2,3 and then by the 2D point 1,1 gives 2,3,3, since a 2D move leaves z alone.
    // One angle turns alpha only; two angles turn alpha and theta. Alpha therefore ends at 0.5 +
    // 0.25 = 0.75 and theta at 0.125 + 1 = 1.125.
    const Case cases[] = {
        {"renderable area",
         "var s = new lyr.Sprite3D(); s.setRenderableArea(new lyr.RectPoint3D(new lyr.Point3D(0, 0, 1),"
         "new lyr.Point3D(4, 0, 1), new lyr.Point3D(4, 2, 1), new lyr.Point3D(0, 2, 1)));"
         "var r = s.renderableArea(); [r.p1().x, r.p2().y, r.p2().z, s.middle().x, s.point(2).x].join()",
         "4,2,1,2,4"},
        {"texture corner from a point", "var s = new lyr.Sprite3D(); s.setTextureCoordinate(1, new lyr.Point2D(3, 4));"
                                        "var p = s.textureCoordinates().p1(); p.x + ',' + p.y",
         "3,4"},
        {"texture corner from two numbers", "var s = new lyr.Sprite3D(); s.setTextureCoordinate(1, 3, 4);"
                                            "var p = s.textureCoordinates().p1(); p.x + ',' + p.y",
         "3,4"},
        {"moves in 3D and in 2D", "var s = new lyr.Sprite3D(); s.moveBy(new lyr.Point3D(1, 2, 3));"
                                  "s.moveBy(new lyr.Point2D(1, 1)); var m = s.middle(); [m.x, m.y, m.z].join()",
         "2,3,3"},
        {"rotates by one or two angles", "var s = new lyr.Sprite3D(); s.rotate(0.5); s.rotate(0.25, 0.125);"
                                         "s.setTheta(s.theta + 1); [s.alpha(), s.theta].join()",
         "0.75,1.125"},
        {"a corner past the last", "new lyr.Sprite3D().point(9)",
         "error: Error: Caught exception while calling function"},
        {"texture name", "var s = new lyr.Sprite3D(); s.setTextureName('t3'); s.textureName()", "t3"},
        {"clone", "var s = new lyr.Sprite3D(); s.setAlpha(1); var c = s.clone(); c.setAlpha(2);"
                  "[s.alpha(), c.alpha()].join()",
         "1,2"},
    };
    run(cases);
}

// On a label color is read as a property, unlike on Sprite2D where it is a method. Its channels
// arrive as one-character strings, hence charCodeAt(0) to get the number. In the setFont error the
// label itself counts as argument 1 and the font name as argument 2, so the missing renderer is
// reported as argument 3.
TEST_F(Nodes, Label)
{
    // Converting sizes is no round trip: size 40 gives 30 points, but 30 points give size 39. The
    // index accessors use a different value for most settings so that mixed-up getters show;
    // LOS_ELLIPSIS is the leading 2 in the joined text. In the limit row the limit of 2 is cleared
    // again, so all 6 characters count. The last row adds two named values, and the sum 3 also
    // shows that they are numbers, as strings would be joined instead.
    const Case cases[] = {
        {"size 40 is 30 points", "var l = new lyr.Label(); l.setSize(40); l.fontSize() + ' ' + l.pointSize()",
         "40 30"},
        {"points to size", "var l = new lyr.Label(); l.setPointSize(30); l.fontSize()", "39"},
        {"text", "var l = new lyr.Label(); l.setString('hello'); l.string()", "hello"},
        {"point from an object and from numbers",
         "var l = new lyr.Label(); l.setPoint(new lyr.Point2D(1, 2)); var a = l.region().p0();"
         "l.setPoint(3, 4); var b = l.region().p0(); [a.x, a.y, b.x, b.y].join()",
         "1,2,3,4"},
        {"colour from four bytes", "var l = new lyr.Label(); l.setColor(1, 2, 3, 4); l.color.a.charCodeAt(0)", "4"},
        {"colour from a colour", "var l = new lyr.Label(); l.setColor(new lyr.AColor(9, 8, 7, 6));"
                                 "l.color.r.charCodeAt(0)",
         "9"},
        {"index accessors",
         "var l = new lyr.Label(); l.setOverflowStrategy(lyr.Label.OverflowStrategy.LOS_ELLIPSIS);"
         "l.setBreakText(1); l.setTextEllipsisPosition(0); l.setOverflowStrategyForLines(1);"
         "l.setTextEllipsisPositionForLines(2); l.setMaximalLinesCount(3); l.setMaximalLineWidth(50);"
         "[l.overflowStrategy(), l.breakText(), l.textEllipsis(), l.overflowStrategyForLines(),"
         "l.textEllipsisForLines(), l.maximalLinesCount(), l.maximalLineWidth()].join()",
         "2,1,0,1,2,3,50"},
        {"formatting", "var l = new lyr.Label(); l.makeFormatted(); var a = l.hasFormatting(); l.disableFormatting();"
                       "a + ',' + l.hasFormatting()",
         "true,false"},
        {"line spacing ratio", "var l = new lyr.Label(); l.setLineSpacingRatio(2); l.lineSpacingRatio()", "2"},
        {"rendering limit", "var l = new lyr.Label(); l.setString('abcdef'); l.setRenderingStringLimit(2);"
                            "l.clearRenderingStringLimit(); l.renderedStringLength()",
         "6"},
        {"font name", "var l = new lyr.Label(); l.setFontName('serif'); l.fontName()", "serif"},
        {"font through the default renderer", "var l = new lyr.Label(); LyrLabelSetFont(l, 'mono'); l.fontName()",
         "mono"},
        {"font with a renderer and a tree",
         "var l = new lyr.Label(); l.setFont('sans', context.renderer(), ''); l.fontName()", "sans"},
        {"font with the name alone needs a renderer", "new lyr.Label().setFont('mono')",
         "error: TypeError: Invalid type passed for argument #3. Argument #3 must have type lyr::Renderer *"},
        {"five arguments match no form", "LyrLabelSetFont(new lyr.Label(), 'a', null, '', 1)",
         "error: Error: Function expects 2 arguments, but 5 given"},
        {"clone keeps the text", "var l = new lyr.Label(); l.setString('x'); var c = l.clone(); c.setString('y');"
                                 "l.string() + c.string()",
         "xy"},
        {"named numbers", "lyr.Label.BreakText.LBT_BREAK_WORD + lyr.Label.TextEllipsisPosition.LTEP_END", "3"},
    };
    run(cases);
}

// Options are plain values for scripts: fields are assigned directly and a clone shares none of
// the fields tested. A field assignment counts the new value as argument 1, unlike the label's
// setFont, where the object comes first.
TEST_F(Nodes, SpriteOptions)
{
    // The expected text of the first row starts with a comma because join() writes an empty
    // texture name as nothing. It writes null and undefined the same way, so that row does not
    // tell them apart.
    const Case cases[] = {
        {"defaults", "var o = new lyr.Sprite2D.Options(); [o.Texture, o.Transparent, o.Rectangle.width()].join()",
         ",false,0"},
        {"fields read back",
         "var o = new lyr.Sprite2D.Options(); o.Texture = 't'; o.Transparent = true;"
         "o.TextureRectangle = new lyr.Rect2D(0, 0, 8, 4); o.Rectangle = new lyr.Rect2D(0, 0, 2, 3);"
         "o.TransparentColor = new lyr.Color(5, 6, 7);"
         "[o.Texture, o.Transparent, o.TextureRectangle.width(), o.Rectangle.height(),"
         "o.TransparentColor.g.charCodeAt(0)].join()",
         "t,true,8,3,6"},
        {"clone is independent", "var o = new lyr.Sprite2D.Options(); o.Texture = 'a'; var c = o.clone();"
                                 "c.Texture = 'b'; o.Texture + c.Texture",
         "ab"},
        {"a field of the wrong type", "var o = new lyr.Sprite2D.Options(); o.Transparent = new lyr.Point2D(1, 1)",
         "error: TypeError: Invalid type passed for argument #1. Argument #1 must have type bool"},
    };
    run(cases);
}

// Runs the methods shared by scene nodes on several classes, to show that each class binding
// passes them on to its own objects.
TEST_F(Nodes, NodesAnswerTheSceneNodeMethods)
{
    // The visibility row maps one function over four node classes, giving one false/true pair for
    // each. In the scene row the label is added second and findLayer() returns 1, so layers count
    // from zero in the order of adding. A node read back through objects() must have the sprite's
    // prototype chain and its methods, not just those of a general node.
    const Case cases[] = {
        {"visibility", "[new lyr.Sprite2D(), new lyr.Sprite3D(), new lyr.Label(), new lyr.db.custom.Object()]"
                       ".map(function(n) { n.setVisible(false); var a = n.visible(); n.setVisible(true);"
                       "return a + '/' + n.visible(); }).join()",
         "false/true,false/true,false/true,false/true"},
        {"activity", "var s = new lyr.Sprite2D(); s.setActive(false); s.active()", "false"},
        {"object name and ids", "var s = new lyr.Sprite2D(); s.setObjectName('ball'); s.objectName()", "ball"},
        {"regions", "var s = new lyr.Sprite2D(); s.setArea(new lyr.Rect2D(0, 0, 10, 4));"
                    "s.region0().width() + ',' + s.getRegions().length",
         "10,1"},
        {"no scene yet", "new lyr.Sprite2D().scene() === null", "true"},
        {"in a scene", "var sc = new lyr.Scene(); var s = new lyr.Sprite2D(); var l = new lyr.Label();"
                       "sc.addNode(s); sc.addNode(l); [sc.objectCount(), s.scene() !== null, sc.findLayer(l)].join()",
         "2,true,1"},
        {"nodes read back from a scene keep their class",
         "var sc = new lyr.Scene(); var s = new lyr.Sprite2D(); s.setMiddle(new lyr.Point2D(4, 5)); sc.addNode(s);"
         "var back = sc.objects()[0]; [back.middle().y, back.visible(),"
         "Object.getPrototypeOf(Object.getPrototypeOf(back)) === lyr.Sprite2D].join()",
         "5,true,true"},
        {"own moveBy after the parent's", "var s = new lyr.Sprite3D(); s.moveBy(new lyr.Point3D(0, 0, 2));"
                                         "s.middle().z",
         "2"},
    };
    run(cases);
}

// Numbers from scripts are doubles and can exceed what the native parameters hold, so these rows
// pin down the result for values far outside the useful range.
TEST_F(Nodes, OutOfRangeAndHugeValues)
{
    // 1e10 does not fit a 32-bit integer and must still fail, not wrap round to a valid corner.
    // Texture corners act differently: an index of 7 or -1 is ignored without an error and the
    // width stays 0. For the one-character label a ratio of 1e300 still renders just 1 character,
    // the length of the text. NaN is tested with isNaN() since it equals nothing, itself included.
    const Case cases[] = {
        {"a corner far away", "new lyr.Sprite2D().point(1e10)", "error: Error: Caught exception while calling function"},
        {"a texture corner past the last is ignored",
         "var s = new lyr.Sprite2D(); s.setTextureCoordinate(7, 1, 1); s.setTextureCoordinate(-1, 1, 1);"
         "s.textureCoordinates().width()",
         "0"},
        {"a huge label size", "var l = new lyr.Label(); l.setString('a'); l.setSize(1e12); l.setPointSize(4e9);"
                              "l.setRenderingStringLimitAsRatioToLength(1e300); l.renderedStringLength()",
         "1"},
        {"NaN geometry", "var s = new lyr.Sprite2D(); s.setMiddle(new lyr.Point2D(NaN, 0)); isNaN(s.middle().x)",
         "true"},
    };
    run(cases);
}

// Shows that the wrapper works on the native sprite itself, not on a copy, and gives back no more
// than its own reference when it is collected.
TEST_F(Nodes, ANativeSpriteOutlivesItsWrapper)
{
    auto* sprite = new lyr::Sprite2D();
    // Without this reference the wrapper's finalizer could free the sprite, and the reads after
    // the collection would touch freed memory.
    static_cast<lyr::db::Object*>(sprite)->addRef();
    jsglue::PushValue<lyr::Sprite2D*>::perform(&context, sprite);
    duk_put_global_string(context.context(), "native");
    EXPECT_EQ(evalOrError(context, "native.setMiddle(new lyr.Point2D(2, 3)); native.clone().middle().y"), "3");
    // The trailing 1 gives the evaluation a simple result, so an error in the assignment would
    // show up in the comparison.
    EXPECT_EQ(evalOrError(context, "native = undefined; 1"), "1");
    duk_gc(context.context(), 0);
    // A count of 1 means the wrapper's reference is gone and the test's is left. A higher count
    // would point to a leaked reference.
    EXPECT_EQ(static_cast<lyr::db::Object*>(sprite)->refsCount(), 1);
    EXPECT_EQ(sprite->middle().y(), 3);
    static_cast<lyr::db::Object*>(sprite)->delRef();
}

// A reset drops the class bindings together with the script state, so the context has to be
// initialized again before scripts can use engine classes.
TEST_F(Nodes, BindingsComeBackAfterAReset)
{
    context.reset();
    EXPECT_EQ(context.getClassBinding("lyr::Label"), nullptr);
    SetUp();
    EXPECT_EQ(evalOrError(context, "var l = new lyr.Label(); l.setSize(40); l.pointSize()"), "30");
    // Bindings are looked up by exact type name, and the value form and the pointer form are
    // separate entries: "lyr::Sprite2D" and "lyr::Sprite2D *" must both be found.
    for (const char* name : {"lyr::Sprite2D", "lyr::Sprite2D *", "lyr::Sprite3D *", "lyr::Label *",
                             "lyr::Sprite2D::Options", "lyr::db::custom::Object *"}) {
        EXPECT_NE(context.getClassBinding(name), nullptr) << name;
    }
}

// Custom objects linked to schemas in the default tree of the process-wide renderer.
class CustomObjects : public Nodes
{
protected:
    // The framework calls this once, before the first test of this suite and so before any SetUp()
    // that builds schemas.
    static void SetUpTestSuite() { lyr::db::custom::registerCustomClasses(); }
    // Puts one set of sprite options and two schemas that refer to it by name into the tree. The
    // options go in first, so the name already exists when the schemas are loaded.
    void SetUp() override
    {
        Nodes::SetUp();
        tree = lyr::Renderer::ref()->tree("");
        ASSERT_NE(tree, nullptr);
        auto* options = new lyr::Sprite2D::Options();
        options->Rectangle = lyr::Rect2D(0, 0, 30, 20);
        tree->root()->addResource("jsglue_test_opts", options, true);
        // The two schemas differ on purpose. This one has life = 5 and title = "boss", while the
        // second has life = 1 alone. Rows that read a default can thus tell which schema was
        // linked, and the copy row has two schemas that share a field but are not the same.
        addSchema("jsglue_test_a", R"({"resource":"jsglue_test_opts","schema":{
            "life":{"type":"int","value":5},"title":{"type":"lyr::String","value":"boss"}}})");
        addSchema("jsglue_test_b", R"({"resource":"jsglue_test_opts","schema":{"life":{"type":"int","value":1}}})");
    }
    // The tree belongs to the process-wide renderer and outlives the fixture, so anything left
    // behind would meet the same names in the next SetUp(). The context still exists at this
    // point, and script objects may still be linked to the schemas being removed. One test has
    // already removed jsglue_test_b itself, so removing an absent name must be harmless.
    void TearDown() override
    {
        for (const char* name : {"jsglue_test_opts", "jsglue_test_a", "jsglue_test_b"}) {
            tree->root()->removeResource(name, true);
        }
    }
    // A failed assertion leaves only this helper, not SetUp(), but it is recorded as fatal and the
    // framework then skips the test body.
    void addSchema(const std::string& name, const std::string& document)
    {
        std::string error;
        picojson::value json = picojson::parse_string(document, &error);
        // The parser reports failure through the error string, so it is checked before the parsed
        // value is used.
        ASSERT_TRUE(error.empty()) << error;
        auto* schema = new lyr::db::custom::Schema();
        ASSERT_TRUE(schema->load(json));
        // Done before the schema enters the tree, so no object can find it by name and link to it
        // earlier.
        schema->enableStoringLinks();
        tree->root()->addResource(name, schema, true);
    }
    // Null until SetUp() has fetched it; the fixture does not own the tree and never deletes it.
    lyr::resource::Tree* tree = nullptr;
};

// A custom object answers both for built-in properties and for the fields of its linked schema.
// These rows check that access by name, by method and by script property agree, and that wrong
// types or missing names give false or null instead of an error. Only arguments of the wrong kind,
// such as a plain {} as the object or a number as the name, raise a TypeError.
TEST_F(CustomObjects, NativesReachEveryPropertyByName)
{
    // The text "hihihi" is one value read in three ways: getProperty(), string() and the text
    // property. An unknown property gives null, which join() writes as nothing, hence "|false" and
    // the trailing comma in "false,0,". The duplicates row counts names whose first index differs
    // from their own, so 0 means each name occurs once. After a refused write the title is still
    // "boss". Copying between the two schemas is refused even though both have a life field.
    const Case cases[] = {
        {"a new object has no own names", "new lyr.db.custom.Object().ownPropertyNames().length", "0"},
        {"default names", "var n = new lyr.db.custom.Object().propertyNames();"
                          "['schema', 'font', 'text', 'hasformatting'].every(function(k) { return n.indexOf(k) >= 0; })",
         "true"},
        {"unknown property", "var o = new lyr.db.custom.Object(); [o.getProperty('nothing'),"
                             "o.setProperty('nothing', 1)].join('|')",
         "|false"},
        {"unknown property reads as null", "new lyr.db.custom.Object().getProperty('nothing') === null", "true"},
        {"default property by name", "var o = new lyr.db.custom.Object(); o.setProperty('text', 'hi');"
                                     "o.getProperty('text') + o.string() + o.text",
         "hihihi"},
        {"linked fields",
         "var o = new lyr.db.custom.Object(); o.setSchemaName('jsglue_test_a');"
         "o.ownPropertyNames().sort().join() + '|' + o.getProperty('life') + '|' + o.getProperty('title')",
         "life,title|5|boss"},
        {"names without duplicates",
         "var o = new lyr.db.custom.Object(); o.setSchemaName('jsglue_test_a'); var n = o.propertyNames();"
         "n.filter(function(k, i) { return n.indexOf(k) != i; }).length + ',' + (n.indexOf('life') >= 0) + ','"
         "+ (n.indexOf('schema') >= 0)",
         "0,true,true"},
        {"a field takes a value of its own type",
         "var o = new lyr.db.custom.Object(); o.setSchemaName('jsglue_test_a');"
         "[o.setProperty('title', 'hero'), o.getProperty('title')].join()",
         "true,hero"},
        {"a field refuses another type",
         "var o = new lyr.db.custom.Object(); o.setSchemaName('jsglue_test_a');"
         "[o.setProperty('title', new lyr.Point2D(1, 1)), o.getProperty('title')].join()",
         "false,boss"},
        {"inner type follows the schema",
         "var o = new lyr.db.custom.Object(); var a = [o.canBeRendered(), o.innerTypeIs('lyr::Sprite2D')];"
         "o.setSchemaName('jsglue_test_a'); a.concat([o.canBeRendered(), o.innerTypeIs('lyr::Sprite2D'),"
         "o.innerTypeIs('lyr::Label'), o.schemaName()]).join()",
         "false,false,true,true,false,jsglue_test_a"},
        {"nothing drawn has a zero area", "new lyr.db.custom.Object().renderableArea().width()", "0"},
        {"copy from the same schema",
         "var a = new lyr.db.custom.Object(); a.setSchemaName('jsglue_test_a'); a.setProperty('title', 'x');"
         "var b = new lyr.db.custom.Object(); b.setSchemaName('jsglue_test_a');"
         "[b.copyCustomPropertyValuesFrom(a), b.getProperty('title')].join()",
         "true,x"},
        {"copy from another schema or null",
         "var a = new lyr.db.custom.Object(); a.setSchemaName('jsglue_test_a');"
         "var b = new lyr.db.custom.Object(); b.setSchemaName('jsglue_test_b');"
         "[b.copyCustomPropertyValuesFrom(a), b.copyCustomPropertyValuesFrom(null)].join()",
         "false,false"},
        {"label settings", "var o = new lyr.db.custom.Object(); o.setFontSize(12); o.setString('t');"
                           "o.setBreakText(1); [o.fontSize(), o.string(), o.breakText()].join()",
         "12,t,1"},
        {"sprite settings", "var o = new lyr.db.custom.Object(); o.setFlipY(true); o.setTextureName('tex');"
                            "[o.flipY(), o.textureName()].join()",
         "true,tex"},
        {"not a custom object", "LyrDBCustomObjectGetProperty({}, 'text')",
         "error: TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::db::custom::Object *"},
        {"a name that is not text", "LyrDBCustomObjectGetProperty(new lyr.db.custom.Object(), 1)",
         "error: TypeError: Invalid type passed for argument #2. Argument #2 must have type lyr::String"},
        {"a schema that is gone", "var o = new lyr.db.custom.Object(); o.setSchemaName('jsglue_test_nothing');"
                                  "[o.canBeRendered(), o.ownPropertyNames().length, o.getProperty('life')].join()",
         "false,0,"},
        {"clone keeps the scene node part", "var o = new lyr.db.custom.Object(); o.setString('t'); var c = o.clone();"
                                            "Object.getPrototypeOf(Object.getPrototypeOf(c)) === lyr.db.custom.Object",
         "true"},
    };
    run(cases);
}

} // namespace

// Uses separate evaluations on one global, o, because the schema has to be removed natively while
// the object is still linked to it.
TEST_F(CustomObjects, TheLinkedSchemaLeavingTheTree)
{
    // The value 7 differs from the schema's default of 1, so a later reading of 7 can only come
    // from the object's own stored field.
    ASSERT_EQ(evalOrError(context, "var o = new lyr.db.custom.Object(); o.setSchemaName('jsglue_test_b');"
                                   "o.setProperty('life', 7)"),
              "true");
    // The object stays linked by name and keeps its fields. It must not depend on the tree to read
    // them from here on.
    tree->root()->removeResource("jsglue_test_b", true);
    EXPECT_EQ(evalOrError(context, "[o.getProperty('life'), o.ownPropertyNames().join(), o.schemaName()].join('|')"),
              "7|life|jsglue_test_b");
    // Setting the same name again now looks for a schema that is no longer there. Built-in
    // properties such as text must still be readable afterwards.
    EXPECT_EQ(evalOrError(context, "o.setSchemaName('jsglue_test_b'); o.getProperty('text') === ''"), "true");
    EXPECT_EQ(evalOrError(context, "o = undefined; 1"), "1");
    // Destroys the object while its schema is out of the tree, so that its cleanup is exercised
    // inside the test and not left to the context's destructor.
    duk_gc(context.context(), 0);
}
