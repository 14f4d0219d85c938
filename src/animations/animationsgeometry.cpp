/*
 * Two animations that change an object's geometry: one blends its angle, the other its width and
 * height. Both compute start + progress * (end - start) from the eased time and send the result
 * through the command held by the instance. Resizing reads the object's area anew on each frame
 * and builds the next rectangle around its centre, so it can run while something else moves the
 * object. If the instance has a physics body and a stored shape, the body is given a matching
 * shape in the same step.
 */
#include "animations/animationsgeometry.h"

#include "animations/animationreaders.h"
#include "animations/animationsinstance.h"
#include "animations/bodyaccess.h"
#include "animations/setstate.h"
#include "db/schema.h"
#include "scene/label.h"
#include "scene/sprite2d.h"

#include <cmath>

namespace lyr::animations
{

namespace
{

/// The object's "area" property; sprites and labels read directly, without a variant on the heap (a resize reads
/// it every frame).
lyr::Maybe<lyr::Rect2D> areaOf(lyr::db::Object* object)
{
    if (auto* sprite = dynamic_cast<lyr::Sprite2D*>(object)) {
        return sprite->area();
    }
    if (auto* label = dynamic_cast<lyr::Label*>(object)) {
        return label->area();
    }
    // Other classes go through the generic lookup, whose result is empty if there is no such
    // property of that type. applicableTo() relies on that to turn objects down.
    return object->getProperty<lyr::Rect2D>("area");
}

/// The classes whose own "area" setter a resize uses, in the order they are tested; made once.
const lyr::String (&resizedClasses())[3]
{
    static const lyr::String classes[3] = {"lyr::Label", "lyr::Sprite2D", "lyr::db::custom::Object"};
    return classes;
}

const lyr::String& areaProperty()
{
    static const lyr::String area("area");
    return area;
}

double sideLength(const lyr::Point2D& a, const lyr::Point2D& b)
{
    // The distance between the corners is used rather than a difference of one coordinate, so a
    // tilted side is measured correctly: (0, 0) to (3, 4) gives 5, not 3.
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

} // namespace

Rotate::Rotate()
{
    m_creators.push_back(new SavedObjectPropertyCreator<double>("angle"));
}

bool Rotate::loadFromValue(const picojson::value& value)
{
    if (!Animation::loadFromValue(value)) {
        return false;
    }
    const lyr::Maybe<double> min = read::number(value, "min_angle");
    const lyr::Maybe<double> max = read::number(value, "max_angle");
    // Both angles must be present before either is stored, so a failed load never mixes a new
    // limit with an old one.
    if (!min.exists() || !max.exists()) {
        return false;
    }
    m_min = min.value();
    m_max = max.value();
    return true;
}

void Rotate::setState(Instance* instance, double time)
{
    const double p = easing()->eval(time, this->time());
    if (usable(p)) {
        // The limits are not ordered: a maximum below the minimum turns the object the other way.
        // Progress above 1 overshoots, so from 0 to 3 a value of 1.1 gives 3.3.
        setstate::apply(instance->stateCommand(), m_min + p * (m_max - m_min));
    }
}

setstate::AbstractSetStateCommand* Rotate::stateCommand(lyr::db::Object* object)
{
    if (!applicableTo(object)) {
        return new setstate::DummyCommand<double>();
    }
    return setstate::commandFor<double>(object, "angle", {"lyr::Label", "lyr::db::custom::Object", "lyr::Sprite2D"});
}

bool Rotate::applicableTo(lyr::db::Object* object)
{
    return object && valid() && object->getProperty<double>("angle").exists();
}

lyr::db::schema::Schema* Rotate::basicSchema()
{
    static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
        Animation::basicSchema(),
        {{"min_angle", new lyr::db::MethodPair<Rotate, double>(&Rotate::minAngle, &Rotate::setMinAngle)},
         {"max_angle", new lyr::db::MethodPair<Rotate, double>(&Rotate::maxAngle, &Rotate::setMaxAngle)}});
    return schema;
}

lyr::db::schema::Schema* Rotate::schema() const
{
    return basicSchema();
}

Resize::Resize()
{
    m_creators.push_back(new SavedObjectStateCreator<SavedObjectSize>("lyr::animations::SavedObjectSize"));
}

bool Resize::loadFromValue(const picojson::value& value)
{
    if (!Animation::loadFromValue(value)) {
        return false;
    }
    const lyr::Maybe<lyr::Point2D> start = read::point(value, "start_size");
    const lyr::Maybe<lyr::Point2D> end = read::point(value, "end_size");
    // As with the angles, the sizes are stored only as a pair.
    if (!start.exists() || !end.exists()) {
        return false;
    }
    m_start = start.value();
    m_end = end.value();
    return true;
}

void Resize::start(Instance* instance)
{
    if (lyr::db::Object* object = instance->object()) {
        instance->setBasicArea(areaOf(object).value());
    }
}

lyr::Rect2D Resize::resized(const lyr::Rect2D& area, double w, double h, bool topLeftFirst)
{
    // The result is upright whatever the tilt of the given area, as only its centre is used. With
    // centre (100, 50), width 40 and height 20, the sides are at x 80 and 120 and y 40 and 60. The
    // corners then start at (80, 60) if the top left comes first, otherwise at (80, 40), and the
    // two orders run round the rectangle in opposite directions.
    const lyr::Point2D c = setstate::centerOf(area);
    const double left = c.x() - w / 2;
    const double right = c.x() + w / 2;
    const double bottom = c.y() - h / 2;
    const double top = c.y() + h / 2;
    if (topLeftFirst) {
        return lyr::Rect2D(lyr::Point2D(left, top), lyr::Point2D(right, top), lyr::Point2D(right, bottom),
                           lyr::Point2D(left, bottom));
    }
    return lyr::Rect2D(lyr::Point2D(left, bottom), lyr::Point2D(right, bottom), lyr::Point2D(right, top),
                       lyr::Point2D(left, top));
}

void Resize::setState(Instance* instance, double time)
{
    const double p = easing()->eval(time, this->time());
    lyr::db::Object* object = instance->object();
    if (!usable(p) || !object) {
        return;
    }
    // The x of a size is the width and the y the height. From (10, 20) to (30, 60) at progress 0.5
    // this gives 20 by 40.
    const double w = m_start.x() + p * (m_end.x() - m_start.x());
    const double h = m_start.y() + p * (m_end.y() - m_start.y());
    const lyr::Rect2D area = areaOf(object).value();
    if (object->isInstanceOf("lyr::Label")) {
        // A label's size follows its text and it places itself by its first (top-left) corner:
        // the rectangle keeps the label's own size around its centre, or the label would drift.
        const double width = sideLength(area.p0(), area.p1());
        const double height = sideLength(area.p0(), area.p3());
        setstate::apply(instance->stateCommand(), resized(area, width, height, true));
    } else {
        setstate::apply(instance->stateCommand(), resized(area, w, h, false));
    }
    if (instance->body() && instance->shape()) {
        // Each frame starts from a copy of the instance's stored shape. Growing the stored one in
        // place would add every frame's growth to the last. Half sizes are passed, so 20 by 40
        // becomes (10, 20).
        lyr::p2d::CollisionShape* grown = bodyaccess::copy(instance->shape());
        bodyaccess::resizeBy(grown, lyr::Point2D(w / 2, h / 2));
        bodyaccess::setShape(instance->body(), grown);
    }
}

setstate::AbstractSetStateCommand* Resize::stateCommand(lyr::db::Object* object)
{
    if (!applicableTo(object)) {
        return new setstate::DummyCommand<lyr::Rect2D>();
    }
    return setstate::commandFor<lyr::Rect2D>(object, areaProperty(), resizedClasses());
}

bool Resize::rebindStateCommand(setstate::AbstractSetStateCommand* command, lyr::db::Object* object)
{
    // The kind of command must match the object: one that does not apply can keep only a
    // do-nothing command. Otherwise rebindCommandFor() gets the same property and class list as
    // stateCommand(), and the two calls must stay alike for reuse to work.
    if (!applicableTo(object)) {
        return dynamic_cast<setstate::DummyCommand<lyr::Rect2D>*>(command) != nullptr;
    }
    return setstate::rebindCommandFor<lyr::Rect2D>(command, object, areaProperty(), resizedClasses());
}

bool Resize::applicableTo(lyr::db::Object* object)
{
    // start() and setState() take the area's value directly, so an object has to pass this test
    // before they are used on it.
    return object && valid() && areaOf(object).exists();
}

lyr::db::schema::Schema* Resize::basicSchema()
{
    // The setters are overloaded for Point2D and Size2D, so the casts below pick the Point2D
    // version that matches the getter's type. The schema is made once and shared by all callers.
    static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
        Animation::basicSchema(),
        {{"start_size", new lyr::db::MethodPair<Resize, lyr::Point2D>(&Resize::startSize, static_cast<void (Resize::*)(const lyr::Point2D&)>(&Resize::setStartSize))},
         {"end_size", new lyr::db::MethodPair<Resize, lyr::Point2D>(&Resize::endSize, static_cast<void (Resize::*)(const lyr::Point2D&)>(&Resize::setEndSize))}});
    return schema;
}

lyr::db::schema::Schema* Resize::schema() const
{
    return basicSchema();
}

} // namespace lyr::animations
