#pragma once

#include "core/hash.h"
#include "core/maybe.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "p2d/collisionevent.h"
#include "threads/mutex.h"

#include <cstdint>
#include <thread>

namespace lyr::p2d
{

class Body;
class CollisionDetector;
class CircleToHullTransformer;

/// Hash entries taken out of a map and kept for reuse, so that an entry can come back without allocating. A copy
/// starts empty: the entries belong to their map's owner.
template <typename Node>
struct SpareEntries
{
    SpareEntries() = default;
    SpareEntries(const SpareEntries&) {}
    SpareEntries(SpareEntries&&) noexcept = default;
    SpareEntries& operator=(const SpareEntries&)
    {
        nodes.clear();
        return *this;
    }
    SpareEntries& operator=(SpareEntries&&) noexcept = default;

    lyr::Vector<Node> nodes;
};

/// Bodies in named groups, collision handlers for ordered pairs of groups, a detector and a stepping loop.
/// Changes come in an immediate form (`...Now`) and a queued form that waits for the end of a running step.
class World : public lyr::Object
{
public:
    enum QueuedCommandType : int32_t
    {
        WQCT_AddBody = 0,
        WQCT_RemoveBody = 1,
        WQCT_ClearBodies = 2,
        WQCT_AddBodyToGroup = 3,
        WQCT_RemoveBodyFromGroup = 4,
        WQCT_AddGroup = 5,
        WQCT_RemoveGroup = 6,
        WQCT_ClearGroup = 7,
        WQCT_ClearGroups = 8,
        WQCT_AddHandler = 9,
        WQCT_RemoveHandlerFromGroups = 10,
        WQCT_RemoveHandler = 11,
        WQCT_ClearHandlers = 12,
        WQCT_ClearHandlersForGroups = 13,
        WQCT_Clear = 14,
        WQCT_Step = 15,
    };

    struct QueuedCommand
    {
        QueuedCommandType m_type = WQCT_Clear;
        BasicCollisionHandler* m_handler = nullptr;
        Body* m_body = nullptr;
        lyr::String m_group1;
        lyr::String m_group2;
        double m_time_step = 0.0;
    };

    struct BodyWithActivityFlag
    {
        Body* m_body = nullptr;
        bool m_active = false;
    };

    /// One group's bodies in slots; each active slot holds a reference.
    class Group
    {
    public:
        unsigned int add(Body* body);
        void remove(Body* body);
        void clear();
        lyr::Maybe<unsigned int> getLocation(Body* body) const;
        lyr::Vector<Body*> activeBodies() const;
        const lyr::Vector<BodyWithActivityFlag>& bodies() const { return m_slots; }
        unsigned int bodyCount() const;

        lyr::Hash<Body*, unsigned int> m_slot_by_body;
        lyr::Vector<BodyWithActivityFlag> m_slots;
        lyr::Vector<unsigned int> m_free_slots;
        /// Entries of removed bodies, kept for the next add: pooled bodies come and go without allocating.
        SpareEntries<lyr::Hash<Body*, unsigned int>::node_type> m_spare_entries;
    };

    struct GroupWithActivityFlag
    {
        Group m_group;
        bool m_active = false;
    };

    struct BodyLocation
    {
        unsigned int m_index = 0;
        lyr::Vector<unsigned int> m_group_indexes;
    };

    /// The named groups in slots; a group's index is its slot.
    class GroupContainer
    {
    public:
        unsigned int add(const lyr::String& name);
        void remove(const lyr::String& name);
        lyr::Maybe<unsigned int> getLocation(const lyr::String& name) const;
        void makeGroupAndAddBody(const lyr::String& name, Body* body, BodyLocation& location);
        void clear();
        void clearBodies();
        unsigned int groupCount() const;
        lyr::Vector<lyr::String> existingGroups() const;
        Group& group(unsigned int index) { return m_slots[index].m_group; }

        lyr::Hash<lyr::String, unsigned int> m_index_by_name;
        lyr::Vector<GroupWithActivityFlag> m_slots;
        lyr::Vector<unsigned int> m_free_slots;
    };

    /// Every body of the world in slots, each with its groups; each active slot holds a reference.
    class GlobalBodyContainer
    {
    public:
        explicit GlobalBodyContainer(World* world) : m_world(world) {}
        BodyLocation& add(Body* body);
        /// Frees the body's slot; the body forgets the world when it is this world (a body added to
        /// another world since belongs to that one).
        void remove(Body* body);
        void removeFromGroup(Body* body, unsigned int index);
        const lyr::Vector<unsigned int>& getGroupLocations(Body* body) const;
        BodyLocation* location(Body* body);
        void clear();
        lyr::Vector<Body*> activeBodies() const;
        unsigned int bodyCount() const;

