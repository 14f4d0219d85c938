/*
 * Checks how a custom object takes its drawable view and its extra fields from a named schema,
 * using a stub font and resources built in memory instead of a started window. Each test gets a
 * fresh resource tree registered with the renderer; schemas are parsed from JSON into that tree,
 * and objects look them up there by name. The class of the schema's resource picks a sprite, a
 * label or no view, and the schema's entries become the object's fields. Later tests cover saving
 * and loading, copying of values, and what happens to living objects when their schema is replaced
 * or reloaded. An object has to know its tree before it is given a schema name, and is released
 * before that tree is removed.
 */
#include "custom/customobject.h"

#include "custom/customclasses.h"
#include "custom/customschema.h"
#include "custom/schemafile.h"
#include "customtestsupport.h"
#include "db/dbobjectfactory.h"
#include "db/dbvariant.h"
#include "db/storedpropertyfactory.h"
#include "render/renderer.h"
#include "resource/tree.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2doptions.h"
#include "tests/scene/stubfont.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using lyr::Point2D;
using lyr::Rect2D;
using lyr::db::custom::Object;
using lyr::db::custom::Schema;

namespace
{

// The fixture registers its tree under this name and make() passes the same one to each object;
// with a different name the schema lookups would not reach this tree.
const char* const TreeName = "custom objects";

// A parse error is reported with the offending text but does not stop the test; the caller still
// gets a value.
picojson::value json(const std::string& text)
{
    std::string error;
    picojson::value value = picojson::parse_string(text, &error);
    EXPECT_TRUE(error.empty()) << text;
    return value;
}

// The same covered rectangle, whatever corner comes first (the label's area runs downwards).
bool sameRectangle(const Rect2D& a, const Rect2D& b)
{
    // Reduces a rectangle to smallest x, largest x, smallest y, largest y. Corners (10,30),
    // (50,30), (50,10), (10,10) and the same four starting from (10,10) both give 10, 50, 10, 30.
    auto box = [](const Rect2D& r) {
        const double xs[] = {r.p0().x(), r.p1().x(), r.p2().x(), r.p3().x()};
        const double ys[] = {r.p0().y(), r.p1().y(), r.p2().y(), r.p3().y()};
        return std::vector<double>{*std::min_element(xs, xs + 4), *std::max_element(xs, xs + 4),
                                   *std::min_element(ys, ys + 4), *std::max_element(ys, ys + 4)};
    };
    // Also demands a real width and height, so two collapsed rectangles do not pass as equal.
    // Checking a is enough, since b has the same box by then.
    return box(a) == box(b) && box(a)[1] > box(a)[0] && box(a)[3] > box(a)[2];
}

// Offers one resource for each case of the view choice: sprite options, a font, and a class that
// is neither. Objects made here stay alive through the fixture, so tests can work with plain
// pointers.
class CustomObjectTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite; the registration is shared by all of them.
    static void SetUpTestSuite() { lyr::db::custom::registerCustomClasses(); }

    void SetUp() override
    {
        renderer = lyr::Renderer::ref();
        tree = new lyr::resource::Tree(renderer);
        tree->setStoreLinks(true);
        // The tree must be known to the renderer before make() is called, because objects find it
        // through the renderer and its name.
        renderer->addTree(TreeName, tree);
        options = new lyr::Sprite2D::Options();
        options->Rectangle = Rect2D(Point2D(0, 0), Point2D(30, 0), Point2D(30, 20), Point2D(0, 20));
        tree->root()->addResource("opts", options, true);
        font = new lyr::test::StubFont();
        tree->root()->addResource("font", font, true);
        // Neither sprite options nor a font: a schema that names this resource gives its object
        // fields but no view.
        tree->root()->addResource("texture", new customtest::Plain(), true);
        scene = lyr::makeRef<lyr::Scene>();
        renderer->add(scene.get());
    }
    void TearDown() override
    {
        // The renderer lets go of the scene first, then the scene and the objects are released,
        // and the tree goes last, so that no object outlives the tree its schema came from.
        renderer->clear();
        scene = nullptr;
        objects.clear();
        renderer->removeTree(TreeName);
    }

