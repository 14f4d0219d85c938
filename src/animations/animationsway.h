#pragma once

#include "animations/animationsanimation.h"
#include "animations/animationsinstance.h"
#include "db/dblink.h"

namespace lyr
{
class Way;
}

namespace lyr::animations
{

/// A way found by major id in a database (or set directly), cached with a reference.
class WayLink
{
public:
    WayLink() = default;
    WayLink(const WayLink& other);
    WayLink& operator=(const WayLink& other);
    ~WayLink();

    void setWay(lyr::Way* way);
    void setMajorId(unsigned long long id);
    unsigned long long majorId() const { return m_link.majorId(); }
    void setDatabase(lyr::db::Database* database);
    /// The way, resolved when needed; null when the link names none.
    lyr::Way* way() const;

private:
    void release() const;

    mutable lyr::Way* m_way = nullptr;
    mutable bool m_needs_resolving = true;
    lyr::db::Link m_link;
};

/// Moves the object's centre along a way; its time becomes the way's total time.
class WayMoving : public Animation
{
public:
    WayMoving();
    LYR_CLASS_METADATA("lyr::animations::WayMoving", lyr::animations::Animation)

    /// Base keys, then "way": a major id.
    bool loadFromValue(const picojson::value& value) override;
    void setState(Instance* instance, double time) override;
    setstate::AbstractSetStateCommand* stateCommand(lyr::db::Object* object) override;
    /// A way with a non-zero total time (which becomes this animation's time) and an object with an area.
    bool applicableTo(lyr::db::Object* object) override;
    void setTable(lyr::db::Table* table) override;

    void setWay(lyr::Way* way) { m_way.setWay(way); }
    lyr::Way* way() const { return m_way.way(); }
    void setWayObjectId(unsigned long long id) { m_way.setMajorId(id); }
    unsigned long long wayObjectId() const { return m_way.majorId(); }

    static lyr::db::schema::Schema* basicSchema();
    lyr::db::schema::Schema* schema() const override;

private:
    WayLink m_way;
};

/// An instance that moves its object along a way by the way's own timing, without an animation: the
/// way's total time is the duration and its closed flag makes it loop.
class WayInstance : public Instance
{
public:
    WayInstance() = default;
    WayInstance(const WayInstance& other);
    WayInstance& operator=(const WayInstance& other);

    LYR_CLASS_METADATA("lyr::animations::WayInstance", lyr::animations::Instance)

    void setWay(lyr::Way* way);
    lyr::Way* way() const { return m_way.way(); }
    void setWayMajorId(unsigned long long id);
    unsigned long long wayMajorId() const { return m_way.majorId(); }
    void setTable(lyr::db::Table* table) override;

    void checkIfValid(Animations* animations) override;
    void start(Animations* animations) override;
    void saveStateAndCompile(Animations* animations) override;
    double computeTime(Animations* animations, bool restoreOnFinish) override;
    void processTime(Animations* animations, double time) override;
    void restoreObjectState(Animations* animations) override;

    static lyr::db::schema::Schema* basicSchema();
    lyr::db::schema::Schema* schema() const override;

private:
    WayLink m_way;
};

} // namespace lyr::animations

LYR_DB_TYPENAME("lyr::animations::WayMoving", true, lyr::animations::WayMoving);
LYR_DB_TYPENAME("lyr::animations::WayInstance", true, lyr::animations::WayInstance);
