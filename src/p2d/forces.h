#pragma once

#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "p2d/bodylink.h"
#include "p2d/vectorgeometry.h"

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

namespace lyr::p2d
{

class Body;

/// A body's weight: finite, or infinite (immovable; its value reads as the largest double).
class Weight
{
public:
    Weight() = default;
    Weight(double value, bool finite) : m_finite(finite), m_value(value) {}

    static Weight constant(double value) { return Weight(value, true); }
    static Weight infinite() { return Weight(0.0, false); }

    bool isInfinite() const { return !m_finite; }
    double value() const { return m_finite ? m_value : std::numeric_limits<double>::max(); }
    /// Stores the value, 0.0001 in place of one within 1e-6 of 0; the weight becomes finite.
    void setValue(double value)
    {
        m_value = std::fabs(value) < 1e-6 ? 0.0001 : value;
        m_finite = true;
    }

private:
    bool m_finite = true;
    double m_value = 1.0;
};

namespace internal
{
template <typename T>
struct ForceNames;

template <>
struct ForceNames<double>
{
    static lyr::String force() { return "lyr::p2d::Force<double>"; }
    static lyr::String impulse() { return "lyr::p2d::ImpulseForce<double>"; }
};

template <>
struct ForceNames<lyr::Point2D>
{
    static lyr::String force() { return "lyr::p2d::Force<" + lyr::db::TypeName<lyr::Point2D>::name() + ">"; }
    static lyr::String impulse() { return "lyr::p2d::ImpulseForce<lyr::p2d::Vector>"; }
};
} // namespace internal

/// A force on a body's linear (T = Vector) or angular (T = double) motion.
template <typename T>
class Force : public lyr::Object
{
public:
    Force() = default;
    explicit Force(const T& value) : m_value(value) {}

    /// The force acting on the body; the stored value in the base.
    virtual T value(Body* body) const
    {
        (void)body;
        return m_value;
    }
    virtual void setValue(const T& value) { m_value = value; }
    /// Called once per world step; does nothing in the base.
    virtual void step(Body* body, double time)
    {
        (void)body;
        (void)time;
    }
    /// The body whose state the force reads; such a force cannot act on that body.
    virtual Body* dependsFromBody() const { return nullptr; }

    /// Ends the force: its list removes it at the next step.
    void die() { m_alive = false; }
    bool isAlive() const { return m_alive; }

    static lyr::ClassMetaData* globalMetaData()
    {
        static lyr::ClassMetaData* const record =
            lyr::internal::buildClassMetaData(internal::ForceNames<T>::force(), lyr::Object::globalMetaData());
        return record;
    }
    lyr::ClassMetaData* metaData() const override { return globalMetaData(); }

protected:
    bool m_alive = true;
    mutable T m_value{};
};

/// A force that acts in exactly one world step.
template <typename T>
class ImpulseForce : public Force<T>
{
public:
    using Force<T>::Force;

    void step(Body*, double) override { this->die(); }

    static lyr::ClassMetaData* globalMetaData()
    {
        static lyr::ClassMetaData* const record =
            lyr::internal::buildClassMetaData(internal::ForceNames<T>::impulse(), Force<T>::globalMetaData());
        return record;
    }
    lyr::ClassMetaData* metaData() const override { return globalMetaData(); }
};

/// A damped spring pulling a body toward another body. The link to the other body holds no reference.
class ElasticForce : public Force<Vector>
{
public:
    ElasticForce(Body* first, Body* second, double elasticity = 20, double resistance = 0.005);

    Vector value(Body* body) const override;
    Body* dependsFromBody() const override { return m_other.get(); }
    Body* otherBody() const { return m_other.get(); }

    /// -E: a force built with elasticity 20 reports -20; a value set by setElasticity reads back unchanged.
    double elasticity() const { return -m_elasticity; }
    void setElasticity(double value) { m_elasticity = -value; }
    double resistance() const { return -m_resistance; }
    void setResistance(double value) { m_resistance = -value; }
    double defaultDistance() const { return m_default_distance; }
    void setDefaultDistance(double d) { m_default_distance = d; }

