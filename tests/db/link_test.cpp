#include "db/dbdatabase.h"
#include "db/dblink.h"
#include "db/dbtable.h"
#include "db/treedblink.h"
#include "storetestclasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using lyr::db::Database;
using lyr::db::Link;
using lyr::db::Table;
using storetest::Other;
using storetest::Thing;

namespace
{

Thing* makeThing(unsigned long long minorId, const char* name)
{
    Thing* thing = new Thing();
    thing->setMinorId(minorId);
    thing->setObjectName(name);
    return thing;
}

class LinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        things = new Table();
        db.addTable("things", things);
        first = makeThing(1, "twin");
        second = makeThing(2, "twin");
        things->add(first);
        things->add(second);
    }

    Database db;
    Table* things = nullptr;
    Thing* first = nullptr;
    Thing* second = nullptr;
};

} // namespace

TEST_F(LinkTest, ResolvesInEachMode)
{
    Link fresh;
    EXPECT_EQ(fresh.get(), nullptr);

    struct Case
    {
        const char* name;
        void (*configure)(Link&, Thing* first, Thing* second);
        int expected; // 0 none, 1 first, 2 second
        unsigned long long majorId, minorId;
    } cases[] = {
        {"minor id", [](Link& l, Thing*, Thing*) { l.setMinorId(2); }, 2, 0, 2},
        {"minor id without match", [](Link& l, Thing*, Thing*) { l.setMinorId(9); }, 0, 0, 9},
        {"name gives the first entered", [](Link& l, Thing*, Thing*) { l.setName("twin"); }, 1, 0, 0},
        {"unknown name", [](Link& l, Thing*, Thing*) { l.setName("nobody"); }, 0, 0, 0},
        {"major id", [](Link& l, Thing*, Thing* s) { l.setMajorId(s->majorId()); }, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Link link;
        link.setDatabase(&db);
        link.setTableName("things");
        c.configure(link, first, second);
        Thing* expected = c.expected == 1 ? first : c.expected == 2 ? second : nullptr;
        EXPECT_EQ(link.get(), expected);
        if (link.byMajorId()) {
            EXPECT_EQ(link.majorId(), second->majorId());
        } else {
            EXPECT_EQ(link.majorId(), expected ? expected->majorId() : 0u);
        }
        if (!link.byName() && !link.byMajorId()) {
            EXPECT_EQ(link.minorId(), c.minorId);
        }
    }

    // A table given directly, and its database found through it.
    Link direct;
    direct.setTable(things);
    direct.setMajorId(first->majorId());
    EXPECT_EQ(direct.get(), first);
    Link missing;
    missing.setDatabase(&db);
    missing.setTableName("nothing");
    EXPECT_EQ(missing.get(), nullptr);
}

TEST_F(LinkTest, CachedTargetsDoNotOutliveTheirTable)
{
    Link byMinor;
    byMinor.setDatabase(&db);
    byMinor.setTableName("things");
    byMinor.setMinorId(1);
    Link byMajor;
    byMajor.setDatabase(&db);
    byMajor.setMajorId(first->majorId());
    ASSERT_EQ(byMinor.get(), first);
    ASSERT_EQ(byMajor.get(), first);

    things->remove(first); // destroyed: nothing else holds it
    EXPECT_EQ(byMinor.get(), nullptr);
    EXPECT_EQ(byMajor.get(), nullptr);

    // Minor-id mode caches a miss too, until its holder sets the id again.
    Thing* replacement = makeThing(1, "new");
    things->add(replacement);
    EXPECT_EQ(byMinor.get(), nullptr);
    byMinor.setMinorId(1);
    EXPECT_EQ(byMinor.get(), replacement);

    // The cached table goes with its database entry.
    db.removeTable("things");
    EXPECT_EQ(byMinor.table(), nullptr);
    EXPECT_EQ(byMinor.get(), nullptr);
}

// A link holds no database: one destroyed under it is forgotten, in every mode.
TEST_F(LinkTest, ADestroyedDatabaseIsForgotten)
{
    auto* other = new Database();
    other->addRef();
    Table* table = new Table();
    other->addTable("t", table);
    Thing* thing = makeThing(1, "x");
    table->add(thing);
    Link byMinor;
    byMinor.setDatabase(other);
    byMinor.setTableName("t");
    byMinor.setMinorId(1);
    Link byMajor;
    byMajor.setDatabase(other);
    byMajor.setMajorId(thing->majorId());
    ASSERT_EQ(byMinor.get(), thing);
    ASSERT_EQ(byMajor.get(), thing);

    other->delRef();
    EXPECT_EQ(byMinor.database(), nullptr);
    EXPECT_EQ(byMinor.get(), nullptr);
    EXPECT_EQ(byMinor.table(), nullptr);
    EXPECT_EQ(byMajor.get(), nullptr);
}

// A table that was missing when the link first looked is found once it exists, by every kind of link.
TEST_F(LinkTest, MissingTablesAreLookedUpAgain)
{
    Link byMinor;
    byMinor.setDatabase(&db);
    byMinor.setTableName("later");
    byMinor.setMinorId(1);
    Link byName;
    byName.setDatabase(&db);
    byName.setTableName("later");
    byName.setName("late");
    lyr::db::StrongLink<Thing> strong;
    strong.setDatabase(&db);
    strong.setTableName("later");
    strong.setMinorId(1);
    EXPECT_EQ(byMinor.table(), nullptr);
    EXPECT_EQ(byMinor.get(), nullptr);
    EXPECT_EQ(byName.get(), nullptr);
    EXPECT_EQ(strong.value(), nullptr);

    Table* later = new Table();
    Thing* late = makeThing(1, "late");
    later->add(late);
    db.addTable("later", later);
    EXPECT_EQ(byMinor.table(), later);
    EXPECT_EQ(byMinor.get(), late);
    EXPECT_EQ(byName.get(), late);
    EXPECT_EQ(strong.value(), late);

    // Removed, then added again: the strong link keeps its target; the others find the table again.
    later->addRef();
    db.removeTable("later");
    EXPECT_EQ(byMinor.get(), nullptr);
    db.addTable("later", later);
    later->delRef();
    EXPECT_EQ(byMinor.get(), late);
    EXPECT_EQ(strong.value(), late);
}

// An object given directly is the link's until a setter changes the link, whatever leaves other tables.
TEST_F(LinkTest, SetObjectHoldsUntilASetterChangesTheLink)
{
    Thing loose;  // in no table at all
    const struct
    {
        const char* name;
        lyr::db::Object* object;
    } cases[] = {{"object of the table", first}, {"object in no table", &loose}, {"null", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Link link;
        link.setDatabase(&db);
        link.setTableName("things");
        link.setMinorId(2);
        link.setObject(c.object);
        Table* other = new Table();
        db.addTable("other", other);
        other->add(makeThing(7, "passing"));
        other->remove(other->queryByMinorId(7));
        db.removeTable("other");
        EXPECT_EQ(link.get(), c.object);
        link.setMinorId(2);
        EXPECT_EQ(link.get(), second);
    }
}

TEST_F(LinkTest, TypedLinkChecksTheClass)
{
    lyr::db::TypedLink<Thing> asThing;
    asThing.setDatabase(&db);
    asThing.setTableName("things");
    asThing.setMinorId(2);
    EXPECT_EQ(asThing.value(), second);
    EXPECT_EQ(asThing.value(), second);

    lyr::db::TypedLink<Other> asOther;
    asOther.setDatabase(&db);
    asOther.setTableName("things");
    asOther.setMinorId(2);
    EXPECT_EQ(asOther.value(), nullptr);

    // An object of another class taking the place (and perhaps the address) of the old target
    // is checked again.
    things->remove(second);
    Other* other = new Other();
    other->setMinorId(2);
    things->add(other);
    EXPECT_EQ(asThing.value(), nullptr);
    EXPECT_EQ(asOther.value(), other);
}

TEST_F(LinkTest, StrongLinkHoldsAndRetries)
{
    const int alive = storetest::aliveCount();
    {
        lyr::db::StrongLink<Thing> strong;
        strong.setDatabase(&db);
        strong.setMajorId(first->majorId());
        EXPECT_TRUE(strong.stale());
        ASSERT_EQ(strong.value(), first);
        EXPECT_FALSE(strong.stale());
        EXPECT_EQ(first->refsCount(), 2);

        // The target leaves its table but lives on in the link until the link changes.
        things->remove(first);
        EXPECT_EQ(storetest::aliveCount(), alive);
        EXPECT_EQ(strong.value(), first);

        // Re-pointed at an id that is gone: the reference is dropped, and every read tries again.
        strong.setMajorId(first->majorId());
        EXPECT_EQ(strong.value(), nullptr);
        EXPECT_EQ(storetest::aliveCount(), alive - 1);
        EXPECT_TRUE(strong.stale());
        Thing* comeback = new Thing();
        comeback->setMajorId(1);
        things->add(comeback);
        EXPECT_EQ(strong.value(), comeback);
        EXPECT_EQ(comeback->refsCount(), 2);

        lyr::db::StrongLink<Other> wrongClass;
        wrongClass.setDatabase(&db);
        wrongClass.setMajorId(1);
        EXPECT_EQ(wrongClass.value(), nullptr);

        lyr::db::UntypedStrongLink any;
        any.setDatabase(&db);
        any.setMajorId(1);
        EXPECT_EQ(any.value(), comeback);
        EXPECT_EQ(comeback->refsCount(), 3);
    }
    EXPECT_EQ(things->queryByMajorId(1)->refsCount(), 1);
}

namespace
{

// Parent counts of an object, as the animation classes keep them.
class Counted : public lyr::Object
{
public:
    LYR_CLASS_METADATA("storetest::Counted", lyr::Object)

    bool isParent(Counted* other, lyr::Vector<Counted*>& visited)
    {
        if (other == this) {
            return true;
        }
        if (std::find(visited.begin(), visited.end(), this) != visited.end()) {
            return false;
        }
        visited.push_back(this);
        for (const auto& [parent, count] : parents) {
            if (parent->isParent(other, visited)) {
                return true;
            }
        }
        return false;
    }
    void addParent(Counted* parent) { ++parents[parent]; }
    void removeParent(Counted* parent)
    {
        auto it = parents.find(parent);
        if (it != parents.end() && it->second-- < 2) {
            parents.erase(it);
        }
    }

    std::map<Counted*, int> parents;
};

// A resource link that finds its target in a fixed map of paths.
struct PathLink
{
    static std::map<std::string, Counted*>& resources()
    {
        static std::map<std::string, Counted*> map;
        return map;
    }
    Counted* get() const
    {
        auto it = resources().find(path);
        return it == resources().end() ? nullptr : it->second;
    }
    void setPath(const lyr::String& p) { path = p; }
    void setTree(lyr::Renderer*, const lyr::String&) {}
    std::string path;
};

using CountedLink = lyr::TreeDbLink<Counted, Counted, PathLink>;

} // namespace

LYR_DB_TYPENAME("storetest::Counted", true, Counted);

TEST_F(LinkTest, TreeOrDatabaseLinkRefusesCycles)
{
    lyr::Ref<Counted> composite(new Counted());
    lyr::Ref<Counted> child(new Counted());
    things->add(child.get());
    {
        CountedLink link(composite.get());
        link.setDatabase(&db);
        link.setMajorId(child->majorId());
        EXPECT_FALSE(link.treeMode());
        EXPECT_EQ(link.value(), child.get());
        EXPECT_TRUE(link.attached());
        EXPECT_FALSE(link.refused());
        EXPECT_EQ(child->parents[composite.get()], 1);
        EXPECT_EQ(child->refsCount(), 3);
    }
    EXPECT_TRUE(child->parents.empty());
    EXPECT_EQ(child->refsCount(), 2);

    // The child already contains the composite: linking back would close a cycle.
    composite->addParent(child.get());
    PathLink::resources()["anim/child"] = child.get();
    {
        CountedLink back(composite.get());
        back.setPath("anim/child");
        EXPECT_TRUE(back.treeMode());
        EXPECT_EQ(back.value(), child.get());
        EXPECT_TRUE(back.refused());
        EXPECT_TRUE(child->parents.empty());
        EXPECT_EQ(child->refsCount(), 2);
    }
    EXPECT_EQ(child->refsCount(), 2);
    composite->removeParent(child.get());

    // The link binds the object it found, and lets go of that one, not of what it finds later.
    lyr::Ref<Counted> replacement(new Counted());
    {
        CountedLink link(composite.get());
        link.setPath("anim/child");
        EXPECT_EQ(link.value(), child.get());
        PathLink::resources()["anim/child"] = replacement.get();
        EXPECT_EQ(link.value(), replacement.get());
        EXPECT_EQ(child->refsCount(), 2);
        EXPECT_TRUE(child->parents.empty());
        EXPECT_EQ(replacement->refsCount(), 2);
    }
    EXPECT_EQ(replacement->refsCount(), 1);
    PathLink::resources().clear();
}
