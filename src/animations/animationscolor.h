#pragma once

#include "animations/animationsanimation.h"
#include "core/color.h"

namespace lyr::animations
{

/// Blends the object's colour from the minimal to the maximal colour; channels wrap as bytes.
class Color : public Animation
{
public:
    Color();
    LYR_CLASS_METADATA("lyr::animations::Color", lyr::animations::Animation)

    /// Base keys, then "min_color" and "max_color" (both or neither stored).
    bool loadFromValue(const picojson::value& value) override;
    void setState(Instance* instance, double time) override;
    setstate::AbstractSetStateCommand* stateCommand(lyr::db::Object* object) override;
    /// A valid animation and an object with a "color".
    bool applicableTo(lyr::db::Object* object) override;

    void setMinColor(const lyr::AColor& color) { m_min = color; }
    const lyr::AColor& minColor() const { return m_min; }
    void setMaxColor(const lyr::AColor& color) { m_max = color; }
    const lyr::AColor& maxColor() const { return m_max; }
    /// The colour at an eased progress.
    lyr::AColor colorAt(double progress) const;

    static lyr::db::schema::Schema* basicSchema();
    lyr::db::schema::Schema* schema() const override;

private:
    lyr::AColor m_min;
    lyr::AColor m_max;
};

/// Hides and shows the object: visible while the eased progress times the frequency, truncated,
/// is odd.
class Blinking : public Animation
{
public:
    Blinking();
    LYR_CLASS_METADATA("lyr::animations::Blinking", lyr::animations::Animation)

    /// Base keys, then "frequency" (a number not below -1e-6, truncated).
    bool loadFromValue(const picojson::value& value) override;
    void setState(Instance* instance, double time) override;
    setstate::AbstractSetStateCommand* stateCommand(lyr::db::Object* object) override;
    bool applicableTo(lyr::db::Object* object) override;

    /// 0 makes the animation invalid.
    void setFrequency(unsigned int frequency);
    unsigned int frequency() const { return m_frequency; }

    static lyr::db::schema::Schema* basicSchema();
    lyr::db::schema::Schema* schema() const override;

private:
    unsigned int m_frequency = 1;
};

} // namespace lyr::animations

LYR_DB_TYPENAME("lyr::animations::Color", true, lyr::animations::Color);
LYR_DB_TYPENAME("lyr::animations::Blinking", true, lyr::animations::Blinking);
