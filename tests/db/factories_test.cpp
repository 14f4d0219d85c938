/*
 * Tests the two factories that turn type names into objects, and the indented JSON writer.
 * Properties and database objects are both created through delegates registered under a name, and
 * the tests follow who owns a delegate, a schema or a created object after each call. Classes can
 * also be provided process-wide; a factory picks them up when it is constructed, so they have to
 * be provided first, and the fixture forgets them afterwards. The layout test pins the exact text
 * the writer produces.
 */
#include "db/dbobjectfactory.h"
#include "db/defaultclasses.h"
#include "db/jsonlayout.h"
#include "db/jsonreaders.h"
#include "db/storedpropertyfactory.h"
#include "storetestclasses.h"

#include <gtest/gtest.h>

#include <memory>

using lyr::db::ObjectFactory;
using lyr::db::StoredPropertyFactory;
using storetest::Thing;

namespace
{

// A syntax error is reported together with the text but does not stop the caller, which then goes
// on with whatever value the parser returned.
picojson::value parse(const std::string& text)
{
    std::string error;
    picojson::value value = picojson::parse_string(text, &error);
    EXPECT_EQ(error, "") << text;
    return value;
}

// Counts its own destructions, to see that a replaced delegate is deleted.
struct CountingDelegate : StoredPropertyFactory::AbstractDelegate
{
    explicit CountingDelegate(int* deaths) : deaths(deaths) {}
    ~CountingDelegate() override { ++*deaths; }
    lyr::db::Property* create() const override { return new lyr::db::StoredProperty<int>(); }
    // The clone shares the counter, so destroying a cloned delegate would be counted too.
    // AddReplacesAndCloneResetsDefaults relies on this.
    AbstractDelegate* clone() const override { return new CountingDelegate(deaths); }
    int* deaths;
};

} // namespace

// Names are matched character by character. A different case, a trailing space or ">>" in place of
// "> >" makes a type unknown, and an unknown name yields null instead of an error. Created
// properties belong to the caller, hence the unique_ptr.
TEST(StoredPropertyFactory, KnowsTheDefaultTypesByExactName)
{
    StoredPropertyFactory factory;
    const char* known[] = {"bool", "char", "unsigned char", "signed char", "short", "unsigned short", "int",
                           "unsigned int", "long", "unsigned long", "long long", "unsigned long long", "float",
                           "double", "lyr::String", "std::string", "lyr::Color", "lyr::AColor", "lyr::Point2D",
                           "lyr::Point2I", "lyr::Point3D", "lyr::Point3I", "lyr::Rect2D", "lyr::Rect2I",
                           "lyr::Size2D", "lyr::Size2I", "lyr::Vector<lyr::Vector<lyr::AColor> >"};
    for (const char* name : known) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(factory.canCreate(name));
        std::unique_ptr<lyr::db::Property> property(factory.create(name));
        ASSERT_NE(property, nullptr);
        // The property's own type name is the one it was made by.
        EXPECT_EQ(property->serializableType(), lyr::String(name));
        EXPECT_FALSE(property->hasDefaultValue());
    }
    const char* unknown[] = {"lyr::rect2d", "lyr::Rect2D ", "lyr::Vector<lyr::Vector<lyr::AColor>>", "", "lyr::Label"};
    for (const char* name : unknown) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(factory.canCreate(name));
        EXPECT_EQ(factory.create(name), nullptr);
    }
}

TEST(StoredPropertyFactory, CreatedDoubleIsRequiredAndZero)
{
    StoredPropertyFactory factory;
    std::unique_ptr<lyr::db::Property> property(factory.create("double"));
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->baseType(), lyr::String("double"));
    lyr::db::Variant value;
    // No object is passed, since a property made by the factory keeps its value itself. A new
    // double reads as 0.0.
    property->get(nullptr, value);
    ASSERT_TRUE(value.get<double>().exists());
    EXPECT_EQ(value.get<double>().value(), 0.0);
}