        /// Calls f on every active body in slot order.
        template <typename F>
        void performAction(F&& f)
        {
            for (size_t i = 0; i < m_slots.size(); ++i) {
                if (m_slots[i].m_active) {
                    f(m_slots[i].m_body);
                }
            }
        }
        void setSamplingCount(int count);
        void trySetTransformer();
        void buildBodyCaches(double dt);
        void stepPositionsAndVelocities(double dt);
        void stepDiscreteChangingValues(double dt);

        World* m_world;
        lyr::Hash<Body*, BodyLocation> m_location_by_body;
        lyr::Vector<BodyWithActivityFlag> m_slots;
        lyr::Vector<unsigned int> m_free_slots;
        /// Entries of removed bodies with their group lists' storage, kept for the next add.
        SpareEntries<lyr::Hash<Body*, BodyLocation>::node_type> m_spare_entries;

    private:
        void forgetWorld(Body* body) const;
    };

    using HandlerVector = lyr::Vector<BasicCollisionHandler*>;

    struct HandlerList
    {
        unsigned int m_group1 = 0;
        unsigned int m_group2 = 0;
        HandlerVector* m_handlers = nullptr;
    };

    /// Handler lists by ordered pair of group indexes, in creation order; each entry holds a reference.
    class GlobalHandlerList
    {
    public:
        GlobalHandlerList() = default;
        GlobalHandlerList(const GlobalHandlerList&) = delete;
        GlobalHandlerList& operator=(const GlobalHandlerList&) = delete;
        ~GlobalHandlerList() { clear(); }

        void add(unsigned int index1, unsigned int index2, BasicCollisionHandler* handler);
        void remove(unsigned int index1, unsigned int index2, BasicCollisionHandler* handler);
        void remove(BasicCollisionHandler* handler);
        void clear();
        void clearForGroups(unsigned int index1, unsigned int index2);
        void removeHandlersFor(unsigned int index);
        unsigned int totalHandlerCount() const;
        unsigned int totalHandlerCount(unsigned int index1, unsigned int index2) const;
        unsigned int totalHandlerOccurrences(BasicCollisionHandler* handler) const;
        unsigned int totalHandlerOccurrences(unsigned int index1, unsigned int index2,
                                             BasicCollisionHandler* handler) const;
        HandlerVector handlers(unsigned int index1, unsigned int index2) const;
        HandlerVector handlers() const;

        lyr::Vector<HandlerList> m_lists;

    private:
        template <typename Drop>
        void deleteListsIf(Drop drop);
    };

    struct EventWithCallback
    {
        BasicCollisionEvent m_event;
        HandlerVector* m_handlers = nullptr;
        // Order of discovery: equal times keep it, so handlers run in the same order every step.
        size_t m_index = 0;
    };

    World();
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Immediate changes. Called during a step (its handlers run without the world lock), from any thread, they run
    // as their queued form when the step ends.
    void addGroupNow(const lyr::String& group);
    void removeGroupNow(const lyr::String& group);
    void clearGroupNow(const lyr::String& group);
    void clearGroupsNow();
    void clearNow();
    void addBodyToGroupNow(const lyr::String& group, Body* body);
    void addBodyNow(Body* body);
    void removeBodyFromGroupNow(const lyr::String& group, Body* body);
    void removeBodyNow(Body* body);
    void clearBodiesNow();
    void addHandlerNow(const lyr::String& group1, const lyr::String& group2, BasicCollisionHandler* handler);
    void removeHandlerFromGroupsNow(const lyr::String& group1, const lyr::String& group2,
                                    BasicCollisionHandler* handler);
    void removeHandlerNow(BasicCollisionHandler* handler);
    void clearHandlersForGroupsNow(const lyr::String& group1, const lyr::String& group2);
    void clearHandlersNow();

