/*
 * Keeps a table from class names to heap-allocated delegates, each of which can build one
 * animation type. The constructor fills the table, create() looks a name up and asks its delegate
 * for a new object, and copying clones the delegates so that each table can delete its own.
 * clear() deletes whatever is registered and serves both the destructor and assignment.
 */
#include "animations/animationsfactory.h"

#include "animations/animationscamera.h"
#include "animations/animationscolor.h"
#include "animations/animationscomposite.h"
#include "animations/animationsfont.h"
#include "animations/animationsgeometry.h"
#include "animations/animationsmovement.h"
#include "animations/animationstexture.h"
#include "animations/animationsway.h"

namespace lyr::animations
{

Factory::Factory()
{
    registerClass<Blinking>("lyr::animations::Blinking");
    registerClass<CameraRotation>("lyr::animations::CameraRotation");
    registerClass<CameraShaking>("lyr::animations::CameraShaking");
    registerClass<Color>("lyr::animations::Color");
    registerClass<FontList>("lyr::animations::FontList");
    registerClass<FontSize>("lyr::animations::FontSize");
    registerClass<OptionList>("lyr::animations::OptionList");
    registerClass<Parallel>("lyr::animations::Parallel");
    registerClass<Resize>("lyr::animations::Resize");
    registerClass<Rotate>("lyr::animations::Rotate");
    registerClass<SimpleMovement>("lyr::animations::SimpleMovement");
    registerClass<Sequential>("lyr::animations::Sequential");
    registerClass<TextureCoordinatesContinuous>("lyr::animations::TextureCoordinatesContinuous");
    registerClass<TextureCoordinatesList>("lyr::animations::TextureCoordinatesList");
    registerClass<Typing>("lyr::animations::Typing");
    registerClass<WayMoving>("lyr::animations::WayMoving");
}

Factory::Factory(const Factory& other)
{
    copy(other);
}

Factory& Factory::operator=(const Factory& other)
{
    // Assigning a factory to itself would otherwise empty the table first and then copy from that
    // empty table, losing every registration.
    if (this != &other) {
        clear();
        copy(other);
    }
    return *this;
}

Factory::~Factory()
{
    clear();
}

void Factory::copy(const Factory& other)
{
    for (const auto& [name, delegate] : other.m_delegates) {
        registerClass(name, delegate->clone());
    }
}

void Factory::registerClass(const lyr::String& name, AbstractDelegate* delegate)
{
    if (!delegate) {
        return;
    }
    const auto found = m_delegates.find(name);
    if (found != m_delegates.end()) {
        // Registering the pointer that is already stored must not reach the delete below, or the
        // table would keep a dangling pointer.
        if (found->second == delegate) {
            return;
        }
        delete found->second;
    }
    m_delegates.insert(name, delegate);
}

Animation* Factory::create(const lyr::String& name)
{
    // An unregistered name gives null, which File::load() turns into a malformed-entry error. A
    // non-null result is the caller's to delete or pass on.
    const auto found = m_delegates.find(name);
    return found == m_delegates.end() ? nullptr : found->second->create();
}

lyr::Vector<lyr::String> Factory::registeredClasses() const
{
    lyr::Vector<lyr::String> names;
    for (const auto& [name, delegate] : m_delegates) {
        (void)delegate;
        names.push_back(name);
    }
    return names;
}

void Factory::clear()
{
    // The table holds raw pointers, so emptying it alone would leak the delegates.
    for (auto& [name, delegate] : m_delegates) {
        (void)name;
        delete delegate;
    }
    m_delegates.clear();
}

} // namespace lyr::animations
