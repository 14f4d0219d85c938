#pragma once

#include "animations/easingtypes.h"
#include "db/classmetadata.h"
#include "db/dbserializers.h"
#include "db/dbtypename.h"

namespace lyr::db
{
class ObjectFactory;
}

namespace lyr::animations::easing
{

/// One easing curve with its overshoot amplitude (back and elastic curves) and period (elastic
/// curves; 0 means the curve's own). Reference counted; the animation using it holds one reference.
class Function : public lyr::Object
{
public:
    /// Linear, amplitude 0, period 0.
    Function();
    /// The scripts' constructor: a type above 30 becomes 30.
    Function(unsigned int type, double overshootAmplitude, double period);
    /// Keeps the type as given; an out-of-range one evaluates linearly.
    Function(Types type, double overshootAmplitude, double period);

    LYR_CLASS_METADATA("lyr::animations::easing::Function", lyr::Object)

    /// A new function with the same type, amplitude and period (no reference taken).
    virtual Function* clone() const;
    /// The curve at time for a duration; 1 when |duration| < 0.001. Not bounded.
    virtual double eval(double time, double duration) const;
    /// eval clamped to [0, 1].
    virtual double evalBounded(double time, double duration) const;

    void setFunctionType(Types type);
    Types functionType() const { return m_type; }
    /// A value of 31 or more becomes linear.
    void setFunctionTypeAsUnsignedInt(unsigned int type);
    unsigned int functionTypeAsUnsignedInt() const { return static_cast<unsigned int>(m_type); }
    void setOvershootAmplitude(double value) { m_overshoot_amplitude = value; }
    double overshootAmplitude() const { return m_overshoot_amplitude; }
    void setPeriod(double value) { m_period = value; }
    double period() const { return m_period; }

    /// The factory that makes functions from their JSON (type "lyr::animations::easing::Function").
    static lyr::db::ObjectFactory* factory();
    static lyr::db::schema::Schema* basicSchema();
    lyr::db::schema::Schema* schema() const override;

private:
    Types m_type = ATTT_Linear;
    Curve m_curve = easeLinear;
    double m_overshoot_amplitude = 0.0;
    double m_period = 0.0;
};

} // namespace lyr::animations::easing

LYR_DB_TYPENAME("lyr::animations::easing::Function", true, lyr::animations::easing::Function);

namespace lyr::db
{
/// Easing functions read through the easing factory and written as their JSON object.
LYR_DB_DECLARE_LOAD_SAVE(lyr::animations::easing::Function*);
} // namespace lyr::db
