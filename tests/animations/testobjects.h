/*
 * Provides an object and two simple animations that tests can drive without the rest of the scene
 * code. The node exposes plain fields as named properties, so commands and saved states can reach
 * them by name. Both animations follow the same path: they build a command for the object, then on
 * each call turn the time into an eased value and apply it through the instance's command. Each
 * also registers a creator for the state it changes, so the earlier value can be brought back.
 */
#pragma once

#include "animations/animationsanimation.h"
#include "animations/animationsinstance.h"
#include "animations/setstate.h"
#include "core/color.h"
#include "core/geometry2d.h"
#include "db/classmetadata.h"
#include "db/dbproperty.h"
#include "db/schema.h"

#include <cstdint>

// Small objects for animation tests: a node with the properties animations set by name, and a
// movement animation driving its centre along a line through the easing curve.
namespace animtest
{

class Node : public lyr::Object
{
public:
    LYR_CLASS_METADATA("animtest::Node", lyr::Object)

    lyr::db::schema::Schema* schema() const override { return basicSchema(); }
    // The schema is built once, on first use, and shared by all nodes; a field missing from this
    // list cannot be set by name.
    static lyr::db::schema::Schema* basicSchema()
    {
        static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
            lyr::db::Object::basicSchema(),
            {{"area", lyr::db::define_field(&Node::area)},
             {"color", lyr::db::define_field(&Node::color)},
             {"visible", lyr::db::define_field(&Node::visible)},
             {"angle", lyr::db::define_field(&Node::angle)},
             {"font", lyr::db::define_field(&Node::font)},
             {"fontsize", lyr::db::define_field(&Node::fontsize)}});
        return schema;
    }

    lyr::Point2D center() const
    {
        // The midpoint of two opposite corners is the centre for a rotated rectangle too.
        return lyr::Point2D((area.p0().x() + area.p2().x()) / 2, (area.p0().y() + area.p2().y()) / 2);
    }

    lyr::Rect2D area{lyr::Point2D(0, 0), lyr::Point2D(10, 10)};
    lyr::AColor color;
    bool visible = true;
    double angle = 0.0;
    lyr::String font;
    unsigned int fontsize = 0;
};

/// Moves the object's centre from one point to another; records every time it was asked to set.
class Move : public lyr::animations::Animation
{
public:
    Move(lyr::Point2D from = lyr::Point2D(0, 0), lyr::Point2D to = lyr::Point2D(100, 0), double time = 1000)
        : m_from(from), m_to(to)
    {
        setTime(time);
        // Pairs the movement with the state it disturbs, so that the position can be saved before
        // the animation changes it.
        m_creators.push_back(new lyr::animations::SavedObjectStateCreator<lyr::animations::SavedObjectPosition>(
            "lyr::animations::SavedObjectPosition"));
    }

    void setState(lyr::animations::Instance* instance, double time) override
    {
        // Recorded before anything is applied, so the list holds the raw times in call order.
        times.push_back(time);
        // The value is not bounded here, so an overshooting curve may pass the end point. At p =
        // 0.25 the default movement gives (25, 0).
        const double p = easing()->eval(time, this->time());
        lyr::animations::setstate::apply(instance->stateCommand(),
                                         lyr::Point2D(m_from.x() + (m_to.x() - m_from.x()) * p,
                                                      m_from.y() + (m_to.y() - m_from.y()) * p));
    }
    lyr::animations::setstate::AbstractSetStateCommand* stateCommand(lyr::db::Object* object) override
    {
        // Without an object a command of the same value type is still returned, so the apply above
        // needs no special case.
        if (!object) {
            return new lyr::animations::setstate::DummyCommand<lyr::Point2D>();
        }
        return new lyr::animations::setstate::SetPositionProperty(object);
    }
    bool applicableTo(lyr::db::Object* object) override { return object != nullptr && valid(); }

    lyr::Vector<double> times;

private:
    lyr::Point2D m_from;
    lyr::Point2D m_to;
};

/// Sets "color" by name: the red channel follows the time in tenths of the duration.
class Tint : public lyr::animations::Animation
{
public:
    explicit Tint(double time = 1000)
    {
        setTime(time);
        m_creators.push_back(new lyr::animations::SavedObjectPropertyCreator<lyr::AColor>("color"));
    }
    void setState(lyr::animations::Instance* instance, double time) override
    {
        // The eased value is bounded before the cast, so the product stays within 0 to 250 and
        // fits a byte: half time with linear easing gives 125.
        const auto red = static_cast<uint8_t>(easing()->evalBounded(time, this->time()) * 250);
        lyr::animations::setstate::apply(instance->stateCommand(), lyr::AColor(red, 0, 0, 0));
    }
    lyr::animations::setstate::AbstractSetStateCommand* stateCommand(lyr::db::Object* object) override
    {
        return new lyr::animations::setstate::SetProperty<lyr::AColor>(object, "color");
    }
    bool applicableTo(lyr::db::Object* object) override { return object != nullptr; }
};

} // namespace animtest

// Ties the C++ type to its name for the database's type lookup; it stands outside the namespace
// and needs the full class above.
LYR_DB_TYPENAME("animtest::Node", true, animtest::Node);
