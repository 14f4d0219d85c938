/*
 * Pins down how tables, and the database above them, number, own, find and store objects. The
 * first tests use a table on its own; the later ones put tables into a database, which looks after
 * major ids across tables and holds named properties. Objects are mostly created raw and handed to
 * a table, whose reference is then the only one, so removal or displacement destroys them. A test
 * that inspects an object afterwards holds its own handle. The fixture compares live object counts
 * to catch anything left over.
 */
#include "db/dbdatabase.h"
#include "db/dbobjectfactory.h"
#include "db/dbtable.h"
#include "db/jsonreaders.h"
#include "storetestclasses.h"

#include <gtest/gtest.h>

using lyr::db::Database;
using lyr::db::Table;
using storetest::Thing;

namespace
{

// An id of 0 asks the table to assign one when the object is added. Nobody holds the returned
// object yet, so it has to go to a table or a handle, or the fixture's count fails.
Thing* makeThing(unsigned long long majorId, unsigned long long minorId, const char* name = "")
{
    Thing* thing = new Thing();
    thing->setMajorId(majorId);
    thing->setMinorId(minorId);
    thing->setObjectName(name);
    return thing;
}

// The expectation does not stop the test, so a value is returned even for malformed text. Its
// purpose is to report a typo in a test's JSON here, rather than let it pass as a load that was
// rightly refused.
picojson::value parse(const std::string& text)
{
    std::string error;
    picojson::value value = picojson::parse_string(text, &error);
    EXPECT_EQ(error, "") << text;
    return value;
}

// Every test ends with every test object gone: tables release what they hold.
class TableTest : public ::testing::Test
{
protected:
    void SetUp() override { m_alive = storetest::aliveCount(); }
    void TearDown() override { EXPECT_EQ(storetest::aliveCount(), m_alive); }

    int m_alive = 0;
};

} // namespace