    // A schema added to the tree under name.
    Schema* addSchema(const std::string& name, const std::string& document)
    {
        // The returned pointer lets a test add further fields in code. Do that before an object is
        // given the schema's name, since that is when the object takes the fields over.
        auto* schema = new Schema();
        EXPECT_TRUE(schema->load(json(document))) << document;
        schema->enableStoringLinks();
        tree->root()->addResource(name, schema, true);
        return schema;
    }

    // The reference kept in the list owns the object, so the returned pointer stays good until the
    // list is cleared, even when the list grows. Without a schema name the object knows its tree
    // but has no fields and no view.
    Object* make(const std::string& schemaName = "")
    {
        objects.push_back(lyr::makeRef<Object>());
        Object* object = objects.back().get();
        // Comes before the schema name, which is resolved in this tree.
        object->setTreeName(renderer, TreeName);
        if (!schemaName.empty())
            object->setSchemaName(schemaName);
        return object;
    }

    // Names of the custom fields alone, without the built-in properties. They are sorted so that
    // comparisons do not depend on the order in which the schema stores them.
    static std::vector<std::string> fields(const Object* object)
    {
        std::vector<std::string> names;
        for (const auto& [name, property] : object->schemaProperties())
            names.push_back(name);
        std::sort(names.begin(), names.end());
        return names;
    }

    lyr::Renderer* renderer = nullptr;
    lyr::resource::Tree* tree = nullptr;
    lyr::Sprite2D::Options* options = nullptr;
    // Kept so that a test can count how often text was measured.
    lyr::test::StubFont* font = nullptr;
    // Clearing this list drops the references that make() took, which the reload test uses to get
    // rid of an object in mid-test.
    std::vector<lyr::Ref<Object>> objects;
    lyr::Ref<lyr::Scene> scene;
};

// Pins the state before any schema: each query has to give a harmless answer, although there is no
// view to forward it to.
TEST_F(CustomObjectTest, ANewObjectDrawsNothing)
{
    Object* object = make();
    EXPECT_FALSE(object->canBeRendered());
    for (const char* name : {"lyr::Label", "lyr::Sprite2D", "lyr::SceneNode", ""})
        EXPECT_FALSE(object->innerTypeIs(name)) << name;
    // Without a view the area is four corners at the origin, and regions() still reports that one
    // empty rectangle instead of nothing.
    const Rect2D zero(Point2D(0, 0), Point2D(0, 0), Point2D(0, 0), Point2D(0, 0));
    EXPECT_TRUE(object->renderableArea() == zero);
    lyr::Vector<Rect2D> regions;
    object->regions(regions);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_TRUE(regions[0] == zero);
    object->render(); // nothing to draw, nothing happens
    EXPECT_TRUE(fields(object).empty());
    EXPECT_EQ(object->serializableName(), "lyr::db::custom::Object");
}

// One schema per row, all with the same single field, so the rows differ just in the class of the
// resource they name.
TEST_F(CustomObjectTest, TheViewFollowsTheClassOfTheSchemasResource)
{
    struct Row
    {
        const char* resource;
        const char* view; // "" for none
    };
    const Row rows[] = {
        {"opts", "lyr::Sprite2D"}, {"font", "lyr::Label"}, {"texture", ""}, {"missing", ""}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.resource);
        const std::string name = std::string("s_") + row.resource;
        addSchema(name, std::string(R"({"resource":")") + row.resource +
                            R"(","schema":{"life":{"type":"int","value":5}}})");
        Object* object = make();
        // In a scene the label finds its font and has a real area.
        scene->add(object);
        // Text and area are set while there is no view yet; the label or sprite chosen afterwards
        // has to show them all the same.
        object->setString("abcd");
        object->setArea(Rect2D(Point2D(10, 10), Point2D(50, 10), Point2D(50, 30), Point2D(10, 30)));
        object->setSchemaName(name);
        // An empty view name starts with the terminating zero, so this reads as "a view is
        // expected".
        EXPECT_EQ(object->canBeRendered(), *row.view != 0);
        // Any view counts as a scene node, while an object without a view does not even answer to
        // that base class.
        EXPECT_EQ(object->innerTypeIs("lyr::SceneNode"), *row.view != 0);
        if (*row.view)
        {
            EXPECT_TRUE(object->innerTypeIs(row.view));
        }
        EXPECT_FALSE(object->innerTypeIs("lyr::Scene"));
        // A resource that is not there keeps the fields as they were (none yet); any other class
        // still brings the fields in.
        EXPECT_EQ(fields(object).size(), std::string(row.resource) == "missing" ? 0u : 1u);
        if (std::string(row.view) == "lyr::Label")
        {
            // The same pointer, not an equal node: the current view is the object's own inner
            // label.
            EXPECT_EQ(object->currentView(), object->label());
            // The test never set a font name; it came from the resource named in the schema.
            EXPECT_EQ(object->fontName(), "font");
            // The hidden sprite follows the label's area. The two list their corners in a
            // different order, hence the comparison by covered rectangle.
            EXPECT_TRUE(sameRectangle(object->sprite()->area(), object->label()->area()));
            EXPECT_TRUE(object->area() == object->label()->area());
        }
        if (std::string(row.view) == "lyr::Sprite2D")
        {
            EXPECT_EQ(object->currentView(), object->sprite());
            EXPECT_EQ(object->options(), "opts");
        }
    }
}

