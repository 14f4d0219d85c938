/*
 * Converts physics shapes and collision events between engine objects and script values. Reading
 * looks for the properties that mark a shape and, when they convert, builds a new heap shape;
 * otherwise the Maybe stays empty. Pushing a shape goes through construct, which calls the script
 * constructor and leaves one value on the stack. The CollisionShape versions choose among the four
 * concrete shapes, by properties when reading and by meta index when pushing. Collision events
 * travel as three-element arrays.
 */
#include "plugins/jsglue/enginevalues.h"

#include "log/log.h"

namespace jsglue
{

namespace
{

// Pushes `new <constructor>(arguments...)`; push_arguments pushes them. A constructor that cannot be found or
// throws leaves its error value as the one pushed value (it never raises outside a protected call).
template <typename PushArguments>
void construct(jsglue::Context* context, const char* constructor, int count, PushArguments push_arguments)
{
    duk_context* c = context->context();
    // The evaluation leaves either the constructor or the error on the stack. Returning before
    // push_arguments keeps that error the single added value, so the caller's stack count stays
    // right.
    if (duk_peval_string(c, constructor) != DUK_EXEC_SUCCESS) {
        lyr::log::Log::ref()->critical(std::string("Cannot find the script constructor ") + constructor, __FILE__,
                                       __LINE__);
        return;
    }
    push_arguments();
    // duk_pnew finds the constructor below the arguments, so count must equal what push_arguments
    // pushed. For a Bound the stack goes from [constructor, type, position] to [object]; with a
    // count of 1 the type would be called as the constructor.
    if (duk_pnew(c, count) != DUK_EXEC_SUCCESS) {
        // duk_safe_to_string converts in place, so the value left for the caller is the error's
        // text.
        lyr::log::Log::ref()->critical(std::string("Cannot construct ") + constructor + ": " +
                                           duk_safe_to_string(c, -1),
                                       __FILE__, __LINE__);
    }
}

} // namespace

Maybe<lyr::p2d::Bound*> GetValue<lyr::p2d::Bound*>::perform(jsglue::Context* context, int index)
{
    Maybe<lyr::p2d::Bound*> result;
    if (!duk_is_object(context->context(), index)) {
        return result;
    }
    Maybe<int> type = internal::tryGetIntProperty(context, index, "type");
    Maybe<double> position = internal::tryGetDoubleProperty(context, index, "position");
    // The unsigned cast folds both range checks into one: 0 to 3 pass, 4 fails, and -1 becomes
    // 4294967295 and fails too.
    if (type.exists() && position.exists() && static_cast<unsigned int>(type.value()) <= 3) {
        result.setValue(new lyr::p2d::Bound(static_cast<lyr::p2d::BoundType>(type.value()), position.value()));
    }
    return result;
}

Maybe<lyr::p2d::Line*> GetValue<lyr::p2d::Line*>::perform(jsglue::Context* context, int index)
{
    using Points = lyr::Pair<lyr::Point2D, lyr::Point2D>;
    // Both end points come from the one property m_c, read as a pair. The callback reads index -1,
    // so it depends on readProperty having the property's value on top of the stack.
    Maybe<Points> points = internal::readProperty<Points>(context, index, "m_c", [](jsglue::Context* c) {
        return GetValue<Points>::perform(c, -1);
    });
    Maybe<lyr::p2d::Line*> result;
    if (points.exists()) {
        result.setValue(new lyr::p2d::Line(points.value().first, points.value().second));
    }
    return result;
}

Maybe<lyr::p2d::Rectangle*> GetValue<lyr::p2d::Rectangle*>::perform(jsglue::Context* context, int index)
{
    Maybe<lyr::Rect2D> rect = internal::readProperty<lyr::Rect2D>(context, index, "m_rect", [](jsglue::Context* c) {
        Maybe<lyr::Rect2D> value;
        internal::TryGetValueFromObject<lyr::Rect2D>::perform(c, -1, value);
        if (!value.exists()) {
            // m_rect may also wrap a pointer to a rectangle. A null pointer counts as no
            // rectangle; otherwise the rectangle is copied, so the new shape does not depend on
            // the wrapped one.
            Maybe<lyr::Rect2D*> pointer;
            internal::TryGetValueFromObject<lyr::Rect2D*>::perform(c, -1, pointer);
            if (pointer.exists() && pointer.value()) {
                value.setValue(*pointer.value());
            }
        }
        return value.exists() ? Maybe<lyr::Rect2D>(value.value()) : value;
    });
    Maybe<lyr::p2d::Rectangle*> result;
    if (rect.exists()) {
        result.setValue(new lyr::p2d::Rectangle(rect.value()));
    }
    return result;
}

Maybe<lyr::p2d::Circle*> GetValue<lyr::p2d::Circle*>::perform(jsglue::Context* context, int index)
{
    Maybe<lyr::p2d::Circle*> result;
    if (!duk_is_object(context->context(), index)) {
        return result;
    }
    Maybe<lyr::Point2D> center = internal::tryGetPoint2DProperty(context, index, "m_center");
    Maybe<double> radius = internal::tryGetDoubleProperty(context, index, "m_radius");
    // Both properties must convert before anything is allocated, so a failed read leaves nothing
    // to release.
    if (center.exists() && radius.exists()) {
        result.setValue(new lyr::p2d::Circle(center.value(), radius.value()));
    }
    return result;
}

Maybe<lyr::p2d::CollisionShape*> GetValue<lyr::p2d::CollisionShape*>::perform(jsglue::Context* context, int index)
{
    Maybe<lyr::p2d::CollisionShape*> result;
    // Stores a shape as the base pointer and reports whether there was one, which lets the chain
    // below stop.
    auto take = [&](auto shape) {
        if (shape.exists()) {
            result.setValue(shape.value());
        }
        return shape.exists();
    };
    // The chain stops at the first success, so at most one shape is allocated; reading on could
    // overwrite the result and leak the earlier shape. Order decides for objects that fit several
    // readers: with a valid type and position, an object that also has m_center and m_radius reads
    // as a Bound.
    take(GetValue<lyr::p2d::Bound*>::perform(context, index)) ||
        take(GetValue<lyr::p2d::Line*>::perform(context, index)) ||
        take(GetValue<lyr::p2d::Rectangle*>::perform(context, index)) ||
        take(GetValue<lyr::p2d::Circle*>::perform(context, index));
    return result;
}

// The argument order is that of the script constructor: type, then position. The shape must not be
// null; the CollisionShape version filters null out before it comes here.
void PushValue<lyr::p2d::Bound*>::perform(jsglue::Context* context, const lyr::p2d::Bound* shape)
{
    construct(context, "lyr.p2d.Bound", 2, [&] {
        duk_push_int(context->context(), shape->type());
        PushValue<double>::perform(context, shape->position());
    });
}

void PushValue<lyr::p2d::Line*>::perform(jsglue::Context* context, const lyr::p2d::Line* shape)
{
    construct(context, "lyr.p2d.Line", 2, [&] {
        PushValue<lyr::Point2D>::perform(context, shape->p1());
        PushValue<lyr::Point2D>::perform(context, shape->p2());
    });
}

void PushValue<lyr::p2d::Rectangle*>::perform(jsglue::Context* context, const lyr::p2d::Rectangle* shape)
{
    construct(context, "lyr.p2d.Rectangle", 1, [&] { PushValue<lyr::Rect2D>::perform(context, shape->rect()); });
}

void PushValue<lyr::p2d::Circle*>::perform(jsglue::Context* context, const lyr::p2d::Circle* shape)
{
    construct(context, "lyr.p2d.Circle", 2, [&] {
        PushValue<lyr::Point2D>::perform(context, shape->center());
        PushValue<double>::perform(context, shape->radius());
    });
}

void PushValue<lyr::p2d::CollisionShape*>::perform(jsglue::Context* context, const lyr::p2d::CollisionShape* shape)
{
    if (!shape) {
        duk_push_null(context->context());
        return;
    }
    const int kind = shape->metaIndex();
    // Comparing for equality makes each static_cast match the shape's real class. A shape with
    // another index ends as null in the last branch, so one value is pushed on every path.
    if (kind == lyr::p2d::Bound::globalMetaIndex()) {
        PushValue<lyr::p2d::Bound*>::perform(context, static_cast<const lyr::p2d::Bound*>(shape));
    } else if (kind == lyr::p2d::Line::globalMetaIndex()) {
        PushValue<lyr::p2d::Line*>::perform(context, static_cast<const lyr::p2d::Line*>(shape));
    } else if (kind == lyr::p2d::Rectangle::globalMetaIndex()) {
        PushValue<lyr::p2d::Rectangle*>::perform(context, static_cast<const lyr::p2d::Rectangle*>(shape));
    } else if (kind == lyr::p2d::Circle::globalMetaIndex()) {
        PushValue<lyr::p2d::Circle*>::perform(context, static_cast<const lyr::p2d::Circle*>(shape));
    } else {
        duk_push_null(context->context());
    }
}

Maybe<lyr::p2d::BasicCollisionEvent> GetValue<lyr::p2d::BasicCollisionEvent>::perform(jsglue::Context* context,
                                                                                      int index)
{
    using Fields = lyr::Triplet<lyr::p2d::Body*, lyr::p2d::Body*, double>;
    Maybe<lyr::p2d::BasicCollisionEvent> result;
    Maybe<Fields> fields = GetValue<Fields>::perform(context, index);
    if (fields.exists()) {
        result.setValue(lyr::p2d::BasicCollisionEvent(fields.value().first, fields.value().second,
                                                      fields.value().third));
    }
    return result;
}

void PushValue<lyr::p2d::BasicCollisionEvent>::perform(jsglue::Context* context,
                                                       const lyr::p2d::BasicCollisionEvent& event)
{
    duk_context* c = context->context();
    duk_push_array(c);
    PushValue<lyr::p2d::Body*>::perform(context, event.m_object_1);
    // Storing an element pops it and brings the array back to the top, which is why each step can
    // address the array as -2 after pushing one value. The indexes follow the order of the triplet
    // used for reading.
    duk_put_prop_index(c, -2, 0);
    PushValue<lyr::p2d::Body*>::perform(context, event.m_object_2);
    duk_put_prop_index(c, -2, 1);
    PushValue<double>::perform(context, event.m_time);
    duk_put_prop_index(c, -2, 2);
}

} // namespace jsglue