    // Queued changes: queued while the world is locked for changes, otherwise immediate.
    void addGroup(const lyr::String& group);
    void removeGroup(const lyr::String& group);
    void clearGroup(const lyr::String& group);
    void clearGroups();
    void clear();
    void addBodyToGroup(const lyr::String& group, Body* body);
    void addBody(Body* body);
    void removeBodyFromGroup(const lyr::String& group, Body* body);
    void removeBody(Body* body);
    void clearBodies();
    /// Returns the handler it was given.
    BasicCollisionHandler* addHandler(const lyr::String& group1, const lyr::String& group2,
                                      BasicCollisionHandler* handler);
    /// Wraps the function object in a new handler and registers it; returns that handler.
    BasicCollisionHandler* addHandler(const lyr::String& group1, const lyr::String& group2,
                                      const CollisionCallback& callback);
    void removeHandlerFromGroups(const lyr::String& group1, const lyr::String& group2,
                                 BasicCollisionHandler* handler);
    void removeHandler(BasicCollisionHandler* handler);
    void clearHandlersForGroups(const lyr::String& group1, const lyr::String& group2);
    void clearHandlers();
    void step(double dt);
    void stepNow(double dt);

    // Queries
    unsigned int totalBodyCount();
    unsigned int totalGroupCount();
    bool isBodyInWorld(Body* body);
    bool doesGroupExists(const lyr::String& group);
    bool isInGroup(const lyr::String& group, Body* body);
    unsigned int amountOfBodiesInGroup(const lyr::String& group);
    lyr::Vector<Body*> allBodies();
    lyr::Vector<Body*> allBodiesInGroup(const lyr::String& group);
    /// Names of the groups, in group index order.
    lyr::Vector<lyr::String> existingGroups();
    unsigned int amountOfHandlers();
    unsigned int amountOfHandlersForGroups(const lyr::String& group1, const lyr::String& group2);
    unsigned int totalHandlerOccurrences(BasicCollisionHandler* handler);
    bool isHandlerInWorld(BasicCollisionHandler* handler);
    unsigned int totalHandlerOccurrencesInGroups(const lyr::String& group1, const lyr::String& group2,
                                                 BasicCollisionHandler* handler);
    bool isHandlerInGroups(const lyr::String& group1, const lyr::String& group2, BasicCollisionHandler* handler);
    lyr::Vector<BasicCollisionHandler*> allHandlers();
    lyr::Vector<BasicCollisionHandler*> allHandlersForGroups(const lyr::String& group1, const lyr::String& group2);

    // Settings
    /// Installs the detector (null is ignored) and gives every body its sample count.
    void setDetector(CollisionDetector* detector);
    CollisionDetector* detector() const { return m_detector; }
    /// Takes the transformer (null is ignored) and lends it to every circle-shaped body.
    void setTransformer(CircleToHullTransformer* transformer);
    CircleToHullTransformer* transformer() const { return m_transformer; }
    double timeStep() const { return m_time_step; }

    bool isLockedForChanges();
    void setIsLockedFlag(bool flag);
    void addCommand(const QueuedCommand& command);
    void performQueuedCommands();
    void findEvent(lyr::Vector<EventWithCallback>& events, HandlerList& list);
    void findEvents(lyr::Vector<EventWithCallback>& events);

    LYR_CLASS_METADATA("lyr::p2d::World", lyr::Object)

private:
    class ChangeBracket;
    class StepScope;

    /// Queues the command (taking its reference) while a step runs, on any thread; the caller holds the world lock,
    /// which a step lets go only while its handlers run.
    bool deferredDuringStep(const QueuedCommand& command);
    /// Queues the command when the world is locked for changes, else calls now().
    template <typename Now>
    void queuedOr(const QueuedCommand& command, Now now);
    void perform(const QueuedCommand& command);
    static void releaseCommand(const QueuedCommand& command);

    double m_time_step = 1.0;
    CircleToHullTransformer* m_transformer;
    CollisionDetector* m_detector;
    GlobalBodyContainer m_bodies;
    GroupContainer m_groups;
    GlobalHandlerList m_handler_lists;
    // Guarded by m_queued_commands_lock.
    lyr::Vector<QueuedCommand>* m_queued_commands;
    lyr::Mutex m_queued_commands_lock;
    lyr::Mutex m_world_lock;
    lyr::Mutex m_is_locked_lock;
    // Guarded by m_is_locked_lock.
    bool m_is_locked = false;
    std::thread::id m_stepping_thread;
    // The step's events; kept between steps so that a step does not allocate. Used under m_world_lock.
    lyr::Vector<EventWithCallback> m_events;
};

} // namespace lyr::p2d

LYR_DB_TYPENAME("lyr::p2d::World", true, lyr::p2d::World);