// Walks one object through three schemas and then an unknown name. Fields a, b, c, k and t each
// stand for a different case: kept, dropped, added, kept with a changing default, and changed in
// type.
TEST_F(CustomObjectTest, SwitchingSchemasKeepsReplacesOrRedefaultsFields)
{
    Schema* first = addSchema("first", R"({"resource":"opts","schema":{
        "a":{"type":"double","value":1,"default":7},
        "b":{"type":"lyr::String","value":"b0"},
        "k":{"type":"int","value":3},
        "t":{"type":"int","value":4}}})");
    // Loading refuses a field named like a key of the object; a schema built in code may still hold one.
    first->add("text", first->factory()->create("lyr::String"));
    addSchema("second", R"({"resource":"font","schema":{
        "a":{"type":"double","value":2,"default":8},
        "c":{"type":"bool","value":true},
        "k":{"type":"int","value":30,"default":31},
        "t":{"type":"lyr::String","value":"now a string"}}})");
    addSchema("third", R"({"resource":"opts","schema":{"k":{"type":"int","value":300}}})");

    Object* object = make("first");
    object->setString("label text");
    // 5 and 13 differ from every value and default in the schemas for these fields, so finding
    // them later proves that the value was kept and not set anew.
    ASSERT_TRUE(object->setProperty("a", 5.0));
    ASSERT_TRUE(object->setProperty("k", 13));
    EXPECT_EQ(fields(object), (std::vector<std::string>{"a", "b", "k", "t"})) << "\"text\" is a default property";
    EXPECT_EQ(object->getProperty<lyr::String>("text").value(), "label text");

    object->setSchemaName("second");
    EXPECT_EQ(fields(object), (std::vector<std::string>{"a", "c", "k", "t"}));
    // a: same type, keeps its value, takes the new default.
    EXPECT_DOUBLE_EQ(object->getProperty<double>("a").value(), 5.0);
    // The default moves from 7 to 8 while the value stays 5: value and default are carried over
    // separately.
    EXPECT_DOUBLE_EQ(object->schemaProperties()["a"]->defaultValue()->get<double>().value(), 8.0);
    // c: new, starts from the schema's value.
    EXPECT_TRUE(object->getProperty<bool>("c").value());
    // k: kept value, gains a default.
    EXPECT_EQ(object->getProperty<int>("k").value(), 13);
    // The first schema gave k no default and the second gives it 31, yet the value 13 is not
    // replaced by it.
    EXPECT_TRUE(object->schemaProperties()["k"]->hasDefaultValue());
    // t: another type, replaced with the schema's value.
    EXPECT_EQ(object->getProperty<lyr::String>("t").value(), "now a string");
    EXPECT_EQ(object->getProperty<lyr::String>("text").value(), "label text");

    object->setSchemaName("third");
    // The third schema lists k alone, so a, c and t go. k keeps 13 although this schema says 300.
    EXPECT_EQ(fields(object), std::vector<std::string>{"k"});
    EXPECT_EQ(object->getProperty<int>("k").value(), 13);
    EXPECT_FALSE(object->schemaProperties()["k"]->hasDefaultValue()) << "a default only the object had goes";

    // Remembers the object's own schema instance. A name that resolves to nothing empties it and
    // takes the view away, but the instance stays, so pointers to it remain usable.
    lyr::db::schema::Schema* instance = object->schema();
    object->setSchemaName("nothing here");
    EXPECT_TRUE(fields(object).empty());
    EXPECT_FALSE(object->canBeRendered());
    EXPECT_EQ(object->schema(), instance);
}

