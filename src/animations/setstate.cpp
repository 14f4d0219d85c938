/*
 * Builds and runs the commands that write an animation's current value into its object. Makers are
 * registered by class and property in one locked table; positionCommandFor asks it for a class's
 * own way to move the centre and otherwise falls back to the "area" property. The call methods
 * apply one value to the bound target and do nothing when it, or its setter, is missing.
 */
#include "animations/setstate.h"

#include "animations/textlimit.h"
#include "db/schema.h"
#include "gl/camera.h"
#include "gl/scenebase.h"
#include "core/hash.h"
#include "threads/mutex.h"

namespace lyr::animations::setstate
{

namespace
{

struct Makers
{
    lyr::Mutex lock;
    // By class, then by property: a look-up builds no key (an instance looks up at every start).
    lyr::Hash<lyr::String, lyr::Hash<lyr::String, CommandMaker>> byClass;
};

Makers& makers()
{
    static Makers made;
    return made;
}

} // namespace

void registerCommandMaker(const lyr::String& className, const lyr::String& property, CommandMaker maker)
{
    Makers& m = makers();
    lyr::ScopedLock guard(&m.lock);
    const auto entry = m.byClass.find(className);
    if (entry != m.byClass.end()) {
        entry->second.insert(property, maker);
        return;
    }
    lyr::Hash<lyr::String, CommandMaker> byProperty;
    byProperty.insert(property, maker);
    m.byClass.insert(className, std::move(byProperty));
}

CommandMaker commandMaker(const lyr::String& className, const lyr::String& property)
{
    Makers& m = makers();
    lyr::ScopedLock guard(&m.lock);
    return m.byClass[className][property];
}

TypedCommand<lyr::Point2D>* positionCommandFor(lyr::db::Object* object)
{
    if (!object) {
        return new DummyCommand<lyr::Point2D>();
    }
    for (const char* className : {"lyr::Sprite2D", "lyr::Label", "lyr::db::custom::Object"}) {
        if (object->isInstanceOf(className)) {
            if (CommandMaker maker = commandMaker(className, "position")) {
                AbstractSetStateCommand* made = maker(object);
                if (made) {
                    made->setMaker(maker);
                }
                // The cast is unchecked: a maker registered under "position" has to return a
                // TypedCommand of Point2D.
                return static_cast<TypedCommand<lyr::Point2D>*>(made);
            }
            // The first class that matches ends the search even when it has no maker.
            break;
        }
    }
    return new SetPositionProperty(object);
}

void SetPositionProperty::call(const lyr::Point2D& value)
{
    if (!m_object) {
        return;
    }
    // Reads the area anew at each call, so a size changed in between is kept. Corners (0, 0) and
    // (4, 2) with the value (10, 10) become (8, 9) and (12, 11).
    const lyr::Maybe<lyr::Rect2D> area = m_object->getProperty<lyr::Rect2D>("area");
    if (area.exists()) {
        m_object->setProperty<lyr::Rect2D>("area", centeredAt(area.value(), value));
    }
}

void SetCameraRotation::call(const double& value)
{
    if (lyr::Camera* camera = m_scene ? m_scene->camera() : nullptr) {
        // Writes the same three values that SavedCameraRotation saves, so its restore covers the
        // whole call.
        camera->setAngle(value);
        camera->setRotationVectorDirection(lyr::Point3D(0, 0, 1));
        camera->setTemporaryRotationOffset(m_pivot);
    }
}

void SetCameraTranslation::call(const lyr::Point3D& value)
{
    if (lyr::Camera* camera = m_scene ? m_scene->camera() : nullptr) {
        camera->setTranslationOffset(value);
    }
}

SetRenderingStringLimit::SetRenderingStringLimit(lyr::db::Object* object)
    : m_object(object), m_set(textlimit::setterFor(object))
{
}

void SetRenderingStringLimit::bind(lyr::db::Object* object)
{
    // Both fields change together, since the setter is chosen for this object.
    m_object = object;
    m_set = textlimit::setterFor(object);
}

void SetRenderingStringLimit::call(const double& value)
{
    if (m_set) {
        m_set(m_object, value);
    }
}

} // namespace lyr::animations::setstate
