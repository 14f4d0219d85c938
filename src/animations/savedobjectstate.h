#pragma once

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/dbobject.h"
#include "threads/mutex.h"

#include <cstddef>
#include <cstdint>

namespace lyr::p2d
{
class AbstractBody;
class CollisionShape;
} // namespace lyr::p2d

namespace lyr::animations
{

/// The part of an object's state that an animation changes, saved before an instance starts and
/// put back when the last instance sharing it ends. Holds no reference on its object.
class SavedObjectState
{
public:
    explicit SavedObjectState(lyr::db::Object* object) : m_object(object) {}
    SavedObjectState(const SavedObjectState&) = delete;
    SavedObjectState& operator=(const SavedObjectState&) = delete;
    virtual ~SavedObjectState();

    /// A state is made at every instance start and deleted when its last user ends: the blocks of deleted
    /// states are kept (a bounded number per size) for the next ones, so a warm restart allocates nothing.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    /// Puts the saved values back into the object.
    virtual void restore() = 0;
    /// Saves what belongs to a body that moves with the object; nothing here.
    virtual void storeBodyState(p2d::AbstractBody* body);

    int32_t useCount() const { return m_use_count; }
    void increment() { ++m_use_count; }
    /// Subtracts one use; returns the uses left.
    int32_t decrement() { return --m_use_count; }
    lyr::db::Object* object() const { return m_object; }

protected:
    int32_t m_use_count = 1;
    lyr::db::Object* m_object;
};

/// The centre of the object's "area" and, with a body, the body's position.
class SavedObjectPosition : public SavedObjectState
{
public:
    explicit SavedObjectPosition(lyr::db::Object* object);
    ~SavedObjectPosition() override;
    void restore() override;
    void storeBodyState(p2d::AbstractBody* body) override;

    const lyr::Point2D& center() const { return m_center; }

private:
    lyr::Point2D m_center;
    p2d::AbstractBody* m_body = nullptr;
    lyr::Point2D m_body_position;
};

/// The object's "area" (given back around the present centre) and, with a body, its shape.
class SavedObjectSize : public SavedObjectState
{
public:
    explicit SavedObjectSize(lyr::db::Object* object);
    ~SavedObjectSize() override;
    void restore() override;
    void storeBodyState(p2d::AbstractBody* body) override;

    const lyr::Rect2D& area() const { return m_area; }

private:
    lyr::Rect2D m_area;
    lyr::Point2D m_center;
    p2d::AbstractBody* m_body = nullptr;
    p2d::CollisionShape* m_shape = nullptr;
};

/// A scene camera's angle, rotation offset and rotation axis.
class SavedCameraRotation : public SavedObjectState
{
public:
    explicit SavedCameraRotation(lyr::db::Object* object);
    void restore() override;

private:
    double m_angle = 0.0;
    lyr::Point3D m_offset;
    lyr::Point3D m_direction;
};

/// A scene camera's translation offset.
class SavedCameraTranslation : public SavedObjectState
{
public:
    explicit SavedCameraTranslation(lyr::db::Object* object);
    void restore() override;

private:
    lyr::Point3D m_offset;
};

/// Nothing but the kind of object: restoring clears the label's rendering string limit.
class SavedRenderingStringLimit : public SavedObjectState
{
public:
    explicit SavedRenderingStringLimit(lyr::db::Object* object);
    void restore() override;

private:
    bool m_is_label = false;
};

/// One property read by name; restoring sets it again (a failed set is ignored).
template <typename T>
class SavedObjectProperty : public SavedObjectState
{
public:
    SavedObjectProperty(lyr::db::Object* object, const lyr::String& property)
        : SavedObjectState(object), m_property(property), m_value(object->getProperty<T>(property).value())
    {
    }
    void restore() override { m_object->setProperty<T>(m_property, m_value); }

    const lyr::String& property() const { return m_property; }
    const T& value() const { return m_value; }

private:
    lyr::String m_property;
    T m_value;
};

/// Makes saved states of one kind; its name keys them in the cache.
class AbstractSavedObjectStateCreator
{
public:
    explicit AbstractSavedObjectStateCreator(const lyr::String& name) : m_name(name) {}
    virtual ~AbstractSavedObjectStateCreator() = default;
    /// A new creator equal to this one; the caller owns it.
    virtual AbstractSavedObjectStateCreator* clone() const = 0;
    /// A new state saved from the object; the caller owns it.
    virtual SavedObjectState* create(lyr::db::Object* object) = 0;