// The fields present in the text are known once its "schema" key has been applied, so that key has
// to take effect before the custom fields are read.
TEST_F(CustomObjectTest, LoadingAppliesTheSchemaBeforeReadingItsFields)
{
    Schema* card = addSchema("card", R"({"resource":"font","schema":{
        "life":{"type":"unsigned int","value":3},
        "tag":{"type":"lyr::String","value":"x","default":"anon"}}})");
    // Another collision with a key of the object, this time for loading: "name" must be read as
    // the object's name and not show up as a field.
    card->add("name", card->factory()->create("lyr::String"));
    // Holds the built-in keys a load requires except "schema", which each case below adds together
    // with its own custom fields.
    const std::string base = R"("majorid":1,"minorid":2,"name":"","active":true,"visible":true,"scene":0,"layer":0,
        "font":"font","fontsize":12,"options":"","linespacing":1,"texturecoordinates":"0;0;0;0","angle":0,
        "area":"0;0;10;10","text":"hi","color":{"r":1,"g":2,"b":3,"a":0},"flipx":false,"flipy":false)";

    // Made without a schema, so the view and fields checked below can come from nowhere but the
    // loaded text.
    Object* loaded = make();
    lyr::db::schema::Schema* instance = loaded->schema();
    ASSERT_TRUE(loaded->load(json("{" + base + R"(,"schema":"card","life":9})")));
    EXPECT_EQ(loaded->schema(), instance);
    EXPECT_EQ(loaded->getProperty<unsigned int>("life").value(), 9u);
    // Missing in the text, so the field takes the default "anon" and not the schema's value "x".
    EXPECT_EQ(loaded->getProperty<lyr::String>("tag").value(), "anon");
    EXPECT_EQ(fields(loaded), (std::vector<std::string>{"life", "tag"})) << "\"name\" belongs to every object";
    EXPECT_TRUE(loaded->innerTypeIs("lyr::Label"));
    EXPECT_EQ(loaded->string(), "hi");

    // A field without a default is required.
    EXPECT_FALSE(make()->load(json("{" + base + R"(,"schema":"card"})")));
    // A schema that does not resolve drops the fields, and the load goes on.
    ASSERT_TRUE(loaded->load(json("{" + base + R"(,"schema":"absent","life":9})")));
    // The "life":9 in the text is simply passed over, because after the failed lookup no field of
    // that name is left to read it.
    EXPECT_TRUE(fields(loaded).empty());
    EXPECT_EQ(loaded->schema(), instance);
    // One of the twelve required keys is missing.
    EXPECT_FALSE(make()->load(json(R"({"majorid":1,"minorid":2,"name":"","active":true,"visible":true,"scene":0,"layer":0,"schema":"card","life":1})")));
}

// Sets a custom field, some required properties and one optional property, so the round trip
// covers each kind.
TEST_F(CustomObjectTest, SavedTextLoadsBackIntoAnEqualObject)
{
    addSchema("card", R"({"resource":"opts","schema":{"life":{"type":"unsigned int","value":3},"tag":{"type":"lyr::String","value":"t","default":"d"}}})");
    Object* object = make("card");
    object->setProperty("life", 42u);
    object->setString("x");
    object->setFontSize(17);
    object->setFlipY(true);
    object->setMaximalLinesCount(3);
    picojson::value saved;
    object->save(saved);
    EXPECT_EQ(saved.get("type").to_str(), "lyr::db::custom::Object");
    // The number is written as 42, without a fraction.
    EXPECT_EQ(saved.get("life").to_str(), "42");

    // The copy starts without a schema and has to find "card" through the saved text.
    Object* copy = make();
    ASSERT_TRUE(copy->load(saved));
    picojson::value again;
    copy->save(again);
    // Comparing the serialized text covers every saved key at once, including those not set above.
    EXPECT_EQ(saved.serialize(), again.serialize());
}

