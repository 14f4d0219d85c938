/*
 * Checks how processes in an animation list are found, stopped, inserted and reordered. A small
 * world of four processes is built and started, and table rows then run a lambda on it and compare
 * process names in list order. Queries share one world, while rows that change the list get a
 * fresh one each. The last test asks for a stop from inside a running walk, through the probe's
 * hook, and checks that the list changes only when the walk is over.
 */
#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "os/clock.h"
#include "probe.h"
#include "testobjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using lyr::animations::Animations;
using lyr::animations::Instance;
using lyr::animations::Process;
using Names = std::vector<std::string>;

// Keeps the list order, so the expected names check positions as well as membership.
Names names(const lyr::Vector<Process*>& list)
{
    Names result;
    for (Process* p : list) {
        result.push_back(p->objectName());
    }
    return result;
}

/// Four processes: instances "first" and "second" on node a, "Third" on node b, and a probe.
struct Lookup
{
    // Only a, move and the probe get a major id. The others are left at 0, which the rows about id
    // 0 rely on.
    Lookup()
    {
        a->setObjectName("a");
        b->setObjectName("b");
        move->setObjectName("move");
        tint->setObjectName("tint");
        a->setMajorId(11);
        move->setMajorId(21);
        first = instance("first", a.get(), move.get());
        second = instance("second", a.get(), tint.get());
        third = instance("Third", b.get(), move.get());
        // With a null log the probe records nothing; these tests look only at the list.
        probe = lyr::makeRef<animtest::Probe>("probe", nullptr);
        probe->setObjectName("probe");
        probe->setMajorId(7);
        // The casts give the braced list a single element type, without which the loop could not
        // deduce one. The order here is the list order that the tables expect.
        for (Process* p : {static_cast<Process*>(first.get()), static_cast<Process*>(second.get()),
                           static_cast<Process*>(third.get()), static_cast<Process*>(probe.get())}) {
            animations.add(p);
        }
        animations.process();  // the instances start
    }

    lyr::Ref<Instance> instance(const char* name, lyr::db::Object* object, lyr::animations::Animation* animation)
    {
        auto made = lyr::makeRef<Instance>();
        made->setObjectName(name);
        made->setObject(object);
        made->setAnimation(animation);
        return made;
    }

    Names listed() const { return names(animations.list()); }

    lyr::os::ManualClock clock;
    // Set up after the clock it points to and before any process runs, so the instances start on
    // manual time.
    lyr::os::ScopedClock scoped{&clock};
    lyr::Ref<animtest::Node> a = lyr::makeRef<animtest::Node>();
    lyr::Ref<animtest::Node> b = lyr::makeRef<animtest::Node>();
    lyr::Ref<animtest::Move> move = lyr::makeRef<animtest::Move>();
    lyr::Ref<animtest::Tint> tint = lyr::makeRef<animtest::Tint>();
    // Declared after the nodes and animations its processes work on, so it is destroyed before
    // them.
    Animations animations;
    lyr::Ref<Instance> first, second, third;
    lyr::Ref<animtest::Probe> probe;
};

// The world is passed in along with its list, so a row can name objects by pointer without
// capturing them.
struct QueryRow
{
    const char* name;
    std::function<lyr::Vector<Process*>(Animations&, Lookup&)> query;
    Names expected;
};

TEST(LookupTable, QueriesByEveryKey)
{
    Lookup world;
    Animations& animations = world.animations;
    // The expected names follow the list order: first, second, Third, probe.
    const QueryRow rows[] = {
        {"process name", [](Animations& x, Lookup&) { return x.queryProcessesByName("second"); }, {"second"}},
        {"names are case-sensitive", [](Animations& x, Lookup&) { return x.queryProcessesByName("third"); }, {}},
        {"type and name", [](Animations& x, Lookup&) {
             return x.queryProcessesByTypeAndName("lyr::animations::Instance", "Third"); }, {"Third"}},
        {"lyr::db::Object accepts every process", [](Animations& x, Lookup&) {
             return x.queryProcessesByTypeAndName("lyr::db::Object", "probe"); }, {"probe"}},
        {"major id", [](Animations& x, Lookup&) { return x.queryProcessesByMajorId(7); }, {"probe"}},
        {"major id 0: never stored", [](Animations& x, Lookup&) { return x.queryProcessesByMajorId(0); },
         {"first", "second", "Third"}},
        {"object pointer", [](Animations& x, Lookup& t) { return x.queryProcessesRelatedToObject(t.a.get()); },
         {"first", "second"}},
        {"null object: processes without one", [](Animations& x, Lookup&) {
             // The probe hands nullptr to the object predicate, so it is the one match. The
             // instances all have a node.
             return x.queryProcessesRelatedToObject(nullptr); }, {"probe"}},
        {"object name", [](Animations& x, Lookup&) { return x.queryProcessesRelatedToObjectByName("b"); }, {"Third"}},
        {"object type and name", [](Animations& x, Lookup&) {
             return x.queryProcessesRelatedToObjectByTypeAndName("animtest::Node", "a"); }, {"first", "second"}},
        {"object major id 0 leaves out missing objects", [](Animations& x, Lookup&) {
             // Node a has id 11 and b has 0. The probe's null object must not pass for an object
             // with id 0, so Third is the only match.
             return x.queryProcessesRelatedToObjectByMajorId(0); }, {"Third"}},
        {"animation pointer", [](Animations& x, Lookup& t) {
             return x.queryProcessesRelatedToAnimation(t.move.get()); }, {"first", "Third"}},
        {"animation name", [](Animations& x, Lookup&) {
             return x.queryProcessesRelatedToAnimationByName("tint"); }, {"second"}},
        {"animation major id", [](Animations& x, Lookup&) {
             return x.queryProcessesRelatedToAnimationByMajorId(21); }, {"first", "Third"}},
    };
    for (const QueryRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, names(row.query(animations, world)));
    }
    EXPECT_EQ(2u, animations.countProcessesRelatedToObject(world.a.get()));
    EXPECT_TRUE(animations.hasProcessesRelatedToAnimationByName("move"));
    EXPECT_FALSE(animations.hasProcessesByName("nobody"));
    EXPECT_EQ(1u, animations.countProcesses(world.first.get()));
}