// Adding under a name already taken deletes the earlier delegate, so two adds give one death. The
// counter is declared before the factory because the second delegate still writes to it when the
// factory is destroyed.
TEST(StoredPropertyFactory, AddReplacesAndCloneResetsDefaults)
{
    int deaths = 0;
    StoredPropertyFactory factory;
    factory.add("int", new CountingDelegate(&deaths));
    factory.add("int", new CountingDelegate(&deaths));
    EXPECT_EQ(deaths, 1);
    // Registers under the type's own name, which is how the copy is asked for it below: types
    // added beyond the defaults are carried over by clone().
    factory.add<lyr::Vector<lyr::String>>();

    std::unique_ptr<StoredPropertyFactory> copy(factory.clone());
    EXPECT_TRUE(copy->canCreate("lyr::Vector<lyr::String>"));
    EXPECT_TRUE(copy->canCreate("lyr::Rect2D"));
    // The replaced default comes back as the default in the copy: no counting delegate there.
    const int before = deaths;
    copy.reset();
    // A cloned counting delegate would have raised the count from 1 to 2 when the copy was
    // destroyed.
    EXPECT_EQ(deaths, before);
}

// An entry must be a JSON object whose "type" is a string naming a registered class; everything
// else gives null. No ids or other members are needed at this stage, as the first case shows.
TEST(ObjectFactory, CreatesFromEntries)
{
    ObjectFactory factory(true);
    factory.add("storetest::Thing", Thing::basicSchema(), false, new ObjectFactory::Delegate<Thing>());
    struct Case
    {
        const char* name;
        const char* json;
        bool creates;
    } cases[] = {
        {"known type", R"({"type": "storetest::Thing"})", true},
        {"numeric type", R"({"type": 5})", false},
        {"no type", R"({"name": "x"})", false},
        {"array", R"([{"type": "storetest::Thing"}])", false},
        {"unknown class", R"({"type": "lyr::SceneNode"})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lyr::db::Object* object = factory.createFromEntry(parse(c.json));
        EXPECT_EQ(object != nullptr, c.creates);
        if (object) {
            EXPECT_TRUE(object->isInstanceOf("storetest::Thing"));
            // The created object is not kept by the factory, so the caller has to delete it.
            delete object;
        }
    }
}

// The first registration of a name wins, the reverse of StoredPropertyFactory, where a later add
// replaces the earlier one.
TEST(ObjectFactory, RefusesRepeatedOrEmptyRegistrations)
{
    ObjectFactory factory(true);
    EXPECT_EQ(factory.create("storetest::Thing"), nullptr);
    factory.add("storetest::Thing", Thing::basicSchema(), false, new ObjectFactory::Delegate<Thing>());

    auto* second = new ObjectFactory::Delegate<storetest::Other>();
    factory.add("storetest::Thing", nullptr, false, second);
    // Refused: the caller still owns the second creator, and the first registration stands.
    delete second;
    EXPECT_EQ(factory.schema("storetest::Thing"), Thing::basicSchema());
    std::unique_ptr<lyr::db::Object> made(factory.create("storetest::Thing"));
    // Thing and Other are different classes, so the cast tells which of the two delegates is still
    // registered.
    EXPECT_NE(dynamic_cast<Thing*>(made.get()), nullptr);

    // A null creator is ignored, so the name stays unknown instead of becoming an entry that
    // cannot create anything.
    factory.add("storetest::Null", nullptr, false, nullptr);
    EXPECT_FALSE(factory.contains("storetest::Null"));
    EXPECT_EQ(factory.schema("storetest::Missing"), nullptr);
}

TEST(ObjectFactory, OwnsSchemasWhenTold)
{
    // Run under the leak checker: an owned schema is deleted with the factory.
    ObjectFactory factory(true);
    // The true hands the new schema over to the factory, as nothing else holds it. Registrations
    // that use basicSchema() pass false, because the same pointer serves several factories and
    // must survive each of them.
    factory.add("storetest::Owned", new lyr::db::schema::Schema(lyr::db::Object::basicSchema()), true,
                new ObjectFactory::Delegate<Thing>());
    EXPECT_NE(factory.schema("storetest::Owned"), nullptr);
}

// Provided classes are process-wide. Without the reset they would appear in factories built by
// later tests, and providing the same name again would be refused.
class DefaultClasses : public ::testing::Test
{
protected:
    void TearDown() override { lyr::db::internal::forgetDefaultClasses(); }
};

// Only names from the fixed list may be provided, each once. The schema function may be null, and
// the class is then registered with a null schema; a null creator is refused, so lyr::Way stays
// unknown to the factory.
TEST_F(DefaultClasses, ProvidedClassesJoinEveryNewFactory)
{
    EXPECT_EQ(lyr::db::defaultClassNames().size(), 27u);
    EXPECT_EQ(lyr::db::defaultClassNames().front(), lyr::String("lyr::Label"));
    EXPECT_EQ(lyr::db::defaultClassNames().back(), lyr::String("lyr::layouts::Grid"));

    EXPECT_TRUE(lyr::db::provideDefaultClass<storetest::TestScene>("lyr::Scene", &storetest::TestScene::basicSchema));
    EXPECT_TRUE(lyr::db::provideDefaultClass<storetest::TestNode>("lyr::db::custom::Object", nullptr));
    // Not in the list, provided twice, or without a creator: refused.
    EXPECT_FALSE(lyr::db::provideDefaultClass<Thing>("storetest::Thing", &Thing::basicSchema));
    EXPECT_FALSE(lyr::db::provideDefaultClass<Thing>("lyr::Scene", &Thing::basicSchema));
    EXPECT_FALSE(lyr::db::provideDefaultClass("lyr::Way", nullptr, nullptr));

    ObjectFactory factory;
    EXPECT_EQ(factory.schema("lyr::Scene"), storetest::TestScene::basicSchema());
    EXPECT_EQ(factory.schema("lyr::db::custom::Object"), nullptr);
    std::unique_ptr<lyr::db::Object> scene(factory.createFromEntry(parse(R"({"type": "lyr::Scene"})")));
    EXPECT_NE(dynamic_cast<storetest::TestScene*>(scene.get()), nullptr);
    EXPECT_EQ(factory.create("lyr::Way"), nullptr);

    // Constructing with true leaves the provided classes out, even though they are still provided
    // at this moment.
    ObjectFactory empty(true);
    EXPECT_FALSE(empty.contains("lyr::Scene"));
}

// Indentation is four spaces per level, with no space after a colon and keys in sorted order
// whatever the input order. Empty containers differ: {} becomes two braces around a blank line,
// while [] has its brackets on consecutive lines. In the nested case "b" is three levels deep and
// so gets 12 spaces.
TEST(JsonLayout, WritesTheDatabaseFileLayout)
{
    struct Case
    {
        const char* name;
        const char* json;
        const char* text;
    } cases[] = {
        {"empty root members", R"({"tables": {}, "properties": {}})",
         "{\n    \"properties\":{\n\n    },\n    \"tables\":{\n\n    }\n}"},
        {"empty object", "{}", "{\n\n}"},
        {"empty array", "[]", "[\n]"},
        {"nested array", R"({"a": [1, {"b": "x"}, []]})",
         "{\n    \"a\":[\n        1,\n        {\n            \"b\":\"x\"\n        },\n        [\n        ]\n    ]\n}"},
        {"scalars", R"([true, null, 2.5, -3, "q\"uote"])",
         "[\n    true,\n    null,\n    2.5,\n    -3,\n    \"q\\\"uote\"\n]"},
        {"keys sorted", R"({"b": 1, "a": 2})", "{\n    \"a\":2,\n    \"b\":1\n}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lyr::db::writeIndentedJson(parse(c.json)), std::string(c.text));
    }
}
