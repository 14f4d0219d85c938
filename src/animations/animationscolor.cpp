/*
 * Animates how an object looks, by blending its "color" property or toggling its "visible" one.
 * Each constructor registers a creator for the property that its animation changes, and
 * applicableTo() requires the object to have that property. stateCommand() picks the command for
 * the object, and setState() feeds the instance's command a value worked out from the eased
 * progress, skipping the frame when usable() rejects that progress.
 */
#include "animations/animationscolor.h"

#include "animations/animationreaders.h"
#include "animations/animationsinstance.h"
#include "animations/setstate.h"
#include "db/schema.h"

#include <cmath>

namespace lyr::animations
{

Color::Color()
{
    m_creators.push_back(new SavedObjectPropertyCreator<lyr::AColor>("color"));
}

bool Color::loadFromValue(const picojson::value& value)
{
    if (!Animation::loadFromValue(value)) {
        return false;
    }
    const lyr::Maybe<lyr::AColor> min = read::color(value, "min_color");
    const lyr::Maybe<lyr::AColor> max = read::color(value, "max_color");
    if (!min.exists() || !max.exists()) {
        return false;
    }
    m_min = min.value();
    m_max = max.value();
    return true;
}

lyr::AColor Color::colorAt(double p) const
{
    // The difference is signed, so a channel may fall as well as rise: 200 to 100 at progress 0.5
    // gives 150. An overshooting progress can leave the byte range, as 200 to 250 at 1.2 gives
    // 260, hence the call to wrapToByte().
    const auto channel = [p](uint8_t min, uint8_t max) {
        return wrapToByte(min + p * (static_cast<double>(max) - static_cast<double>(min)));
    };
    return lyr::AColor(channel(m_min.r(), m_max.r()), channel(m_min.g(), m_max.g()), channel(m_min.b(), m_max.b()),
                       channel(m_min.a(), m_max.a()));
}

void Color::setState(Instance* instance, double time)
{
    const double p = easing()->eval(time, this->time());
    if (usable(p)) {
        setstate::apply(instance->stateCommand(), colorAt(p));
    }
}

setstate::AbstractSetStateCommand* Color::stateCommand(lyr::db::Object* object)
{
    if (!applicableTo(object)) {
        return new setstate::DummyCommand<lyr::AColor>();
    }
    // applicableTo() asks for the property and not for a class, so objects outside the listed
    // classes can reach this call too.
    return setstate::commandFor<lyr::AColor>(object, "color",
                                             {"lyr::Label", "lyr::db::custom::Object", "lyr::Sprite2D"});
}

bool Color::applicableTo(lyr::db::Object* object)
{
    return object && valid() && object->getProperty<lyr::AColor>("color").exists();
}

lyr::db::schema::Schema* Color::basicSchema()
{
    static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
        Animation::basicSchema(),
        {{"min_color", new lyr::db::MethodPair<Color, lyr::AColor>(&Color::minColor, &Color::setMinColor)},
         {"max_color", new lyr::db::MethodPair<Color, lyr::AColor>(&Color::maxColor, &Color::setMaxColor)}});
    return schema;
}

lyr::db::schema::Schema* Color::schema() const
{
    return basicSchema();
}

Blinking::Blinking()
{
    m_creators.push_back(new SavedObjectPropertyCreator<bool>("visible"));
}

// A frequency of 0 would hold the count in setState() at 0 and so keep the object hidden, hence it
// is marked invalid.
void Blinking::setFrequency(unsigned int frequency)
{
    m_frequency = frequency;
    setParametersValid(frequency != 0);
    updateValidFlag();
}

bool Blinking::loadFromValue(const picojson::value& value)
{
    if (!Animation::loadFromValue(value)) {
        return false;
    }
    const lyr::Maybe<unsigned int> frequency = read::count(value, "frequency");
    if (!frequency.exists()) {
        return false;
    }
    setFrequency(frequency.value());
    return true;
}

// With frequency 4, progress 0.1 gives count 0 (hidden), 0.3 gives 1 (visible), 0.5 gives 2
// (hidden) and 1.0 gives 4 (hidden). At progress 1 an even frequency therefore hides the object
// and an odd one shows it.
void Blinking::setState(Instance* instance, double time)
{
    const double p = easing()->eval(time, this->time());
    if (!usable(p)) {
        return;
    }
    // The parity of the truncated count; fmod keeps it defined past the 64-bit range.
    const bool visible = std::fmod(std::trunc(p * m_frequency), 2.0) != 0.0;
    setstate::apply(instance->stateCommand(), visible);
}

setstate::AbstractSetStateCommand* Blinking::stateCommand(lyr::db::Object* object)
{
    if (!applicableTo(object)) {
        return new setstate::DummyCommand<bool>();
    }
    return setstate::commandFor<bool>(object, "visible", {"lyr::SceneNode"});
}

bool Blinking::applicableTo(lyr::db::Object* object)
{
    return object && valid() && object->getProperty<bool>("visible").exists();
}

lyr::db::schema::Schema* Blinking::basicSchema()
{
    // Writes through the schema go to setFrequency(), so they refresh the valid flag as well.
    static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
        Animation::basicSchema(),
        {{"frequency", new lyr::db::MethodPair<Blinking, unsigned int>(&Blinking::frequency, &Blinking::setFrequency)}});
    return schema;
}

lyr::db::schema::Schema* Blinking::schema() const
{
    return basicSchema();
}

} // namespace lyr::animations