    LYR_CLASS_METADATA("lyr::p2d::ElasticForce", Force<Vector>)

private:
    BodyLink m_other;
    double m_default_distance = 0.0;
    double m_elasticity;
    double m_resistance;
};

/// The forces acting on one motion of one body, with additions scheduled for later steps.
template <typename T>
class ActingForces
{
public:
    /// A scheduled change of the list; perform returns true when done.
    class Command
    {
    public:
        virtual ~Command() = default;
        virtual bool perform(double time, ActingForces& list) = 0;
    };

    /// Adds its force at the end of the current step.
    class ScheduledAdd : public Command
    {
    public:
        explicit ScheduledAdd(Force<T>* force) : m_force(force)
        {
            if (m_force) {
                m_force->addRef();
            }
        }
        ~ScheduledAdd() override { lyr::RefCountable::delRefInstance(m_force); }
        bool perform(double, ActingForces& list) override
        {
            list.add(m_force);
            return true;
        }

    protected:
        Force<T>* m_force;
    };

    /// Adds its force at the end of the first step whose length reaches the time.
    class ScheduledAddAt : public ScheduledAdd
    {
    public:
        ScheduledAddAt(Force<T>* force, double time) : ScheduledAdd(force), m_time(time) {}
        bool perform(double time, ActingForces& list) override
        {
            if (time > m_time || lyr::is_fuzzy_equal(time, m_time, 1e-6)) {
                list.add(this->m_force);
                return true;
            }
            return false;
        }

    private:
        double m_time;
    };

    explicit ActingForces(Body* body = nullptr) : m_body(body) {}
    ActingForces(const ActingForces&) = delete;
    ActingForces& operator=(const ActingForces&) = delete;
    virtual ~ActingForces() { clear(); }

    Body* body() const { return m_body; }
    void setBody(Body* body) { m_body = body; }
    const lyr::Vector<Force<T>*>& forces() const { return m_forces; }
    bool empty() const { return m_forces.empty(); }

    /// Adds the force (a reference is taken); null is ignored. Throws std::logic_error for a force that
    /// depends on this list's body.
    void add(Force<T>* force)
    {
        if (!force) {
            return;
        }
        checkDependency(force);
        force->addRef();
        m_forces.push_back(force);
    }
    void sheduleAdd(Force<T>* force)
    {
        if (force) {
            checkDependency(force);
            m_commands.push_back(new ScheduledAdd(force));
        }
    }
    void sheduleAddAt(Force<T>* force, double time)
    {
        if (force) {
            checkDependency(force);
            m_commands.push_back(new ScheduledAddAt(force, time));
        }
    }
    /// Removes every entry of the force, releasing one reference per entry.
    void remove(Force<T>* force)
    {
        for (size_t i = 0; i < m_forces.size();) {
            if (m_forces[i] == force) {
                m_forces.removeAt(i);
                force->delRef();
            } else {
                ++i;
            }
        }
    }
    /// Releases every force and drops every pending command.
    void clear()
    {
        lyr::Vector<Force<T>*> forces;
        forces.swap(m_forces);
        for (Force<T>* f : forces) {
            f->delRef();
        }
        lyr::Vector<Command*> commands;
        commands.swap(m_commands);
        for (Command* c : commands) {
            delete c;
        }
    }

    /// The sum of the forces' values for the body, in list order.
    T sum() const
    {
        T result{};
        for (Force<T>* f : m_forces) {
            result += f->value(m_body);
        }
        return result;
    }

    /// End of a step of the given length: forces step and dead ones leave; pending additions are tried.
    void step(double time)
    {
        for (size_t i = 0; i < m_forces.size();) {
            Force<T>* f = m_forces[i];
            f->step(m_body, time);
            if (!f->isAlive()) {
                m_forces.removeAt(i);
                f->delRef();
            } else {
                ++i;
            }
        }
        for (size_t i = 0; i < m_commands.size();) {
            Command* c = m_commands[i];
            bool done = false;
            try {
                done = c->perform(time, *this);
            } catch (...) {
                // A command that cannot be performed would throw at every step: drop it.
                m_commands.removeAt(i);
                delete c;
                throw;
            }
            if (done) {
                m_commands.removeAt(i);
                delete c;
            } else {
                ++i;
            }
        }
    }

private:
    void checkDependency(Force<T>* force) const
    {
        if (m_body && force->dependsFromBody() == m_body) {
            throw std::logic_error("Attempted to add force, related to current body");
        }
    }