// Sets and reads each built-in property by name through the generic interface, then checks that
// the inner label and sprite received the values.
TEST_F(CustomObjectTest, TheTwentyDefaultPropertiesByName)
{
    Object* object = make();
    const Rect2D rect(Point2D(1, 2), Point2D(3, 2), Point2D(3, 4), Point2D(1, 4));
    const Rect2D area(Point2D(10, 10), Point2D(40, 10), Point2D(40, 30), Point2D(10, 30));
    struct Row
    {
        const char* key;
        lyr::db::Variant value;
        // Required means that the property has no default, so loading fails when its key is
        // absent. Twelve rows are required and eight are optional.
        bool required;
    };
    // The C++ type of each literal matters: 33u, 1.5f and 0.25 become unsigned int, float and
    // double, and the type name is compared with the property's own. The first row names a schema
    // that does not exist, so the others are set on an object without a view.
    const std::vector<Row> rows = {
        {"schema", lyr::db::Variant(lyr::String("nothing")), true},
        {"font", lyr::db::Variant(lyr::String("font")), true},
        {"fontsize", lyr::db::Variant(33u), true},
        {"options", lyr::db::Variant(lyr::String("opts")), true},
        {"linespacing", lyr::db::Variant(1.5f), true},
        {"texturecoordinates", lyr::db::Variant(rect), true},
        {"angle", lyr::db::Variant(0.25), true},
        {"area", lyr::db::Variant(area), true},
        {"text", lyr::db::Variant(lyr::String("words")), true},
        {"color", lyr::db::Variant(lyr::AColor(1, 2, 3, 4)), true},
        {"flipx", lyr::db::Variant(true), true},
        {"flipy", lyr::db::Variant(true), true},
        {"maximallinewidth", lyr::db::Variant(120u), false},
        {"overflowstrategy", lyr::db::Variant(2u), false},
        {"breaktext", lyr::db::Variant(1u), false},
        {"textellipsisposition", lyr::db::Variant(2u), false},
        {"maximallinescount", lyr::db::Variant(4u), false},
        {"overflowstrategyforlines", lyr::db::Variant(1u), false},
        {"textellipsispositionforlines", lyr::db::Variant(1u), false},
        {"hasformatting", lyr::db::Variant(true), false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.key);
        lyr::db::Property* property = object->getObjectProperty(row.key);
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(property->serializableType(), row.value.typeName());
        EXPECT_EQ(property->hasDefaultValue(), !row.required);
        ASSERT_TRUE(property->set(object, row.value));
        lyr::db::Variant read;
        property->get(object, read);
        // Compared as saved text, since one check then serves all the value types in the table.
        EXPECT_EQ(read.save().serialize(), row.value.save().serialize());
    }
    // The setters reached the inner nodes.
    EXPECT_EQ(object->label()->size(), 33u);
    // The object has no view here, so this shows that both inner nodes are kept up to date even
    // while neither is drawn.
    EXPECT_EQ(object->label()->string(), "words");
    EXPECT_TRUE(object->sprite()->flipX());
    EXPECT_DOUBLE_EQ(object->sprite()->angle(), 0.25);
    EXPECT_EQ(object->sprite()->color(), lyr::AColor(1, 2, 3, 4));
    EXPECT_EQ(object->label()->overflowStrategyAsIndex(), 2u);
}

