#pragma once

#include "plugins/jsglue/jshandler.h"
#include "plugins/jsglue/livehandle.h"

#include "db/dbtypename.h"
#include "p2d/forces.h"

#include <memory>

namespace lyr::jsglue
{

/// Hands each displacement of a body's movement (a point or an angle) to one stored script function. Holds one
/// reference on its context and its own copy of the function.
template <typename T>
class JSMovementListener : public lyr::p2d::AbstractMovementDeltaListener<T>, public JSHandler
{
public:
    JSMovementListener(Context* context, const ::jsglue::CompiledFunction& function)
        : JSHandler(context, function), m_alive(std::make_shared<int>(0))
    {
    }
    JSMovementListener(const JSMovementListener&) = delete;
    JSMovementListener& operator=(const JSMovementListener&) = delete;

    void notify(const T& delta) override { run("include/jsglue/jsmovementlistener", 77, delta); }

    /// Expires when the listener is destroyed.
    std::weak_ptr<const void> liveness() const { return m_alive; }

private:
    std::shared_ptr<const void> m_alive;
};

/// What a script holds for a listener it added.
template <typename T>
using MovementListenerHandle = LiveHandle<lyr::p2d::AbstractMovementDeltaListener<T>>;

} // namespace lyr::jsglue

LYR_DB_TYPENAME("lyr::jsglue::MoveListenerHandle", false, lyr::jsglue::MovementListenerHandle<lyr::Point2D>);
LYR_DB_TYPENAME("lyr::jsglue::RotateListenerHandle", false, lyr::jsglue::MovementListenerHandle<double>);
