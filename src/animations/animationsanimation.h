#pragma once

#include "animations/easingfunction.h"
#include "animations/savedobjectstate.h"
#include "core/mrobject.h"
#include "db/dbproperty.h"
#include "resource/resource.h"

namespace lyr::animations
{

class Instance;

namespace setstate
{
class AbstractSetStateCommand;
}

/// A shared, stateless description of a change over a duration in milliseconds: whether it
/// repeats, its easing curve and the saved-state creators of what it changes. Instances play it
/// on objects; it is a resource (animation files) and a database object.
class Animation : public lyr::resource::Resource, public lyr::MRObject
{
public:
    /// Not looped, time 0, both validity flags set, a new linear easing function.
    Animation();
    /// Copies looped, time and both flags; a clone of the easing function; no creators, no parents.
    Animation(const Animation& other);
    Animation& operator=(const Animation&) = delete;
    ~Animation() override;

    LYR_CLASS_METADATA("lyr::animations::Animation", lyr::resource::Resource)

    /// Reads "looped", "time" and "easing"; false (see the notes in the source) when one fails.
    virtual bool loadFromValue(const picojson::value& value);
    /// Reads the animation from the JSON file the resource file names (relative paths are retried
    /// next to the executable); false when it cannot be read, parsed or loaded.
    bool load(lyr::resource::ResourceFile& file, lyr::Renderer* renderer, const picojson::value& options) override;
    using lyr::db::Object::load;

    /// Stores the duration and recomputes the valid flag.
    virtual void setTime(double time);
    virtual double time() const;
    /// Installs a new easing function, holding one reference on it; null is refused.
    virtual void setEasing(easing::Function* function);
    easing::Function* easing() const { return m_easing; }

    /// Called when an instance starts playing this animation, before its first setState.
    virtual void start(Instance* instance);
    /// Applies the state for the time through the instance's command.
    virtual void setState(Instance* instance, double time) = 0;
    /// A new command bound to the object; the caller owns it.
    virtual setstate::AbstractSetStateCommand* stateCommand(lyr::db::Object* object) = 0;
    /// Makes a command an instance kept from an earlier start the one stateCommand would give for the object,
    /// without allocating; false (the default) when it cannot, and the instance then asks for a new one.
    virtual bool rebindStateCommand(setstate::AbstractSetStateCommand* command, lyr::db::Object* object);
    /// Whether this animation can drive the object.
    virtual bool applicableTo(lyr::db::Object* object) = 0;
    /// The saved-state creators to use for an object.
    virtual const lyr::Vector<AbstractSavedObjectStateCreator*>& creators() const;
    /// Refreshes derived data before an instance checks and starts the animation.
    virtual void updateBeforePlaying();

    void setLooped(bool looped) { m_looped = looped; }
    bool looped() const { return m_looped; }
    bool valid() const { return m_valid; }
    /// valid = parameters valid and |time| >= 1e-6.
    void updateValidFlag();
    bool parametersValid() const { return m_parameters_valid; }

    static lyr::db::schema::Schema* basicSchema();
    lyr::db::schema::Schema* schema() const override;
    /// The "easing" property: optional, a new linear function by default.
    static lyr::db::Property* easingProperty();

protected:
    void setParametersValid(bool valid) { m_parameters_valid = valid; }

    bool m_looped = false;
    double m_time = 0.0;
    bool m_parameters_valid = true;
    bool m_valid = true;
    SavedObjectStateCreators m_creators;
    easing::Function* m_easing;
};

/// The "easing" property of animations: a getter and setter pair, optional, whose default is a
/// clone of its own linear function. Setting from a variant clones the function given.
class EasingProperty : public lyr::db::MethodPair<Animation, easing::Function*>
{
public:
    EasingProperty();
    ~EasingProperty() override;

    lyr::db::Property* clone() const override;
    /// Sets a clone of the variant's function; false for a null object or a variant without one.
    bool copyAndSet(lyr::db::Object* object, const lyr::db::Variant& value) override;
    /// A new variant holding a clone of the default function. The property keeps every variant it
    /// hands out and frees them with itself.
    lyr::db::Variant* defaultValue() const override;

private:
    easing::Function* m_default;
    mutable lyr::Vector<lyr::db::Variant*> m_handed_out;
    mutable lyr::Mutex m_lock;
};

} // namespace lyr::animations

LYR_DB_TYPENAME("lyr::animations::Animation", true, lyr::animations::Animation);
