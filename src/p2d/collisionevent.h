#pragma once

#include "core/refcountable.h"
#include "db/dbtypename.h"

#include <functional>

namespace lyr::p2d
{

class Body;

/// A collision found by a world step: the body of the pair's first group, the body of its second group and
/// the time of impact from the start of the step.
class BasicCollisionEvent
{
public:
    BasicCollisionEvent() = default;
    BasicCollisionEvent(Body* first, Body* second, double time) : m_object_1(first), m_object_2(second), m_time(time) {}
    BasicCollisionEvent(const BasicCollisionEvent&) = default;
    BasicCollisionEvent& operator=(const BasicCollisionEvent&) = default;
    virtual ~BasicCollisionEvent() = default;

    Body* m_object_1 = nullptr;
    Body* m_object_2 = nullptr;
    double m_time = 0.0;
};

/// Receives the collision events of the group pairs it is registered for.
class BasicCollisionHandler : public lyr::RefCountable
{
public:
    virtual void invoke(const BasicCollisionEvent& event) = 0;
};

using CollisionCallback = std::function<void(const BasicCollisionEvent&)>;

/// Calls a function object with every event whose two bodies are set.
class UntypedCollisionHandler : public BasicCollisionHandler
{
public:
    explicit UntypedCollisionHandler(CollisionCallback callback) : m_callback(std::move(callback)) {}
    void invoke(const BasicCollisionEvent& event) override
    {
        if (event.m_object_1 && event.m_object_2) {
            m_callback(event);
        }
    }

private:
    CollisionCallback m_callback;
};

/// The same for a pair of body types; only (Body, Body) is used, and it behaves as the untyped handler.
template <typename T1, typename T2>
class TypedCollisionHandler : public BasicCollisionHandler
{
public:
    explicit TypedCollisionHandler(CollisionCallback callback) : m_callback(std::move(callback)) {}
    void invoke(const BasicCollisionEvent& event) override
    {
        if (event.m_object_1 && event.m_object_2) {
            m_callback(event);
        }
    }

private:
    CollisionCallback m_callback;
};

} // namespace lyr::p2d