// A copy needs a source, the same schema name, and a matching field for each value. If one of
// these is missing, the target keeps what it had.
TEST_F(CustomObjectTest, CopyingFieldValuesIsAllOrNothing)
{
    addSchema("a", R"({"resource":"opts","schema":{"x":{"type":"int","value":1},"y":{"type":"lyr::String","value":"s"}}})");
    addSchema("b", R"({"resource":"opts","schema":{"x":{"type":"int","value":1}}})");
    Object* source = make("a");
    source->setProperty("x", 10);
    source->setProperty("y", lyr::String("ten"));

    Object* target = make("a");
    EXPECT_FALSE(target->copyCustomPropertyValuesFrom(nullptr));
    // Schema "b" has the field x with the same type, so the differing name alone is the reason for
    // the refusal.
    EXPECT_FALSE(make("b")->copyCustomPropertyValuesFrom(source)) << "another schema name";
    ASSERT_TRUE(target->copyCustomPropertyValuesFrom(source));
    EXPECT_EQ(target->getProperty<int>("x").value(), 10);
    EXPECT_EQ(target->getProperty<lyr::String>("y").value(), "ten");

    // One field that cannot take the other's value: nothing is copied.
    Object* partial = make("a");
    // The schema name still matches, so the copy gets past that test and fails on the missing y.
    partial->schema()->remove("y");
    EXPECT_FALSE(partial->copyCustomPropertyValuesFrom(source));
    // x could have taken the 10 but still holds the schema's 1: the copy must settle whether all
    // fields fit before it writes the first one.
    EXPECT_EQ(partial->getProperty<int>("x").value(), 1);
    // Two objects without a schema agree trivially; having nothing to copy counts as success.
    EXPECT_TRUE(make()->copyCustomPropertyValuesFrom(make())) << "no fields at all";
}

// Uses an object without a schema, so the settings have to be stored in the inner nodes whether or
// not one of them is the view.
TEST_F(CustomObjectTest, RotationAndForwardedSettings)
{
    Object* object = make();
    object->setAngle(1.0);
    object->rotate(0.5);
    // rotate() adds to the angle, 1.0 + 0.5 = 1.5, and label and sprite must both arrive there, or
    // a later change of view would turn the object.
    EXPECT_DOUBLE_EQ(object->label()->angle(), 1.5);
    EXPECT_DOUBLE_EQ(object->sprite()->angle(), 1.5);
    EXPECT_TRUE(object->canBeRotated());

    object->setTextureName("texture");
    EXPECT_EQ(object->textureName(), "texture");
    object->makeFormatted();
    EXPECT_TRUE(object->label()->hasFormatting());
    object->disableFormatting();
    EXPECT_FALSE(object->hasFormatting());
    object->moveBy(Point2D(5, 0));
}

// Whatever the tree's setting, objects follow a replaced schema, a linked schema is not dropped, and an
// object never keeps a schema the tree freed.
TEST_F(CustomObjectTest, AReloadedSchemaFileReconfiguresLinkedObjects)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("lyr_custom_object_" + std::to_string(::getpid()) + ".json");
    // The same sequence runs under both settings of the tree, and the last steps free the name
    // "pad" again for the second round.
    for (const bool storeLinks : {true, false})
    {
        SCOPED_TRACE(storeLinks ? "a tree that stores links" : "a tree that stores none");
        tree->setStoreLinks(storeLinks);
        // The temporary stream closes the file at the end of this statement, so the load that
        // follows sees the complete text.
        std::ofstream(file) << R"([{"name":"pad","resource":"opts","schema":{"f":{"type":"int","value":1}}}])";
        ASSERT_TRUE(customtest::describe(tree->load("lyr::db::custom::SchemaFile", file.string(), lyr::Maybe<lyr::String>())).empty());
        Object* object = make("pad");
        ASSERT_TRUE(object->setProperty("f", 5));

        std::ofstream(file) << R"([{"name":"pad","resource":"font","schema":{"f":{"type":"lyr::String","value":"new"}}}])";
        ASSERT_TRUE(customtest::describe(tree->file(file.string())->reload()).empty());
        // The field changed from int to string, so the 5 set before cannot be kept and the new
        // schema's value takes its place. The object was not touched by the test: the reload
        // itself reached it.
        EXPECT_EQ(object->getProperty<lyr::String>("f").value(), "new");
        EXPECT_TRUE(object->innerTypeIs("lyr::Label"));
        // The same name again looks the schema up again (the replaced one is gone).
        object->setSchemaName("pad");
        EXPECT_EQ(object->getProperty<lyr::String>("f").value(), "new");

        // Dropping the linked schema is refused.
        std::ofstream(file) << "[]";
        // The one error is the refusal to drop "pad" while an object still uses it; the schema
        // stays in the tree and the object keeps its field.
        EXPECT_EQ(customtest::describe(tree->file(file.string())->reload()).size(), 1u);
        EXPECT_EQ(object->getProperty<lyr::String>("f").value(), "new");
        EXPECT_NE(tree->get<Schema>("pad"), nullptr);

        // Releases the object and with it the last link. The file still holds the empty list, so
        // reloading it once more now removes the schema without an error.
        objects.clear();
        EXPECT_TRUE(customtest::describe(tree->file(file.string())->reload()).empty()) << "no link is left";
        EXPECT_EQ(tree->get<Schema>("pad"), nullptr);
        // Takes the file out of the tree, so the next round can load the same path from scratch.
        EXPECT_TRUE(tree->unload(file.string()));
    }
    std::filesystem::remove(file);
}

