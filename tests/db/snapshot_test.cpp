/*
 * Checks that a database can return to an earlier state. The fixture loads one small level, which
 * already counts as snapshot 0. The tests then change objects, tables, properties or links,
 * restore by index and compare. Objects are looked up again by major id after a restore, because
 * the instance behind an id may be a new one. The fixture also compares the number of live test
 * objects before the database is made and after it is deleted, so an object left alive fails the
 * test.
 */
#include "db/dbdatabase.h"
#include "db/dblink.h"
#include "db/dbobjectfactory.h"
#include "storetestclasses.h"

#include <gtest/gtest.h>

using lyr::db::Database;
using lyr::db::Table;
using storetest::Thing;

namespace
{

// Major ids run across the whole level (1, 2, 3), so the next free one is 4. Minor ids start again
// in each table, which is why both tables have a 1. Object "b" is inactive so that restoring the
// flag can be checked.
const char* const kLevel = R"({
    "properties": {"speed": {"type": "double", "value": 2.5}},
    "tables": {
        "things": [
            {"type": "storetest::Thing", "majorid": 1, "minorid": 1, "name": "a", "active": true, "value": 1},
            {"type": "storetest::Thing", "majorid": 2, "minorid": 2, "name": "b", "active": false, "value": 2}
        ],
        "others": [
            {"type": "storetest::Thing", "majorid": 3, "minorid": 1, "name": "c", "active": true, "value": 3}
        ]
    }
})";

class SnapshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_alive = storetest::aliveCount();
        db = new Database();
        // The class has to be registered before the load, because the level's entries name it only
        // by its type string.
        db->factory()->add("storetest::Thing", Thing::basicSchema(), false,
                           new lyr::db::ObjectFactory::Delegate<Thing>());
        ASSERT_TRUE(db->load(kLevel));
    }
    void TearDown() override
    {
        delete db;
        // Snapshots and tables go with their database.
        EXPECT_EQ(storetest::aliveCount(), m_alive);
    }

    // Gives null both for an unknown id and for an object of another class, so assert on the
    // result where the id may be gone.
    Thing* thing(unsigned long long majorId) { return dynamic_cast<Thing*>(db->queryByMajorId(majorId)); }

    Database* db = nullptr;
    int m_alive = 0;
};

} // namespace

TEST_F(SnapshotTest, CountsSuccessfulLoadsAndExplicitSnapshots)
{
    EXPECT_EQ(db->snapshotsCount(), 1u);
    // The text is valid JSON but is refused as a level, and a refused load must not add a
    // snapshot.
    EXPECT_FALSE(db->load("{}"));
    EXPECT_EQ(db->snapshotsCount(), 1u);
    db->saveSnapshot();
    EXPECT_EQ(db->snapshotsCount(), 2u);
    // Indexes start at 0, so with two snapshots index 2 is one past the end.
    EXPECT_FALSE(db->restoreSnapshot(db->snapshotsCount()));
}

TEST_F(SnapshotTest, RestoreKeepsIdentityAndRecreatesRemovedObjects)
{
    Thing* a = thing(1);
    Thing* hidden = thing(2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(hidden, nullptr);
    // Keeps the removed object allocated. Otherwise its replacement could land at the same address
    // and the later check that the two differ would mean nothing.
    lyr::Ref<Thing> watchHidden(hidden);

    a->value = 42;
    a->setObjectName("renamed");
    db->table("things")->remove(hidden);
    Thing* added = new Thing();
    db->table("things")->add(added);
    const unsigned long long addedId = added->majorId();
    EXPECT_EQ(addedId, 4u);
    // Four objects are alive here: "a", "c", the added one, and the removed one through the handle
    // above. The restore destroys the added one and makes a new object for id 2, which gives four
    // again.
    const int aliveBefore = storetest::aliveCount();

    ASSERT_TRUE(db->restoreSnapshot(0));

    // The same object, reset and reloaded in place.
    EXPECT_EQ(thing(1), a);
    EXPECT_EQ(a->value, 1.0);
    EXPECT_EQ(a->resets, 1);
    EXPECT_EQ(db->table("things")->objectByName("a"), a);
    EXPECT_TRUE(db->table("things")->queryByName("renamed").empty());
    // The removed inactive object comes back as a new object with its ids and flag.
    Thing* back = thing(2);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, hidden);
    EXPECT_EQ(back->minorId(), 2u);
    EXPECT_FALSE(back->active());
    // The added object is gone and destroyed; its id is handed out again.
    EXPECT_EQ(db->queryByMajorId(addedId), nullptr);
    EXPECT_EQ(storetest::aliveCount(), aliveBefore); // one destroyed, one recreated
    EXPECT_EQ(db->nextMajorId(), 4u);
}