// The names are the whole list after the action, so a row also shows what must stay untouched.
struct ControlRow
{
    const char* name;
    std::function<void(Animations&, Lookup&)> act;
    Names remaining;
};

TEST(LookupTable, StopRemoveInsertAndSwap)
{
    // Shared by the rows and kept alive by this reference; each fresh list takes it in only if its
    // row inserts it.
    auto extra = lyr::makeRef<animtest::Probe>("extra", nullptr);
    extra->setObjectName("extra");
    const ControlRow rows[] = {
        {"stop by object", [](Animations& x, Lookup& t) { x.stopProcessesRelatedToObject(t.a.get()); },
         {"Third", "probe"}},
        {"stop by animation name", [](Animations& x, Lookup&) { x.stopProcessesRelatedToAnimationWithName("move"); },
         {"second", "probe"}},
        {"stop a process", [](Animations& x, Lookup& t) { x.stopProcess(t.second.get()); }, {"first", "Third", "probe"}},
        {"remove by type first, then name", [](Animations& x, Lookup&) {
             x.removeByNameAndType("lyr::animations::Instance", "first"); }, {"second", "Third", "probe"}},
        {"remove with the arguments swapped removes nothing", [](Animations& x, Lookup&) {
             // The type comes first, so this asks for a process of type "first", and there is
             // none.
             x.removeByNameAndType("first", "lyr::animations::Instance"); }, {"first", "second", "Third", "probe"}},
        {"remove by major id 0", [](Animations& x, Lookup&) { x.removeByMajorId(0); }, {"probe"}},
        {"insert before the first match", [&extra](Animations& x, Lookup&) { x.insertBeforeNow("first", extra.get()); },
         {"extra", "first", "second", "Third", "probe"}},
        {"insert before nothing appends", [&extra](Animations& x, Lookup&) { x.insertBefore("nobody", extra.get()); },
         {"first", "second", "Third", "probe", "extra"}},
        {"insert after the last entry appends", [&extra](Animations& x, Lookup&) {
             // The probe is the last entry, so there is nothing behind it to insert before.
             x.insertAfterNow("probe", extra.get()); }, {"first", "second", "Third", "probe", "extra"}},
        {"insert after the one before last", [&extra](Animations& x, Lookup&) { x.insertAfterNow("Third", extra.get()); },
         {"first", "second", "Third", "extra", "probe"}},
        {"insert after an object's last instance", [&extra](Animations& x, Lookup& t) {
             // Both first and second play on a. The new entry goes behind second, the later of the
             // two, not behind the first match.
             x.insertAfterInstanceWithObject(t.a.get(), extra.get()); }, {"first", "second", "extra", "Third", "probe"}},
        {"inserting a listed process changes nothing", [](Animations& x, Lookup& t) {
             // The probe is already in the list and keeps its place at the end instead of moving
             // to the front.
             x.insertBeforeNow("first", t.probe.get()); }, {"first", "second", "Third", "probe"}},
        {"swap first match with last match", [](Animations& x, Lookup&) { x.swap(lyr::String("first"), lyr::String("probe")); },
         {"probe", "second", "Third", "first"}},
        {"swap pointers", [](Animations& x, Lookup& t) { x.swap(t.second.get(), t.third.get()); },
         {"first", "Third", "second", "probe"}},
        {"swap a process with itself", [](Animations& x, Lookup& t) { x.swap(t.second.get(), t.second.get()); },
         {"first", "second", "Third", "probe"}},
    };
    for (const ControlRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new world for each row, since the previous action changed its list.
        Lookup fresh;
        // The extra probe is not in this list yet, so removing it must change nothing.
        fresh.animations.removeNow(extra.get());
        // No walk is running here, so the calls without "Now" in their names show their effect in
        // the list straight away too.
        row.act(fresh.animations, fresh);
        EXPECT_EQ(row.remaining, fresh.listed());
        // Empties the list before the next row, which may put the same extra probe into another
        // one.
        fresh.animations.clearNow();
    }
}

// Changing the list under a running walk would disturb the iteration, so a stop asked for by a
// process takes effect later.
TEST(LookupTable, StopsRequestedDuringTheWalkWaitForItsEnd)
{
    Lookup world;
    auto& a = world.a;
    auto& probe = world.probe;
    auto& clock = world.clock;
    Animations& animations = world.animations;
    a->area = lyr::Rect2D(lyr::Point2D(0, 0), lyr::Point2D(2, 2));
    // The instances saved the area at their start (both on a): move it, then stop them.
    clock.advance(500);
    animations.process();
    // At t = 500 the move has carried the node away from the centre of 1 set above, so the
    // instances are known to be running.
    EXPECT_NE(1.0, a->center().x());
    // A stop asked for during the walk waits for its end.
    probe->onProcess = [&](Animations* owner) {
        owner->stopProcessesRelatedToObject(a.get());
        // Still four entries right after the request: first and second are only marked to go.
        EXPECT_EQ(4u, owner->count());
        probe->onProcess = nullptr;
    };
    animations.process();
    // The same process() call that ran the hook has also carried out the stop by the time it
    // returns.
    EXPECT_EQ((Names{"Third", "probe"}), world.listed());
    EXPECT_EQ(0u, animations.cache()->objectCount() - 1);  // only b's state is left
}

} // namespace
