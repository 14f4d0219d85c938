/*
 * Joins an easing type to its curve function and evaluates it with a stored amplitude and period.
 * Constructors and setters resolve the type to a function pointer once, so eval only makes an
 * indirect call. The factory and schema let the same object be built from and written to JSON.
 */
#include "animations/easingfunction.h"

#include "db/dbobjectfactory.h"
#include "db/dbproperty.h"
#include "db/schema.h"
#include "db/valueencodings.h"
#include "threads/mutex.h"

#include <cmath>

namespace lyr::animations::easing
{

Function::Function() = default;

// The clamp comes before the cast: 45 becomes 30 here, while setFunctionTypeAsUnsignedInt turns
// the same 45 into 0.
Function::Function(unsigned int type, double overshootAmplitude, double period)
    : Function(type > static_cast<unsigned int>(ATTT_InOutBounce) ? ATTT_InOutBounce : static_cast<Types>(type),
               overshootAmplitude, period)
{
}

Function::Function(Types type, double overshootAmplitude, double period)
    : m_type(type), m_curve(callbackByType(type)), m_overshoot_amplitude(overshootAmplitude), m_period(period)
{
}

Function* Function::clone() const
{
    return new Function(m_type, m_overshoot_amplitude, m_period);
}

double Function::eval(double time, double duration) const
{
    // The curves divide by the duration, so a near-zero one counts as finished and never reaches
    // them.
    if (std::fabs(duration) < 0.001) {
        return 1.0;
    }
    return m_curve(time, duration, m_overshoot_amplitude, m_period);
}

double Function::evalBounded(double time, double duration) const
{
    // Back and elastic curves leave [0, 1] on purpose; here that overshoot is cut flat.
    const double value = eval(time, duration);
    if (value < 0.0) {
        return 0.0;
    }
    if (value > 1.0) {
        return 1.0;
    }
    return value;
}

void Function::setFunctionType(Types type)
{
    // Type and curve change together, since eval uses only the curve while clone and saving use
    // the type.
    m_type = type;
    m_curve = callbackByType(type);
}

void Function::setFunctionTypeAsUnsignedInt(unsigned int type)
{
    setFunctionType(type > static_cast<unsigned int>(ATTT_InOutBounce) ? ATTT_Linear : static_cast<Types>(type));
}

lyr::db::ObjectFactory* Function::factory()
{
    // Built once on first use, with the function class as its only entry.
    static lyr::db::ObjectFactory* const made = [] {
        auto* factory = new lyr::db::ObjectFactory(true);
        factory->add(Function::globalMetaData()->name(), basicSchema(), false,
                     new lyr::db::ObjectFactory::Delegate<Function>());
        return factory;
    }();
    return made;
}

lyr::db::schema::Schema* Function::basicSchema()
{
    // Adds three keys to the base object's schema. Loading "functiontype" goes through the
    // unsigned setter, so 31 or more loads as linear.
    static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
        lyr::db::Object::basicSchema(),
        {{"functiontype", new lyr::db::MethodPair<Function, unsigned int>(&Function::functionTypeAsUnsignedInt,
                                                                        &Function::setFunctionTypeAsUnsignedInt)},
         {"overshootamplitude",
          new lyr::db::MethodPair<Function, double>(&Function::overshootAmplitude, &Function::setOvershootAmplitude)},
         {"period", new lyr::db::MethodPair<Function, double>(&Function::period, &Function::setPeriod)}});
    return schema;
}

lyr::db::schema::Schema* Function::schema() const
{
    return basicSchema();
}

} // namespace lyr::animations::easing

LYR_DB_DEFINE_FACTORY_MADE_POINTER_LOAD_SAVE(lyr::animations::easing::Function)
