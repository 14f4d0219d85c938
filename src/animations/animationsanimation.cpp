/*
 * Holds the common part of an animation: duration, looping, a reference-counted easing curve and a
 * flag telling whether it can be played. Values arrive through the setters, or from JSON, where
 * loading a file parses its text and passes the document on to the value loader. Both routes end
 * in the same recalculation of the flag. The schema exposes the same three values as properties,
 * and the easing property clones curves so that animations set through it do not share one.
 */
#include "animations/animationsanimation.h"

#include "db/dbobjectfactory.h"
#include "db/jsonreaders.h"
#include "db/schema.h"
#include "resource/paths.h"
#include "resource/resourcefile.h"
#include "resource/services.h"

#include <cmath>

namespace lyr::animations
{

Animation::Animation() : m_easing(new easing::Function())
{
    m_easing->addRef();
}

Animation::Animation(const Animation& other)
    : lyr::resource::Resource(), lyr::MRObject(), m_looped(other.m_looped), m_time(other.m_time),
      m_parameters_valid(other.m_parameters_valid), m_valid(other.m_valid), m_easing(other.m_easing->clone())
{
    // The clone belongs to this copy alone, and this reference is the one the destructor gives
    // back.
    m_easing->addRef();
}

Animation::~Animation()
{
    m_easing->delRef();
}

void Animation::setTime(double time)
{
    m_time = time;
    updateValidFlag();
}

double Animation::time() const
{
    return m_time;
}

void Animation::setEasing(easing::Function* function)
{
    // The curve is never null: a null function is refused.
    if (!function || function == m_easing) {
        // Setting the current curve again changes nothing, so its reference count stays as it is.
        return;
    }
    // The new curve is held before the old one is released, so m_easing never points to a curve
    // this animation holds no reference on.
    function->addRef();
    m_easing->delRef();
    m_easing = function;
}

void Animation::start(Instance*)
{
}

bool Animation::rebindStateCommand(setstate::AbstractSetStateCommand*, lyr::db::Object*)
{
    return false;
}

const lyr::Vector<AbstractSavedObjectStateCreator*>& Animation::creators() const
{
    return m_creators;
}

void Animation::updateBeforePlaying()
{
}

void Animation::updateValidFlag()
{
    // A time of 0 or 0.0000005 makes the animation invalid, while -5 passes, since only closeness
    // to zero counts. Code that changes m_parameters_valid must call this again, because the
    // setter for that flag does not.
    m_valid = m_parameters_valid && !lyr::is_fuzzy_zero(m_time, 1e-6);
}

bool Animation::loadFromValue(const picojson::value& value)
{
    const picojson::value* looped = picojson::get_property(value, "looped");
    const picojson::value* time = picojson::get_property(value, "time");
    const picojson::value* easingValue = picojson::get_property(value, "easing");
    bool loopedRead = false;
    bool loopedValue = false;
    if (looped && looped->is<bool>()) {
        loopedRead = true;
        loopedValue = looped->get<bool>();
    } else if (looped && looped->is<double>()) {
        loopedRead = true;
        // Numbers are accepted as booleans: 0 gives false, 0.5 and -1 give true.
        loopedValue = std::fabs(looped->get<double>()) > 1e-6;
    }
    if (!loopedRead || !time || !time->is<double>()) {
        // Both "looped" and "time" are required, and nothing has been changed yet when either is
        // missing or of another kind.
        return false;
    }
    m_looped = loopedValue;
    m_time = time->get<double>();
    bool ok = true;
    if (easingValue) {
        lyr::db::Object* made = easing::Function::factory()->createFromEntry(*easingValue);
        auto* function = dynamic_cast<easing::Function*>(made);
        if (function && function->load(*easingValue)) {
            setEasing(function);
        } else {
            // No reference was taken on this object, so it is deleted directly. The previous curve
            // stays, but the new looped and time values are kept although the result is false.
            delete made;
            ok = false;
        }
    } else {
        // Without an "easing" key the curve is reset to the default, so one from an earlier load
        // does not linger.
        setEasing(new easing::Function());
    }
    updateValidFlag();
    return ok;
}

bool Animation::load(lyr::resource::ResourceFile& file, lyr::Renderer* renderer, const picojson::value&)
{
    const lyr::Maybe<lyr::String> text =
        lyr::resource::paths::readFileWithFallback(file.name(), lyr::resource::executableFolder(renderer));
    if (!text.exists()) {
        return false;
    }
    std::string error;
    const picojson::value document = picojson::parse_string(text.value(), &error);
    if (!error.empty()) {
        return false;
    }
    return loadFromValue(document);
}

lyr::db::schema::Schema* Animation::basicSchema()
{
    // Built on the first call and shared by every later one.
    static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
        lyr::db::Object::basicSchema(),
        {{"looped", new lyr::db::MethodPair<Animation, bool>(&Animation::looped, &Animation::setLooped)},
         {"time", new lyr::db::MethodPair<Animation, double>(&Animation::time, &Animation::setTime)},
         {"easing", easingProperty()}});
    return schema;
}

lyr::db::schema::Schema* Animation::schema() const
{
    return basicSchema();
}

lyr::db::Property* Animation::easingProperty()
{
    return new EasingProperty();
}

EasingProperty::EasingProperty()
    : lyr::db::MethodPair<Animation, easing::Function*>(&Animation::easing, &Animation::setEasing),
      m_default(new easing::Function())
{
    m_default->addRef();
    // Marks the property optional; defaultValue hands out clones rather than this variant.
    makeNonRequiredWithDefaultValue(new lyr::db::Variant(m_default));
}

EasingProperty::~EasingProperty()
{
    for (lyr::db::Variant* variant : m_handed_out) {
        // Each handed-out clone is held once by the property, so one nobody took is freed here.
        const lyr::Maybe<easing::Function*> function = variant->get<easing::Function*>();
        if (function.exists() && function.value()) {
            // A clone that an animation took through setEasing has a second reference and outlives
            // the property.
            function.value()->delRef();
        }
        delete variant;
    }
    m_default->delRef();
}

lyr::db::Property* EasingProperty::clone() const
{
    // The new property has its own default curve and an empty list of handed-out variants, so
    // neither one frees what the other gave out.
    return new EasingProperty();
}

bool EasingProperty::copyAndSet(lyr::db::Object* object, const lyr::db::Variant& value)
{
    if (!object) {
        return false;
    }
    const lyr::Maybe<easing::Function*> function = value.get<easing::Function*>();
    if (!function.exists() || !function.value()) {
        return false;
    }
    // The setter takes its own reference on the clone, leaving the caller's curve and variant
    // untouched.
    return set(object, lyr::db::Variant(function.value()->clone()));
}

lyr::db::Variant* EasingProperty::defaultValue() const
{
    easing::Function* copy = m_default->clone();
    copy->addRef();
    auto* variant = new lyr::db::Variant(copy);
    // Guards the list of handed-out variants, which this const method changes.
    lyr::ScopedLock guard(&m_lock);
    m_handed_out.push_back(variant);
    return variant;
}

} // namespace lyr::animations