TEST_F(CustomObjectTest, TheSameSchemaNameIsLookedUpAgain)
{
    // This extra reference keeps the first schema alive after its removal from the tree. The
    // second one therefore cannot be placed at the same address, and the object does not hold a
    // freed schema in between.
    lyr::Ref<lyr::resource::Resource> first(addSchema("a", R"({"resource":"opts","schema":{"x":{"type":"int","value":1}}})"));
    Object* object = make("a");
    // Another schema under the name, put there without a reload (no link is handed over).
    tree->root()->removeResource("a", true);
    addSchema("a", R"({"resource":"opts","schema":{"y":{"type":"int","value":2}}})");
    // The name is unchanged, so a setter that returned early on equal names would leave the old
    // field x in place.
    object->setSchemaName("a");
    EXPECT_EQ(fields(object), std::vector<std::string>{"y"});
}

// A field named like a key of the object's saved form would be lost by every save.
TEST_F(CustomObjectTest, NoFieldIsNamedLikeAKeyOfTheSavedObject)
{
    // Has no schema, so what it saves consists purely of the object's own keys. A key newly added
    // to the saved form has to be known to is_object_key() too, or this loop fails.
    Object* object = make();
    picojson::value saved;
    object->save(saved);
    ASSERT_TRUE(saved.is<picojson::object>());
    for (const auto& [key, value] : saved.get<picojson::object>())
    {
        SCOPED_TRACE(key);
        EXPECT_TRUE(lyr::db::custom::is_object_key(key));
    }

    // A schema built in code may hold such a name; the object does not take it as a field.
    Schema* schema = addSchema("coded", R"({"resource":"opts","schema":{"life":{"type":"int","value":3}}})");
    // "type" holds the class name in the saved text, and the object factory needs it to create the
    // object again, so a field must not overwrite it.
    schema->add("type", schema->factory()->create("lyr::String"));
    object->setSchemaName("coded");
    EXPECT_EQ(fields(object), std::vector<std::string>{"life"});
    object->save(saved);
    EXPECT_EQ(saved.get("type").get<std::string>(), "lyr::db::custom::Object");
    EXPECT_EQ(saved.get("life").get<double>(), 3);
}

// A custom object sets its view's scene at every draw: a label view does not lay its text out again.
TEST_F(CustomObjectTest, DrawingALabelViewDoesNotLayItOutAgain)
{
    addSchema("card", R"({"resource":"font","schema":{}})");
    Object* object = make("card");
    object->setString("words");
    ASSERT_TRUE(object->innerTypeIs("lyr::Label"));
    scene->add(object);
    object->render();
    // Taken after the first draw, so a layout done by that draw is not counted against the three
    // that follow.
    const size_t measured = font->measures.size();
    const lyr::Rect2D region = object->renderableArea();
    for (int frame = 0; frame < 3; ++frame)
        object->render();
    EXPECT_EQ(font->measures.size(), measured);
    EXPECT_TRUE(object->renderableArea() == region);
    scene->remove(object);
}

TEST_F(CustomObjectTest, TheObjectFactoryCreatesItByName)
{
    lyr::db::ObjectFactory factory;
    // The factory has no database schema under this name, so the creation below has to come from
    // the registered class.
    EXPECT_EQ(factory.schema("lyr::db::custom::Object"), nullptr);
    // The entry holds nothing but the type: creating an object does not ask for the keys that
    // load() requires.
    lyr::db::Object* created = factory.createFromEntry(json(R"({"type":"lyr::db::custom::Object"})"));
    ASSERT_NE(created, nullptr);
    EXPECT_NE(dynamic_cast<Object*>(created), nullptr);
    // The created object belongs to the caller.
    delete created;
}

} // namespace
