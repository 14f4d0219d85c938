/*
 * Moves an object's centre along a way, either as an animation with easing or as an instance that
 * runs on the way's own timing. Both reach the way through a link that looks it up by major id
 * when first needed and then holds a reference on it. Each step asks the way for a point in time
 * and hands it to movement::moveTo, which uses the instance's state command, so that command must
 * be set beforehand. If the way cannot be resolved during a run, the instance is ended.
 */
#include "animations/animationsway.h"

#include "animations/animationreaders.h"
#include "animations/animationsanimations.h"
#include "animations/animationsmovement.h"
#include "animations/setstate.h"
#include "db/dbtable.h"
#include "db/schema.h"
#include "scene/way.h"

#include <cmath>

namespace lyr::animations
{

namespace
{

// The way animation and the way instance save the position under this same key.
const char* const positionState = "lyr::animations::SavedObjectPosition";

} // namespace

// --- the way link ----------------------------------------------------------------------------

WayLink::WayLink(const WayLink& other) : m_link(other.m_link)
{
}

// Copies only the link, never the held reference; the copy resolves the way itself on the next
// call of way(). The self-assignment test keeps the held way from being dropped for nothing.
WayLink& WayLink::operator=(const WayLink& other)
{
    if (this != &other) {
        release();
        m_link = other.m_link;
        m_needs_resolving = true;
    }
    return *this;
}

WayLink::~WayLink()
{
    release();
}

void WayLink::release() const
{
    // The member is cleared before delRef, since that call may destroy the way and nothing should
    // find the old pointer meanwhile.
    if (lyr::Way* old = m_way) {
        m_way = nullptr;
        old->delRef();
    }
}

void WayLink::setWay(lyr::Way* way)
{
    // The new reference is taken before the old one is released. If the same way is set again and
    // this link is its only holder, the count goes 1, 2, 1 and not to zero.
    if (way) {
        way->addRef();
    }
    release();
    m_link.setObject(way);
    m_way = way;
    m_needs_resolving = way == nullptr;
}

void WayLink::setMajorId(unsigned long long id)
{
    m_link.setMajorId(id);
    // The old way stays referenced until the next call of way(), which replaces or releases it.
    m_needs_resolving = true;
}

void WayLink::setDatabase(lyr::db::Database* database)
{
    m_link.setDatabase(database);
    m_needs_resolving = true;
}

// Returns the held way without a look-up once resolved. A failed look-up releases the old way but
// leaves the flag set, so each later call tries again and can find a way that appears afterwards.
lyr::Way* WayLink::way() const
{
    if (!m_needs_resolving) {
        return m_way;
    }
    lyr::db::Object* found = m_link.get();
    lyr::Way* way = found && found->isInstanceOf("lyr::Way") ? dynamic_cast<lyr::Way*>(found) : nullptr;
    if (way) {
        way->addRef();
        release();
        m_way = way;
        m_needs_resolving = false;
    } else {
        release();
    }
    return m_way;
}

// --- the way animation -----------------------------------------------------------------------

WayMoving::WayMoving()
{
    m_creators.push_back(new SavedObjectStateCreator<SavedObjectPosition>(positionState));
}

bool WayMoving::loadFromValue(const picojson::value& value)
{
    if (!Animation::loadFromValue(value)) {
        return false;
    }
    const lyr::Maybe<unsigned long long> id = read::id(value, "way");
    if (!id.exists()) {
        return false;
    }
    setWayObjectId(id.value());
    return true;
}

void WayMoving::setTable(lyr::db::Table* table)
{
    Animation::setTable(table);
    m_way.setDatabase(table ? table->database() : nullptr);
}

// Has a side effect: on success the way's total time becomes this animation's time. A rejected
// object leaves the time as it was.
bool WayMoving::applicableTo(lyr::db::Object* object)
{
    lyr::Way* found = object ? way() : nullptr;
    if (!found) {
        return false;
    }
    const double total = found->totalTime();
    if (!movement::hasArea(object) || lyr::is_fuzzy_zero(total, 1e-6)) {
        return false;
    }
    setTime(total);
    return true;
}

void WayMoving::setState(Instance* instance, double time)
{
    lyr::Way* found = way();
    if (!found) {
        // The way went away after the start: the instance ends instead of reading it.
        instance->requestEnd();
        return;
    }
    const double total = found->totalTime();
    // Position is sampled 0.1 behind the given time. With a total of 4 and a time of 2.1, the
    // easing sees 2.0 of 4; if it answers 0.5, the point at time 2 is used.
    const double p = easing()->evalBounded(time - 0.1, total);
    if (!usable(p)) {
        return;
    }
    movement::moveTo(instance, found->getPointInTime(total * p, 0.1));
}

setstate::AbstractSetStateCommand* WayMoving::stateCommand(lyr::db::Object* object)
{
    return setstate::positionCommandFor(object);
}

lyr::db::schema::Schema* WayMoving::basicSchema()
{
    static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
        Animation::basicSchema(),
        {{"way", new lyr::db::MethodPair<WayMoving, unsigned long long>(&WayMoving::wayObjectId,
                                                                        &WayMoving::setWayObjectId)}});
    return schema;
}

