/*
 * Exercises the layer that binds object members to JSON keys, starting with single properties and
 * ending with whole objects. Field, MethodPair and StoredProperty are first driven directly with
 * Variant values; later tests put properties into a Schema, which passes loads and lookups on to
 * its parent schema, and reach them through an object's load, save, getProperty and setProperty.
 * Class schemas returned by basicSchema() are shared by the whole process, so tests that really
 * change a schema build local ones. The table rename hook is shared in the same way, and its test
 * has to restore it.
 */
#include "db/schema.h"

#include "db/jsonreaders.h"
#include "testclasses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using lyr::db::Variant;
using lyr::db::schema::Schema;

picojson::value json(const std::string& text)
{
    // A syntax error is reported as a non-fatal failure that quotes the text; the value is still
    // returned, so the calling test runs on with it.
    std::string error;
    picojson::value v = picojson::parse_string(text, &error);
    EXPECT_EQ("", error) << text;
    return v;
}

// The key belongs to the caller, not to the member: a later test checks this member under
// "active", although it is called active2.
struct Flags : lyr::db::Object
{
    bool active2 = false;
};

TEST(Property, FieldSetsOnlyConvertibleValues)
{
    lyr::db::Field<Flags, bool> field(&Flags::active2);
    Flags flags;
    EXPECT_TRUE(field.set(&flags, Variant(true)));
    EXPECT_TRUE(flags.active2);
    // A refused set returns false and leaves the member alone. Text is not converted to bool, so
    // "false" does not clear the flag.
    EXPECT_FALSE(field.set(&flags, Variant("false")));
    EXPECT_TRUE(flags.active2);
    EXPECT_FALSE(field.set(nullptr, Variant(false)));

    // An object of another class is treated like a missing one.
    lyr::db::Object other;
    EXPECT_FALSE(field.set(&other, Variant(false)));
    // The int serves as a marker: get must not write for a wrong or null object, and any bool
    // written here would change the type name.
    Variant untouched(5);
    field.get(&other, untouched);
    EXPECT_EQ("int", untouched.typeName());
    field.get(nullptr, untouched);
    EXPECT_EQ("int", untouched.typeName());

    // The field is declared for Node but used on a Label, so objects of derived classes must be
    // accepted. The short 4 is converted to unsigned int on the way.
    lyr::db::Field<dbtest::Node, unsigned int> layer(&dbtest::Node::layer);
    dbtest::Label label;
    EXPECT_TRUE(layer.set(&label, Variant(static_cast<short>(4))));
    EXPECT_EQ(4u, label.layer);
}

TEST(Property, StoredPropertyIgnoresTheObject)
{
    // The value lives in the property itself, not in an object. That is why a null object works
    // here, unlike with Field, and why what was set without an object is read back through an
    // unrelated one.
    lyr::db::StoredProperty<lyr::Rect2D> stored;
    const lyr::Rect2D rect(lyr::Point2D(0, 0), lyr::Point2D(1, 0), lyr::Point2D(1, 1), lyr::Point2D(0, 1));
    EXPECT_TRUE(stored.set(nullptr, Variant(rect)));
    Variant out;
    stored.get(nullptr, out);
    EXPECT_EQ(rect, out.get<lyr::Rect2D>().value());
    lyr::db::Object any;
    stored.get(&any, out);
    EXPECT_EQ(rect, out.get<lyr::Rect2D>().value());
    EXPECT_EQ(lyr::Rect2D(), lyr::db::StoredProperty<lyr::Rect2D>().value());
}

TEST(Property, TypeDescriptions)
{
    lyr::db::StoredProperty<dbtest::Label*> one;
    lyr::db::StoredProperty<dbtest::Label**> two;
    lyr::db::StoredProperty<dbtest::Label> none;
    // The name reported is the class's lyr:: name, not its C++ name in dbtest, followed by a space
    // and one star per pointer level. baseType() drops the stars, so Label** gives "lyr::Label".
    EXPECT_EQ("lyr::Label", none.serializableType());
    EXPECT_EQ("lyr::Label *", one.serializableType());
    EXPECT_EQ("lyr::Label **", two.serializableType());
    EXPECT_TRUE(one.typeIsKindOfLyrObject());
    EXPECT_EQ("lyr::Label", two.baseType());
    // Pointer depth counts in the comparison: Label* and Label** share a base type but are
    // different types.
    EXPECT_FALSE(one.hasEqualTypeAs(&two));
    EXPECT_TRUE(one.hasEqualTypeAs(&one));
    EXPECT_FALSE(lyr::db::StoredProperty<double>().typeIsKindOfLyrObject());
}