    Body* m_body;
    lyr::Vector<Force<T>*> m_forces;
    lyr::Vector<Command*> m_commands;
};

/// Receives every displacement of a motion.
template <typename T>
class AbstractMovementDeltaListener
{
public:
    virtual void notify(const T& delta) = 0;
    virtual ~AbstractMovementDeltaListener() = default;
};

/// Calls a const member function of an object with each displacement.
template <typename O, typename T>
class MovementDeltaConstListener : public AbstractMovementDeltaListener<T>
{
public:
    using Method = void (O::*)(const T&) const;
    MovementDeltaConstListener(const O* object, Method method) : m_object(object), m_method(method) {}
    void notify(const T& delta) override { (m_object->*m_method)(delta); }

private:
    const O* m_object;
    Method m_method;
};

/// Calls a function object with each displacement (an empty one throws std::bad_function_call).
template <typename T>
class LambdaMovementDeltaListener : public AbstractMovementDeltaListener<T>
{
public:
    explicit LambdaMovementDeltaListener(std::function<void(const T&)> f) : m_f(std::move(f)) {}
    void notify(const T& delta) override { m_f(delta); }

private:
    std::function<void(const T&)> m_f;
};

/// Position (or angle), velocity, forces and the changes scheduled for the current step of one motion.
template <typename T>
class Movement
{
public:
    Movement(Body* body, const Weight* weight) : m_forces(body), m_weight(weight) {}
    Movement(const Movement&) = delete;
    Movement& operator=(const Movement&) = delete;
    ~Movement()
    {
        m_notifying = 0;
        clearListeners();
        for (auto* l : m_removed) {
            delete l;
        }
    }

    /// (cached + fresh force sum) / weight; the cached value alone for an infinite or missing weight.
    T acceleration() const
    {
        T start = m_cached_acceleration.exists() ? m_cached_acceleration.value() : T{};
        if (!m_weight || m_weight->isInfinite()) {
            return start;
        }
        T sum = start + m_forces.sum();
        if (lyr::non_fuzzy_zero(m_weight->value(), 1e-6)) {
            sum = sum * (1.0 / m_weight->value());
        }
        return sum;
    }

    /// Displacement from the start of the step to the time.
    T positionDelta(double time, double step)
    {
        const bool fullStep = lyr::is_fuzzy_equal(time, step, 1e-6);
        if (fullStep && m_delta_valid) {
            return m_cached_delta;
        }
        T delta{};
        if (m_next_position.exists()) {
            if (fullStep || (m_next_position_time.exists() && lyr::is_fuzzy_equal(time, m_next_position_time.value(), 1e-6))) {
                delta = m_next_position.value() - m_position;
            }
            if (fullStep) {
                m_cached_delta = delta;
                m_delta_valid = true;
            }
            return delta;
        }
        if (m_forces.empty()) {
            delta = m_velocity * time;
        } else {
            delta = (m_velocity + acceleration() * (time * 0.5)) * time;
        }
        m_cached_delta = delta;
        m_delta_valid = fullStep;
        return delta;
    }

    /// Change of velocity from the start of the step to the time.
    T velocityDelta(double time, double step) const
    {
        if (m_next_velocity.exists()) {
            if (lyr::is_fuzzy_equal(time, step, 1e-6) ||
                (m_next_velocity_time.exists() && lyr::is_fuzzy_equal(time, m_next_velocity_time.value(), 1e-6))) {
                return m_next_velocity.value() - m_velocity;
            }
            return T{};
        }
        if (m_forces.empty()) {
            return T{};
        }
        return acceleration() * time;
    }

    /// Advances position and velocity to the time, applies and clears scheduled values, tells the listeners.
    void step(double time, double step)
    {
        const T d = positionDelta(time, step);
        const T v = velocityDelta(time, step);
        m_position += d;
        m_velocity += v;
        if (lyr::is_fuzzy_equal(time, step, 1e-6)) {
            m_next_velocity.clear();
            m_next_velocity_time.clear();
            m_next_position.clear();
            m_next_position_time.clear();
        } else {
            if (m_next_velocity_time.exists() && lyr::is_fuzzy_equal(time, m_next_velocity_time.value(), 1e-6)) {
                m_next_velocity.clear();
                m_next_velocity_time.clear();
            }
            if (m_next_position_time.exists() && lyr::is_fuzzy_equal(time, m_next_position_time.value(), 1e-6)) {
                m_next_position.clear();
                m_next_position_time.clear();
            }
        }
        invalidateDelta();
        notify(d);
    }