TEST_F(TableTest, AssignsMinorIds)
{
    // In the first case 0 becomes 1, the explicit 7 raises the counter to 8, the lower 3 leaves it
    // alone, and the last 0 takes 8, so the next id is 9.
    struct Case
    {
        const char* name;
        std::vector<unsigned long long> given;
        std::vector<unsigned long long> expected;
        unsigned long long next;
    } cases[] = {
        {"counter jumps above explicit ids", {0, 7, 3, 0}, {1, 7, 3, 8}, 9},
        {"all fresh", {0, 0, 0}, {1, 2, 3}, 4},
        {"explicit only", {5, 2}, {5, 2}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lyr::Ref<Table> table = lyr::makeRef<Table>();
        lyr::Vector<Thing*> things;
        for (unsigned long long minor : c.given) {
            things.push_back(makeThing(0, minor));
            table->add(things.back());
        }
        // Runs after all the additions, so it also shows that later objects do not renumber
        // earlier ones.
        for (size_t i = 0; i < things.size(); ++i) {
            EXPECT_EQ(things[i]->minorId(), c.expected[i]) << i;
            EXPECT_EQ(table->queryByMinorId(c.expected[i]), things[i]);
        }
        EXPECT_EQ(table->nextMinorId(), c.next);
    }
}

TEST_F(TableTest, WithoutDatabaseMajorIdsStayDistinct)
{
    lyr::Ref<Table> table = lyr::makeRef<Table>();
    Thing* a = makeThing(0, 0);
    Thing* b = makeThing(0, 0);
    Thing* c = makeThing(0, 0);
    table->add(a);
    table->add(b);
    table->add(c);
    // An object with an equal major id displaces the one already there, so a table without a
    // database has to number its objects itself to keep all three.
    EXPECT_EQ(a->majorId(), 1u);
    EXPECT_EQ(b->majorId(), 2u);
    EXPECT_EQ(c->majorId(), 3u);
    EXPECT_EQ(table->objectList().size(), 3u);
    EXPECT_FALSE(table->empty());
    // A later object with its own id raises the table's counter above it.
    Thing* d = makeThing(10, 0);
    table->add(d);
    Thing* e = makeThing(0, 0);
    table->add(e);
    EXPECT_EQ(e->majorId(), 11u);
}

TEST_F(TableTest, DisplacesObjectsHoldingTheSameIds)
{
    // A match in either id is enough to displace, and the newcomer wins. In the second case the
    // major ids differ, since 0 is replaced by a fresh one, but the shared minor id 2 still pushes
    // the first object out.
    struct Case
    {
        const char* name;
        unsigned long long firstMajor, firstMinor, secondMajor, secondMinor;
        bool firstStays;
    } cases[] = {
        {"same major and minor id", 5, 2, 5, 2, false},
        {"same minor id, fresh major id", 5, 2, 0, 2, false},
        {"same major id only", 5, 2, 5, 3, false},
        {"different ids", 5, 2, 6, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lyr::Ref<Table> table = lyr::makeRef<Table>();
        // The handle keeps a displaced object alive, so that its table pointer and reference count
        // can still be read.
        lyr::Ref<Thing> first(makeThing(c.firstMajor, c.firstMinor));
        table->add(first.get());
        Thing* second = makeThing(c.secondMajor, c.secondMinor);
        table->add(second);
        EXPECT_EQ(first->table() == table.get(), c.firstStays);
        EXPECT_EQ(table->objectList().size(), c.firstStays ? 2u : 1u);
        EXPECT_EQ(table->queryByMinorId(second->minorId()), second);
        EXPECT_EQ(table->queryByMajorId(second->majorId()), second);
        EXPECT_EQ(first->refsCount(), c.firstStays ? 2 : 1); // only our handle once displaced
    }
}

TEST_F(TableTest, AddingAgainKeepsOneEntryAndOneReference)
{
    lyr::Ref<Table> table = lyr::makeRef<Table>();
    Thing* thing = makeThing(0, 0, "a");
    table->add(thing);
    table->add(thing);
    // Adding the object again must not take a second reference. With two, the object would outlive
    // its table and the fixture's count would fail.
    EXPECT_EQ(thing->refsCount(), 1);
    EXPECT_EQ(table->objectList().size(), 1u);
    EXPECT_EQ(table->queryByName("a").size(), 1u);

    // Moving to another table takes it out of the first one.
    lyr::Ref<Table> other = lyr::makeRef<Table>();
    // No handle is held here, so the object survives the move only if its reference count does not
    // drop to zero between the two tables.
    other->add(thing);
    EXPECT_TRUE(table->empty());
    EXPECT_TRUE(table->queryByName("a").empty());
    EXPECT_EQ(thing->table(), other.get());
    EXPECT_EQ(thing->refsCount(), 1);
}

TEST_F(TableTest, QueriesAndNames)
{
    lyr::Ref<Table> table = lyr::makeRef<Table>();
    Thing* first = makeThing(5, 1, "twin");
    Thing* second = makeThing(6, 2, "twin");
    table->add(first);
    table->add(second);
    EXPECT_EQ(table->queryById(5, 1), first);
    // Both ids must belong to the same object: major id 5 is the first one's and minor id 2 is the
    // second one's, so the pair finds nothing.
    EXPECT_EQ(table->queryById(5, 2), nullptr);
    EXPECT_EQ(table->queryById(7, 1), nullptr);
    // Among objects with the same name, the one that took the name earliest is returned.
    EXPECT_EQ(table->objectByName("twin"), first);

    // Renaming to the same name moves the object behind the other one.
    first->setObjectName("twin");
    EXPECT_EQ(table->objectByName("twin"), second);
    first->setObjectName("solo");
    EXPECT_EQ(table->queryByName("twin").size(), 1u);
    EXPECT_EQ(table->objectByName("solo"), first);
    EXPECT_EQ(table->objectByName("nobody"), nullptr);

    lyr::Ref<storetest::Other> other(new storetest::Other());
    table->add(other.get());
    // The listing includes derived classes. The two Things match their own class name, while the
    // base name also takes in the Other, which makes three.
    EXPECT_EQ(table->objectListOfType("storetest::Thing").size(), 2u);
    EXPECT_EQ(table->objectListOfType("lyr::Object").size(), 3u);

    // Objects of other tables are ignored by remove.
    lyr::Ref<Table> stranger = lyr::makeRef<Table>();
    stranger->remove(first);
    EXPECT_EQ(first->table(), table.get());
    // Null is accepted; the check is simply that the call returns.
    table->remove(nullptr);
}

TEST_F(TableTest, SaveWritesActiveObjectsOnly)
{
    lyr::Ref<Table> table = lyr::makeRef<Table>();
    table->add(makeThing(0, 0));
    table->add(makeThing(0, 0));
    Thing* hidden = makeThing(0, 0);
    // Set before the object is added. The table still holds it, but saving skips it, so three
    // objects give two entries.
    hidden->setActive(false);
    table->add(hidden);
    // Starts as a JSON null, which the first save turns into an array.
    picojson::value entries;
    table->save(entries);
    ASSERT_TRUE(entries.is<picojson::array>());
    EXPECT_EQ(entries.get<picojson::array>().size(), 2u);
    // An array that already has elements is appended to.
    table->save(entries);
    EXPECT_EQ(entries.get<picojson::array>().size(), 4u);
}

TEST_F(TableTest, LoadIsAllOrNothing)
{
    lyr::db::ObjectFactory factory(true);
    factory.add("storetest::Thing", Thing::basicSchema(), false, new lyr::db::ObjectFactory::Delegate<Thing>());
    // Both ids are 0 so that the same text can be used twice in one array. With fixed ids the
    // second object would displace the first.
    const char* entry = R"({"type": "storetest::Thing", "majorid": 0, "minorid": 0, "name": "", "active": true})";
    // In the unknown-class and missing-key cases the bad entry comes after good ones, so the load
    // has already made objects that it must undo.
    struct Case
    {
        const char* name;
        std::string json;
        bool ok;
        size_t objects;
    } cases[] = {
        {"two entries", std::string("[") + entry + "," + entry + "]", true, 2},
        {"empty array", "[]", true, 0},
        {"not an array", entry, false, 0},
        {"unknown class third",
         std::string("[") + entry + "," + entry + R"(, {"type": "storetest::Unknown"}])", false, 0},
        {"entry missing a key", std::string("[") + entry + R"(, {"type": "storetest::Thing"}])", false, 0},
        {"value of the wrong kind",
         R"([{"type": "storetest::Thing", "majorid": "one", "minorid": 0, "name": "", "active": true}])", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew in each round, when the previous round's table and its objects are already
        // gone.
        const int alive = storetest::aliveCount();
        lyr::Ref<Table> table = lyr::makeRef<Table>();
        EXPECT_EQ(table->load(parse(c.json), &factory, nullptr, ""), c.ok);
        EXPECT_EQ(table->objectList().size(), c.objects);
        // A failed load destroys every object it made.
        EXPECT_EQ(storetest::aliveCount(), alive + static_cast<int>(c.objects));
    }
}

TEST_F(TableTest, ClearKeepsCountingMinorIds)
{
    lyr::Ref<Table> table = lyr::makeRef<Table>();
    table->add(makeThing(0, 0));
    table->add(makeThing(0, 0));
    table->clear();
    EXPECT_TRUE(table->empty());
    Thing* next = makeThing(0, 0);
    table->add(next);
    // Ids 1 and 2 were used before the clear and are not handed out again, so the new object gets
    // 3.
    EXPECT_EQ(next->minorId(), 3u);
}

// Inherits the live object check. The databases are locals of the test bodies, so they are
// destroyed before the check runs.
class DatabaseTest : public TableTest
{
};

TEST_F(DatabaseTest, HandsOutMajorIds)
{
    Database db;
    lyr::Ref<Table> table = lyr::makeRef<Table>();
    EXPECT_EQ(db.uniqueMajorId(table.get()), 1u);
    EXPECT_EQ(db.uniqueMajorId(table.get()), 2u);
    // Raises the highest known id to 10, so the next one is 11. The later call with 5 is below
    // that and changes nothing.
    db.trySetMaxMajorId(10, table.get());
    EXPECT_EQ(db.uniqueMajorId(table.get()), 11u);
    db.trySetMaxMajorId(5, table.get());
    // Reading the next id does not use it up: 12 is seen here and is still handed out below.
    // Giving back 11 does not lower the counter either.
    EXPECT_EQ(db.nextMajorId(), 12u);
    db.removeMajorId(11);
    EXPECT_EQ(db.uniqueMajorId(table.get()), 12u);
}

TEST_F(DatabaseTest, DisplacesAcrossTables)
{
    Database db;
    Table* left = new Table();
    Table* right = new Table();
    ASSERT_TRUE(db.addTable("left", left));
    ASSERT_TRUE(db.addTable("right", right));
    EXPECT_FALSE(db.addTable("left", right));

    Thing* old = makeThing(0, 0);
    left->add(old);
    EXPECT_EQ(old->majorId(), 1u);
    // Without this handle the old object would be destroyed when it is displaced, and its table
    // pointer could not be read.
    lyr::Ref<Thing> watch(old);

    // A new object carrying the same major id in the other table wins.
    Thing* newer = makeThing(1, 0);
    right->add(newer);
    EXPECT_EQ(old->table(), nullptr);
    EXPECT_TRUE(left->empty());
    EXPECT_EQ(db.queryByMajorId(1), newer);
    // The newcomer brought the id 1, which was already counted, so the counter stays at 2.
    EXPECT_EQ(db.nextMajorId(), 2u);

    // Moving the object itself to the other table keeps it alive and referenced once.
    left->add(newer);
    EXPECT_EQ(newer->table(), left);
    EXPECT_EQ(newer->refsCount(), 1);
    EXPECT_TRUE(right->empty());
    EXPECT_EQ(db.queryByMajorId(1), newer);
}

TEST_F(DatabaseTest, RemoveTableForgetsItsIds)
{
    Database db;
    Table* table = new Table();
    db.addTable("things", table);
    Thing* kept = makeThing(0, 0);
    Thing* cleared = makeThing(0, 0);
    table->add(kept);
    // Keeps the table alive after the database lets go of it. The table in turn keeps its
    // remaining object alive, which is why that object's major id can still be read below.
    lyr::Ref<Table> watch(table);
    table->add(cleared);
    table->remove(cleared);
    db.removeTable("things");
    EXPECT_EQ(db.table("things"), nullptr);
    EXPECT_EQ(db.queryByMajorId(kept->majorId()), nullptr);
    EXPECT_EQ(table->database(), nullptr);
    // The table outlives its database; adding to it registers nothing there.
    Thing* late = makeThing(0, 0);
    table->add(late);
    EXPECT_EQ(db.queryByMajorId(late->majorId()), nullptr);
    // Removing a name that is not there does nothing.
    db.removeTable("missing");
}

TEST_F(DatabaseTest, QueriesOverAllTables)
{
    Database db;
    Table* a = new Table();
    Table* b = new Table();
    db.addTable("a", a);
    db.addTable("b", b);
    EXPECT_TRUE(db.tablesAreEmpty());
    a->add(makeThing(0, 1, "hero"));
    lyr::db::Object* other = new storetest::Other();
    other->setObjectName("hero");
    b->add(other);
    EXPECT_FALSE(db.tablesAreEmpty());
    EXPECT_EQ(db.queryByName("hero").size(), 2u);
    // Minor ids are unique only within a table. The second object is the first in its own table
    // and so gets 1 as well.
    EXPECT_EQ(db.queryByMinorId(1).size(), 2u);
    // Both tables hold a "hero" and the untyped lookup may return either, so only its presence is
    // checked. The typed lookups below pick by class.
    EXPECT_NE(db.objectByName("hero"), nullptr);
    EXPECT_NE(db.objectByName<storetest::Other>("hero"), nullptr);
    EXPECT_NE(db.objectByName<Thing>("hero"), nullptr);
    EXPECT_EQ(db.objectByName<Thing>("nobody"), nullptr);
    other->setObjectName("villain");
    // The Thing is still called "hero", but an object of the wrong class does not satisfy a typed
    // lookup.
    EXPECT_EQ(db.objectByName<storetest::Other>("hero"), nullptr);
    EXPECT_EQ(db.tableList().size(), 2u);
    EXPECT_TRUE(Database().tablesAreEmpty());
}

TEST_F(DatabaseTest, Properties)
{
    Database db;
    // An unknown type name is refused and leaves no half-made property behind.
    EXPECT_FALSE(db.addPropertyOfType("speed", "lyr::Unknown"));
    EXPECT_FALSE(db.hasDBProperty("speed"));
    ASSERT_TRUE(db.addPropertyOfType("speed", "double"));
    lyr::db::Variant value(2.5);
    EXPECT_TRUE(db.setDBProperty("speed", value));
    lyr::db::Variant text("fast");
    // A property keeps the type it was created with, so text is refused and the 2.5 stays, as the
    // reads below confirm.
    EXPECT_FALSE(db.setDBProperty("speed", text));
    EXPECT_FALSE(db.setDBProperty("missing", value));
    ASSERT_TRUE(db.getDBProperty("speed").exists());
    EXPECT_EQ(db.getDBProperty("speed").value().get<double>().value(), 2.5);
    ASSERT_TRUE(db.getProperty<double>("speed").exists());
    EXPECT_EQ(db.getProperty<double>("speed").value(), 2.5);
    // A typed read gives an empty result when the value cannot be converted. There is a conversion
    // from double to int, which cuts 2.5 down to 2.
    EXPECT_FALSE(db.getProperty<lyr::String>("speed").exists());
    EXPECT_EQ(db.getProperty<int>("speed").valueOr(0), 2); // through the conversion table
    EXPECT_FALSE(db.getProperty<double>("missing").exists());
    EXPECT_FALSE(db.getDBProperty("missing").exists());

    // Replacing a property destroys the old one (the leak checker sees it).
    EXPECT_TRUE(db.addProperty("speed", new lyr::db::StoredProperty<int>()));
    EXPECT_EQ(db.propertyByName("speed")->baseType(), lyr::String("int"));
    EXPECT_EQ(db.propertyNames().size(), 1u);
    db.removeProperty("speed");
    // The second removal finds nothing and must be harmless.
    db.removeProperty("speed");
    EXPECT_TRUE(db.propertyNames().empty());
}