lyr::db::schema::Schema* WayMoving::schema() const
{
    return basicSchema();
}

// --- the way instance ------------------------------------------------------------------------

WayInstance::WayInstance(const WayInstance& other) : Instance(other), m_way(other.m_way)
{
}

WayInstance& WayInstance::operator=(const WayInstance& other)
{
    Instance::operator=(other);
    m_way = other.m_way;
    return *this;
}

void WayInstance::setWay(lyr::Way* way)
{
    m_way.setWay(way);
    // Provisional, even for a null way: checkIfValid decides again when the instance starts.
    m_valid = true;
}

void WayInstance::setWayMajorId(unsigned long long id)
{
    m_way.setMajorId(id);
    m_valid = true;
}

void WayInstance::setTable(lyr::db::Table* table)
{
    Instance::setTable(table);
    m_way.setDatabase(table ? table->database() : nullptr);
}

void WayInstance::checkIfValid(Animations*)
{
    lyr::Way* found = way();
    lyr::db::Object* target = object();
    if (!found) {
        m_valid = false;
        return;
    }
    // The total time must not be near zero, because computeTime divides by it for closed ways.
    m_valid = target && movement::hasArea(target) && !lyr::is_fuzzy_zero(found->totalTime(), 1e-6);
}

// The order matters: the position is saved and the command set before the first step moves the
// object, and the callbacks come last, when the instance already counts as started. An invalid
// instance is marked finished without firing them.
void WayInstance::start(Animations* animations)
{
    checkIfValid(animations);
    if (!m_valid) {
        markAsFinished();
        return;
    }
    saveStateAndCompile(animations);
    processTime(animations, m_start_time);
    m_timer.start();
    m_started = true;
    fireOnStartCallbacks();
}

void WayInstance::saveStateAndCompile(Animations* animations)
{
    lyr::db::Object* target = object();
    saveStates(animations, target, {positionState}, [target](size_t) { return new SavedObjectPosition(target); });
    if (target) {
        setStateCommand(setstate::positionCommandFor(target), true);
    }
}

// An open way finishes once its total time is passed; a closed one wraps around. With a total of 4
// and t at 9.5, floor(9.5 / 4) is 2, so the result is 9.5 - 8 = 1.5. A time exactly equal to the
// total still counts as inside.
double WayInstance::computeTime(Animations* animations, bool restoreOnFinish)
{
    const double t = m_timer.elapsed() + m_start_time;
    lyr::Way* found = way();
    if (!found) {
        // The way went away after the start: the instance ends instead of reading it.
        return finish(animations, restoreOnFinish) ? t : m_start_time;
    }
    const double total = found->totalTime();
    if (t <= total) {
        return t;
    }
    if (found->closed()) {
        return t - total * std::floor(t / total);
    }
    return finish(animations, restoreOnFinish) ? t : m_start_time;
}

void WayInstance::processTime(Animations*, double time)
{
    lyr::Way* found = way();
    if (!found) {
        requestEnd();
        return;
    }
    // No easing here: a time of 1.5 asks for the point at 1.4.
    movement::moveTo(this, found->getPointInTime(time - 0.1, 0.1));
}

void WayInstance::restoreObjectState(Animations* animations)
{
    Instance::restoreObjectState(animations);
}

lyr::db::schema::Schema* WayInstance::basicSchema()
{
    // Writing "way" through the schema goes through setWayMajorId, so it also sets the valid flag.
    static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
        Instance::basicSchema(),
        {{"way", new lyr::db::MethodPair<WayInstance, unsigned long long>(&WayInstance::wayMajorId,
                                                                          &WayInstance::setWayMajorId)}});
    return schema;
}

lyr::db::schema::Schema* WayInstance::schema() const
{
    return basicSchema();
}

} // namespace lyr::animations