    const lyr::String& name() const { return m_name; }

private:
    lyr::String m_name;
};

/// Makes a T constructed on the object.
template <typename T>
class SavedObjectStateCreator : public AbstractSavedObjectStateCreator
{
public:
    explicit SavedObjectStateCreator(const lyr::String& name) : AbstractSavedObjectStateCreator(name) {}
    AbstractSavedObjectStateCreator* clone() const override { return new SavedObjectStateCreator(name()); }
    SavedObjectState* create(lyr::db::Object* object) override { return new T(object); }
};

/// Makes a SavedObjectProperty of T for the property it is named after.
template <typename T>
class SavedObjectPropertyCreator : public AbstractSavedObjectStateCreator
{
public:
    explicit SavedObjectPropertyCreator(const lyr::String& property)
        : AbstractSavedObjectStateCreator(property), m_property(property)
    {
    }
    AbstractSavedObjectStateCreator* clone() const override
    {
        return new SavedObjectPropertyCreator(m_property);
    }
    SavedObjectState* create(lyr::db::Object* object) override
    {
        return new SavedObjectProperty<T>(object, m_property);
    }

private:
    lyr::String m_property;
};

/// An ordered list that owns its creators; copies clone them.
class SavedObjectStateCreators : public lyr::Vector<AbstractSavedObjectStateCreator*>
{
public:
    SavedObjectStateCreators() = default;
    SavedObjectStateCreators(const SavedObjectStateCreators& other);
    SavedObjectStateCreators& operator=(const SavedObjectStateCreators& other);
    ~SavedObjectStateCreators() override;

    /// Deletes every creator and empties the list.
    void clearAndDelete();
    /// Appends clones of the other list's creators.
    void appendClones(const SavedObjectStateCreators& other);
};

/// Saved states by object and creator name, counted by the instances that use them. It holds a
/// reference on every object it keys, so an object at a reused address never meets another's
/// state; an object leaves the cache with its last state. Its operations may be called from any
/// thread: each takes the cache's own lock.
class SavedObjectStateCache
{
public:
    SavedObjectStateCache();
    /// A copy starts empty.
    SavedObjectStateCache(const SavedObjectStateCache&);
    /// Clears this cache (without restoring) and copies nothing.
    SavedObjectStateCache& operator=(const SavedObjectStateCache&);
    virtual ~SavedObjectStateCache();

    /// Whether a state is saved for the pair.
    bool lookup(lyr::db::Object* object, const lyr::String& name) const;
    /// One more user of the pair's state; nothing without one (false then).
    bool increment(lyr::db::Object* object, const lyr::String& name) const;
    /// Takes ownership of the state for the pair. When the pair has a state already, that one
    /// gains a user and the given state stays the caller's; false then.
    bool saveState(lyr::db::Object* object, const lyr::String& name, SavedObjectState* state);
    /// One user less; the last one restores the object and deletes the state.
    void restore(lyr::db::Object* object, const lyr::String& name);
    /// Deletes every state without restoring and lets every object go.
    void clear();

    /// The pair's state, or null.
    SavedObjectState* state(lyr::db::Object* object, const lyr::String& name) const;
    /// Number of objects with at least one state.
    size_t objectCount() const;
    /// Changes whenever the cache is cleared, and differs between caches: a user that counted a state under
    /// another epoch has nothing left here to give back.
    uint64_t epoch() const;

private:
    using States = lyr::Hash<lyr::String, SavedObjectState*>;
    using Objects = lyr::Hash<lyr::db::Object*, States>;
    // Guards the fields below; never held while a state restores its object or is deleted, so that code run
    // there may use the cache again.
    mutable lyr::Mutex m_lock;
    Objects m_states;
    // Entries taken out when their last state went, with their storage (an object's emptied table keeps its
    // buckets, a name its characters): the next saves reuse them instead of allocating.
    lyr::Vector<Objects::node_type> m_spare_objects;
    lyr::Vector<States::node_type> m_spare_names;
    uint64_t m_epoch;
};

} // namespace lyr::animations