TEST(Property, CheckReadsTheMember)
{
    lyr::db::Field<Flags, bool> field(&Flags::active2);
    struct Row
    {
        const char* text;
        bool expected;
    };
    // The number 1 passes as a bool, but text does not. A null, a missing key and a value that is
    // not an object give false rather than an exception.
    const Row rows[] = {{"{\"active\": true}", true},
                        {"{\"active\": 1}", true},
                        {"{\"active\": null}", false},
                        {"{}", false},
                        {"[true]", false},
                        {"{\"active\": \"yes\"}", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(r.expected, field.check("active", json(r.text)));
    }
}

TEST(Property, DefaultsAreOwnedAndCopiedByClones)
{
    auto* property = new lyr::db::StoredProperty<double>();
    Variant* incompatible = new Variant("text");
    // Ownership of the default moves to the property only when this call returns true. A refused
    // default stays with the caller, which is why it is deleted below, while the accepted
    // Variant(3) is not.
    EXPECT_FALSE(property->makeNonRequiredWithDefaultValue(incompatible));
    EXPECT_FALSE(property->hasDefaultValue());
    delete incompatible;
    EXPECT_FALSE(property->makeNonRequiredWithDefaultValue(nullptr));

    // An int default suits a double property through the table.
    EXPECT_TRUE(property->makeNonRequiredWithDefaultValue(new Variant(3)));
    // The clone needs a copy of its own: the original is deleted before the default is read, so a
    // shared pointer to it would dangle.
    lyr::db::Property* clone = property->clone();
    delete property;
    ASSERT_TRUE(clone->hasDefaultValue());
    EXPECT_EQ(3, clone->defaultValue()->get<int>().value());
    // Making a property required again also drops its default.
    EXPECT_TRUE(clone->makeRequired());
    EXPECT_FALSE(clone->hasDefaultValue());
    delete clone;
}

TEST(Property, MethodPairGoesThroughTheAccessors)
{
    lyr::db::MethodPair<dbtest::Label, lyr::String> text(&dbtest::Label::text, &dbtest::Label::setText);
    dbtest::Label label;
    // The std::string is converted to lyr::String before the setter runs, and get later reports
    // the property's type rather than the type that was passed in.
    EXPECT_TRUE(text.set(&label, Variant(std::string("std"))));
    EXPECT_EQ("std", label.text());
    Variant out;
    text.get(&label, out);
    EXPECT_EQ("lyr::String", out.typeName());
    // A clone carries the accessors and no value, so it acts on whichever object it is given.
    lyr::db::Property* clone = text.clone();
    EXPECT_TRUE(clone->set(&label, Variant("again")));
    EXPECT_EQ("again", label.text());
    delete clone;
}

// Every getter form (const or not; by value, const reference or reference) with both setter forms.
struct Accessors : lyr::db::Object
{
    double constValue() const { return value; }
    const double& constRef() const { return value; }
    double mutableValue() { return value; }
    const double& mutableConstRef() { return value; }
    double& mutableRef() { return value; }
    void setByValue(double v) { value = v; }
    // The added 1000 reveals which setter ran: 2.5 is stored as 1002.5 through this one and as 2.5
    // through setByValue.
    void setByRef(const double& v) { value = v + 1000; }
    double value = 0;
};

TEST(Property, MethodPairTakesEveryGetterAndSetterShape)
{
    using Pair = lyr::db::MethodPair<Accessors, double>;
    const struct
    {
        const char* name;
        // The lambdas capture nothing, so they convert to this plain function pointer. Each pair
        // is created only when its row is reached, and the loop's unique_ptr owns it.
        Pair* (*make)();
        double stored;  // after setting 2.5
    } cases[] = {
        {"const value, by value", [] { return new Pair(&Accessors::constValue, &Accessors::setByValue); }, 2.5},
        {"const value, const ref", [] { return new Pair(&Accessors::constValue, &Accessors::setByRef); }, 1002.5},
        {"const ref, by value", [] { return new Pair(&Accessors::constRef, &Accessors::setByValue); }, 2.5},
        {"const ref, const ref", [] { return new Pair(&Accessors::constRef, &Accessors::setByRef); }, 1002.5},
        {"value, by value", [] { return new Pair(&Accessors::mutableValue, &Accessors::setByValue); }, 2.5},
        {"value, const ref", [] { return new Pair(&Accessors::mutableValue, &Accessors::setByRef); }, 1002.5},
        {"non-const const ref, by value", [] { return new Pair(&Accessors::mutableConstRef, &Accessors::setByValue); },
         2.5},
        {"non-const const ref, const ref", [] { return new Pair(&Accessors::mutableConstRef, &Accessors::setByRef); },
         1002.5},
        {"ref, by value", [] { return new Pair(&Accessors::mutableRef, &Accessors::setByValue); }, 2.5},
        {"ref, const ref", [] { return new Pair(&Accessors::mutableRef, &Accessors::setByRef); }, 1002.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Pair> pair(c.make());
        Accessors object;
        ASSERT_TRUE(pair->set(&object, Variant(2.5)));
        EXPECT_EQ(c.stored, object.value);
        Variant out;
        pair->get(&object, out);
        EXPECT_EQ("double", out.typeName());
        EXPECT_EQ(c.stored, out.get<double>().value());
    }
}

TEST(ObjectJson, FreshObjectSavesItsFourKeys)
{
    lyr::db::Object object;
    picojson::value saved{picojson::object()};
    object.save(saved);
    // Values are compared as whole objects, so a surplus key fails this test just as a missing one
    // does.
    EXPECT_EQ(json("{\"type\": \"lyr::db::Object\", \"majorid\": 0, \"minorid\": 0, \"name\": \"\", \"active\": true}"),
              saved);
}

TEST(ObjectJson, LoadNeedsEveryBaseKey)
{
    lyr::db::Object object;
    // The unknown key "x" is ignored, and "type", which save writes, is not needed for loading.
    ASSERT_TRUE(object.load(json("{\"majorid\": 5, \"minorid\": 2, \"name\": \"n\", \"active\": false, \"x\": 1}")));
    EXPECT_EQ(5u, object.majorId());
    EXPECT_EQ(2u, object.minorId());
    EXPECT_EQ("n", object.objectName());
    EXPECT_FALSE(object.active());

    const char* keys[] = {"majorid", "minorid", "name", "active"};
    for (const char* missing : keys) {
        SCOPED_TRACE(missing);
        // Parsed anew on each pass so that exactly one key is missing. Erasing from a shared value
        // would pile up gaps, and later passes could fail because of an earlier key.
        picojson::value v = json("{\"majorid\": 5, \"minorid\": 2, \"name\": \"n\", \"active\": false}");
        v.get<picojson::object>().erase(missing);
        lyr::db::Object fresh;
        EXPECT_FALSE(fresh.load(v));
    }
    EXPECT_FALSE(object.load(json("[]")));
    // Numeric text is not read as a number: "5" is refused where 5 is accepted.
    EXPECT_FALSE(object.load(json("{\"majorid\": \"5\", \"minorid\": 2, \"name\": \"n\", \"active\": false}")));
}

// Leaves out the optional key "scale". Tests rely on that gap: load accepts this text and uses the
// default, whereas the schema's check refuses it.
const char* const FullLabel = "{\"majorid\": 1, \"minorid\": 2, \"name\": \"l\", \"active\": true, "
                              "\"position\": {\"x\": 3, \"y\": 4}, \"layer\": 7, \"text\": \"hi\", "
                              "\"color\": {\"r\": 1, \"g\": 2, \"b\": 3, \"a\": 4}}";

TEST(ObjectJson, ChainLoadsParentsFirstAndUsesDefaults)
{
    dbtest::Label label;
    ASSERT_TRUE(label.load(json(FullLabel)));
    EXPECT_EQ(1.5, label.scale);
    EXPECT_EQ(7u, label.layer);
    EXPECT_EQ("hi", label.text());
    EXPECT_EQ(lyr::AColor(1, 2, 3, 4), label.color);

    picojson::value wrong = json(FullLabel);
    // A default covers only an absent key. When the key is present its value must convert, so
    // "big" makes the load fail instead of falling back to 1.5.
    wrong.get<picojson::object>()["scale"] = picojson::value("big");
    dbtest::Label other;
    EXPECT_FALSE(other.load(wrong));
    // Nothing is undone: the parents' keys were applied before the failure.
    EXPECT_EQ(7u, other.layer);
}

TEST(ObjectJson, SaveKeepsExistingMembers)
{
    dbtest::Label label;
    label.setObjectName("real");
    picojson::value target = json("{\"name\": \"kept\", \"type\": \"custom\"}");
    // save adds only the keys the target lacks: "name" and "type" keep their values, while others
    // such as "scale" are filled in.
    label.save(target);
    EXPECT_EQ("kept", target.get("name").get<std::string>());
    EXPECT_EQ("custom", target.get("type").get<std::string>());
    EXPECT_EQ(1u, target.get<picojson::object>().count("scale"));

    picojson::value null;
    // A null target is turned into an object, and the result is complete enough for load to accept
    // it.
    label.save(null);
    EXPECT_EQ("lyr::Label", null.get("type").get<std::string>());
    dbtest::Label back;
    EXPECT_TRUE(back.load(null));
    EXPECT_EQ("real", back.objectName());
}

TEST(Schema, AddLookupNamesAndCheck)
{
    Schema* labels = dbtest::Label::basicSchema();
    auto* duplicate = new lyr::db::StoredProperty<lyr::String>();
    // Names must be unique along the whole chain: "name" comes from Object, yet Label's schema
    // refuses it. The refused property remains the caller's to delete.
    EXPECT_FALSE(labels->add("name", duplicate));
    delete duplicate;
    EXPECT_EQ(lyr::db::Object::basicSchema()->getProperty("name"), labels->getProperty("name"));
    EXPECT_EQ(nullptr, labels->getProperty("missing"));

    // The call appends to the list and skips names already in it, so the seeded "name" stays in
    // front and is not repeated. Derived classes come first: Label's "text" stands before Node's
    // "layer", and that before Object's "majorid".
    lyr::Vector<lyr::String> names{"name"};
    labels->getPropertyNames(names);
    const lyr::Vector<lyr::String> expected{"name",   "text",    "color",   "scale", "position",
                                            "layer", "majorid", "minorid", "active"};
    EXPECT_EQ(expected, names);

    // replace(1, 0, ...) removes nothing and inserts just after the opening brace, which supplies
    // the missing "scale".
    EXPECT_TRUE(labels->check(json(std::string(FullLabel).replace(1, 0, "\"scale\": 2, "))));
    // check ignores defaults: the optional key is still required by it.
    EXPECT_FALSE(labels->check(json(FullLabel)));

    Schema own(nullptr);
    own.add("extra", new lyr::db::StoredProperty<int>());
    own.remove("extra");
    // Removing a name that was never added must do nothing.
    own.remove("never");
    EXPECT_EQ(nullptr, own.getProperty("extra"));
    EXPECT_FALSE(own.load(nullptr, json("{}")));
}

TEST(Schema, LoadsFindMembersByNameAndFollowLaterChangesToTheChain)
{
    Schema parent(nullptr);
    // The child refers to the parent, so the parent is declared first and is destroyed last.
    Schema child(&parent);
    // Names that share first letters or are prefixes of each other, added out of order.
    const char* names[] = {"xy", "x", "aa", "b"};
    // Kept only to read the results; after a successful add the schema owns the properties. The
    // order is that of names, not sorted order: own[0] is "xy" and receives 5, own[2] is "aa" and
    // receives 2.
    std::vector<lyr::db::StoredProperty<int>*> own;
    for (const char* name : names) {
        own.push_back(new lyr::db::StoredProperty<int>());
        ASSERT_TRUE(child.add(name, own.back()));
    }
    lyr::db::Object object;
    // picojson keeps members sorted by key. The strays "a" and "z" lie before and after the known
    // names, and "a" is also a prefix of "aa", so only a comparison of full names finds the right
    // members.
    ASSERT_TRUE(child.load(&object, json("{\"a\": 1, \"aa\": 2, \"b\": 3, \"x\": 4, \"xy\": 5, \"z\": 6}")));
    EXPECT_EQ(5, own[0]->value());
    EXPECT_EQ(4, own[1]->value());
    EXPECT_EQ(2, own[2]->value());
    EXPECT_EQ(3, own[3]->value());
    // None of these properties has a default, so the missing "x" fails the load; "xy" must not be
    // taken for it.
    EXPECT_FALSE(child.load(&object, json("{\"aa\": 2, \"b\": 3, \"xy\": 5}")));

    // A property the parent gains after a load is read, and required, by the next loads; one removed is not.
    auto* later = new lyr::db::StoredProperty<int>();
    ASSERT_TRUE(parent.add("m", later));
    EXPECT_FALSE(child.load(&object, json("{\"aa\": 2, \"b\": 3, \"x\": 4, \"xy\": 5}")));
    ASSERT_TRUE(child.load(&object, json("{\"aa\": 2, \"b\": 3, \"m\": 7, \"x\": 4, \"xy\": 5}")));
    EXPECT_EQ(7, later->value());
    parent.remove("m");
    // The text has no "m", so this succeeds only if the child no longer expects it. The change of
    // "aa" from 2 to 8 shows that values are read again.
    EXPECT_TRUE(child.load(&object, json("{\"aa\": 8, \"b\": 3, \"x\": 4, \"xy\": 5}")));
    EXPECT_EQ(8, own[2]->value());
}

TEST(Schema, APropertyAParentsSetterAddsDuringALoadIsReadByThatLoad)
{
    // As a custom object's schema name gives its schema the fields that follow.
    struct Adding : lyr::db::StoredProperty<int>
    {
        Schema* target = nullptr;
        lyr::db::Property* late = nullptr;
        bool set(lyr::db::Object* object, const Variant& value) override
        {
            const bool ok = lyr::db::StoredProperty<int>::set(object, value);
            // Clearing late after handing it over limits the add to one call, so a repeated set
            // does not add the same property twice.
            if (late) {
                target->add("late", late);
                late = nullptr;
            }
            return ok;
        }
    };
    Schema parent(nullptr);
    Schema child(&parent);
    auto* adding = new Adding();
    auto* late = new lyr::db::StoredProperty<int>();
    // The setter sits in the parent but extends the child. Parents load first, so "late" has
    // joined the child before the child's own properties are read, even though it sorts before
    // "trigger" in the JSON.
    adding->target = &child;
    adding->late = late;
    ASSERT_TRUE(parent.add("trigger", adding));
    lyr::db::Object object;
    ASSERT_TRUE(child.load(&object, json("{\"late\": 9, \"trigger\": 1}")));
    EXPECT_EQ(1, adding->value());
    EXPECT_EQ(9, late->value());
}

TEST(PropertiesByName, ReadAndWriteThroughThreeLevels)
{
    dbtest::Label label;
    EXPECT_TRUE(label.setProperty<lyr::String>("name", "by name"));
    EXPECT_EQ("by name", label.objectName());
    EXPECT_TRUE(label.setProperty<double>("scale", 2.5));
    EXPECT_EQ(2.5, label.scale);
    EXPECT_TRUE(label.setProperty<unsigned int>("layer", 9u));
    EXPECT_EQ(9u, label.layer);
    EXPECT_TRUE(label.setProperty<lyr::AColor>("color", lyr::AColor(9, 8, 7, 6)));
    EXPECT_TRUE(label.setProperty<bool>("active", false));
    EXPECT_FALSE(label.active());

    EXPECT_FALSE(label.setProperty<double>("missing", 1.0));
    // Writes by name do not convert text to double or bool to unsigned int, and a refused write
    // leaves the old 9 in place.
    EXPECT_FALSE(label.setProperty<lyr::String>("scale", "2"));
    EXPECT_FALSE(label.setProperty<bool>("layer", true));
    EXPECT_EQ(9u, label.layer);

    EXPECT_EQ("by name", label.getProperty<lyr::String>("name").value());
    // Reads may convert: the unsigned 9 comes back as 9.0. An unsuitable type or an unknown name
    // gives an empty result instead of an exception.
    EXPECT_EQ(9.0, label.getProperty<double>("layer").value());
    EXPECT_EQ(9u, label.getProperty<unsigned int>("layer").value());
    EXPECT_EQ(lyr::AColor(9, 8, 7, 6), label.getProperty<lyr::AColor>("color").value());
    EXPECT_FALSE(label.getProperty<bool>("scale").exists());
    EXPECT_FALSE(label.getProperty<double>("missing").exists());
    EXPECT_EQ(nullptr, label.getObjectProperty("missing"));
}

// Two threads building the same class schema for the first time get one complete schema.
TEST(Schema, FirstUseFromTwoThreads)
{
    // Local to this test, so its schema cannot have been built before the threads start.
    struct Late : dbtest::Node
    {
        static Schema* basicSchema()
        {
            // The language guarantees that a local static is initialized once and that a second
            // caller waits for it to finish. The parent's schema is an argument here, so it is
            // ready before this one is made.
            static Schema* const schema = lyr::db::schema::makeClassSchema(
                dbtest::Node::basicSchema(), {{"a", new lyr::db::StoredProperty<int>()},
                                              {"b", new lyr::db::StoredProperty<int>()}});
            return schema;
        }
    };
    std::atomic<bool> go{false};
    Schema* seen[2] = {nullptr, nullptr};
    bool complete[2] = {false, false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        // Both threads spin on go so that they enter basicSchema() close together. The index is
        // captured by copy because the loop goes on changing it. Each thread writes only its own
        // array slots, which are read after join, so no lock is needed.
        threads.emplace_back([&, i] {
            while (!go.load()) {
            }
            seen[i] = Late::basicSchema();
            complete[i] = seen[i]->getProperty("b") != nullptr && seen[i]->getProperty("majorid") != nullptr;
        });
    }
    go.store(true);
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_TRUE(complete[0]);
    EXPECT_TRUE(complete[1]);
}

struct Renamed
{
    lyr::db::Table* table = nullptr;
    std::string oldName;
    std::string newName;
    std::string nameDuringCall;
    const lyr::db::Object* object = nullptr;
};
// Kept at namespace scope because the hook's lambda captures nothing and can reach only state like
// this.
Renamed lastRename;

TEST(ObjectJson, RenameTellsTheTableFirst)
{
    lastRename = {};
    // The tables' own hook goes back for the tests after this one, however this one ends.
    struct HookSwap
    {
        // The initializer installs the recording hook and keeps the previous one, which the call
        // returns. A failed ASSERT_TRUE returns from the test, and that still runs the destructor.
        lyr::db::internal::TableRenameHook tables = lyr::db::internal::setTableRenameHook(
            [](lyr::db::Table* table, lyr::db::Object* object, const lyr::String& oldName, const lyr::String& newName) {
                // The object is asked for its name during the call. It still answers "before",
                // which shows that the hook runs ahead of the change.
                lastRename = {table, oldName, newName, object->objectName(), object};
            });
        ~HookSwap() { lyr::db::internal::setTableRenameHook(tables); }
    } hook;
    lyr::db::Object object;
    object.setObjectName("before");
    // The object has no table yet, so the first rename does not reach the hook.
    EXPECT_EQ(nullptr, lastRename.object);
    // Not a real Table, only a recognizable non-null address to compare. Nothing this test runs
    // may dereference it.
    auto* fakeTable = reinterpret_cast<lyr::db::Table*>(&lastRename);
    object.setTable(fakeTable);
    // A load renames through the same setter.
    ASSERT_TRUE(object.load(json("{\"majorid\": 1, \"minorid\": 1, \"name\": \"after\", \"active\": true}")));
    EXPECT_EQ(fakeTable, lastRename.table);
    EXPECT_EQ("before", lastRename.oldName);
    EXPECT_EQ("after", lastRename.newName);
    EXPECT_EQ("before", lastRename.nameDuringCall);
}

} // namespace