TEST_F(SnapshotTest, RestoreTablesAndProperties)
{
    db->removeTable("others");
    Table* extra = new Table();
    db->addTable("extra", extra);
    extra->add(new Thing());
    lyr::db::Variant faster(9.0);
    db->setDBProperty("speed", faster);
    db->addPropertyOfType("late", "int");

    ASSERT_TRUE(db->restoreSnapshot(0));
    EXPECT_EQ(db->table("extra"), nullptr);
    ASSERT_NE(db->table("others"), nullptr);
    EXPECT_EQ(db->table("others")->objectList().size(), 1u);
    EXPECT_EQ(thing(3)->table(), db->table("others"));
    EXPECT_EQ(db->getProperty<double>("speed").valueOr(0), 2.5);
    EXPECT_FALSE(db->hasDBProperty("late"));

    // A snapshot can be restored again.
    thing(3)->value = 7;
    ASSERT_TRUE(db->restoreSnapshot(0));
    EXPECT_EQ(thing(3)->value, 3.0);
}

// A strong link whose target went away finds it again once a snapshot brings it back.
TEST_F(SnapshotTest, StrongLinksFindWhatARestoreBringsBack)
{
    // The target can vanish with its table or alone, and the link can search by minor id or by
    // name. The lambdas capture nothing, so they convert to plain function pointers.
    const struct
    {
        const char* name;
        void (*change)(Database*);
        bool byName;
    } cases[] = {
        {"table removed", [](Database* d) { d->removeTable("others"); }, false},
        {"object removed", [](Database* d) { d->table("others")->remove(d->queryByMajorId(3)); }, false},
        {"object removed, link by name", [](Database* d) { d->table("others")->remove(d->queryByMajorId(3)); }, true},
    };
    // The cases share one database. Each ends with a restore, so the next one starts from the
    // loaded level again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lyr::db::StrongLink<Thing> strong;
        strong.setDatabase(db);
        strong.setTableName("others");
        if (c.byName) {
            strong.setName("c");
        } else {
            strong.setMinorId(1);
        }
        c.change(db);
        EXPECT_EQ(strong.value(), nullptr);
        // The second read checks that a miss leaves the link usable: it must stay null now and
        // still look the target up after the restore.
        EXPECT_EQ(strong.value(), nullptr);
        ASSERT_TRUE(db->restoreSnapshot(0));
        ASSERT_NE(thing(3), nullptr);
        EXPECT_EQ(strong.value(), thing(3));
    }
}

TEST_F(SnapshotTest, LaterSnapshotsAreKeptApart)
{
    thing(1)->value = 10;
    db->saveSnapshot();
    thing(1)->value = 20;
    // Snapshot 1 holds 10 and snapshot 0 holds 1. Going to 1 first and then to 0 shows that a
    // restore leaves the other snapshots usable.
    ASSERT_TRUE(db->restoreSnapshot(1));
    EXPECT_EQ(thing(1)->value, 10.0);
    ASSERT_TRUE(db->restoreSnapshot(0));
    EXPECT_EQ(thing(1)->value, 1.0);
}