    /// Tells every listener. A listener may remove itself or others meanwhile: removed ones are skipped and
    /// deleted when the outermost notification ends; listeners added meanwhile hear from the next change on.
    void notify(const T& delta)
    {
        ++m_notifying;
        const size_t count = m_listeners.size();
        for (size_t i = 0; i < count && i < m_listeners.size(); ++i) {
            if (AbstractMovementDeltaListener<T>* l = m_listeners[i]) {
                l->notify(delta);
            }
        }
        if (--m_notifying == 0 && !m_removed.empty()) {
            m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), nullptr), m_listeners.end());
            lyr::Vector<AbstractMovementDeltaListener<T>*> removed;
            removed.swap(m_removed);
            for (auto* l : removed) {
                delete l;
            }
        }
    }

    void invalidateDelta() { m_delta_valid = false; }

    /// Appends the listener unless it is listed; the movement owns it from then on.
    void addListener(AbstractMovementDeltaListener<T>* listener)
    {
        if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end()) {
            m_listeners.push_back(listener);
        }
    }
    /// Takes the listener out and destroys it; false when it was not listed.
    bool removeListener(AbstractMovementDeltaListener<T>* listener)
    {
        auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
        if (!listener || it == m_listeners.end()) {
            return false;
        }
        if (m_notifying > 0) {
            *it = nullptr;
            m_removed.push_back(listener);
            return true;
        }
        m_listeners.erase(it);
        delete listener;
        return true;
    }
    void clearListeners()
    {
        if (m_notifying > 0) {
            for (auto*& l : m_listeners) {
                if (l) {
                    m_removed.push_back(l);
                    l = nullptr;
                }
            }
            return;
        }
        lyr::Vector<AbstractMovementDeltaListener<T>*> listeners;
        listeners.swap(m_listeners);
        for (auto* l : listeners) {
            delete l;
        }
    }

    ActingForces<T> m_forces;
    const Weight* m_weight;
    T m_velocity{};
    lyr::Maybe<T> m_next_velocity;
    lyr::Maybe<double> m_next_velocity_time;
    T m_position{};
    lyr::Maybe<T> m_next_position;
    lyr::Maybe<double> m_next_position_time;
    /// Null in the slots of listeners removed during a notification.
    lyr::Vector<AbstractMovementDeltaListener<T>*> m_listeners;
    /// Listeners removed during a notification, deleted when it ends.
    lyr::Vector<AbstractMovementDeltaListener<T>*> m_removed;
    int m_notifying = 0;
    lyr::Maybe<T> m_cached_acceleration;
    T m_cached_delta{};
    bool m_delta_valid = false;
};

} // namespace lyr::p2d

LYR_DB_TYPENAME("lyr::p2d::Force<double>", true, lyr::p2d::Force<double>);
LYR_DB_TYPENAME("lyr::p2d::Force<lyr::p2d::Vector>", true, lyr::p2d::Force<lyr::Point2D>);
LYR_DB_TYPENAME("lyr::p2d::ImpulseForce<double>", true, lyr::p2d::ImpulseForce<double>);
LYR_DB_TYPENAME("lyr::p2d::ImpulseForce<lyr::p2d::Vector>", true, lyr::p2d::ImpulseForce<lyr::Point2D>);
LYR_DB_TYPENAME("lyr::p2d::ElasticForce", true, lyr::p2d::ElasticForce);
LYR_DB_TYPENAME("lyr::p2d::AbstractMovementDeltaListener<lyr::p2d::Vector>", false,
                lyr::p2d::AbstractMovementDeltaListener<lyr::Point2D>);
LYR_DB_TYPENAME("lyr::p2d::AbstractMovementDeltaListener<double>", false,
                lyr::p2d::AbstractMovementDeltaListener<double>);
