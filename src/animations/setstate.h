#pragma once

#include "animations/textlimit.h"
#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "db/dbobject.h"

#include <initializer_list>
#include <type_traits>

namespace lyr
{
class SceneBase;
}

// State-setting commands: an animation compiles one per instance start, bound to the animated
// object, and calls it every frame with its value. No command holds a reference on its object.
namespace lyr::animations::setstate
{

class AbstractSetStateCommand;
/// Makes a command bound to an object of one class (a class's own setter for one property).
using CommandMaker = AbstractSetStateCommand* (*)(lyr::db::Object* object);

class AbstractSetStateCommand
{
public:
    /// A new command of the same class with the same fields; the caller owns it.
    virtual AbstractSetStateCommand* clone() const = 0;
    virtual ~AbstractSetStateCommand() = default;
    /// Binds the command to another object (or the same one again) as its class would be made for it; false when
    /// the class cannot be bound again.
    virtual bool rebind(lyr::db::Object*) { return false; }
    /// The registered maker that made the command (commandFor records it), or null.
    CommandMaker maker() const { return m_maker; }
    void setMaker(CommandMaker maker) { m_maker = maker; }

private:
    CommandMaker m_maker = nullptr;
};

/// A command taking values of type T.
template <typename T>
class TypedCommand : public AbstractSetStateCommand
{
public:
    /// Applies one value to the bound object.
    virtual void call(const T& value) = 0;
};

/// Does nothing (no object, or one the animation does not apply to).
template <typename T>
class DummyCommand : public TypedCommand<T>
{
public:
    AbstractSetStateCommand* clone() const override { return new DummyCommand(); }
    bool rebind(lyr::db::Object*) override { return true; }
    void call(const T&) override {}
};

/// Sets a property by name; a failed set is ignored.
template <typename T>
class SetProperty : public TypedCommand<T>
{
public:
    SetProperty(lyr::db::Object* object, const lyr::String& property) : m_object(object), m_property(property) {}
    AbstractSetStateCommand* clone() const override { return new SetProperty(m_object, m_property); }
    bool rebind(lyr::db::Object* object) override
    {
        m_object = object;
        return true;
    }
    void call(const T& value) override
    {
        if (m_object) {
            m_object->setProperty<T>(m_property, value);
        }
    }

    lyr::db::Object* object() const { return m_object; }
    const lyr::String& property() const { return m_property; }

private:
    lyr::db::Object* m_object;
    lyr::String m_property;
};

/// Calls a setter of O with the value (class values by const reference, others by value).
template <typename O, typename M, typename T>
class MethodCall : public TypedCommand<T>
{
public:
    MethodCall(O* object, M method) : m_object(object), m_method(method) {}
    AbstractSetStateCommand* clone() const override { return new MethodCall(m_object, m_method); }
    bool rebind(lyr::db::Object* object) override
    {
        m_object = dynamic_cast<O*>(object);
        return true;
    }
    void call(const T& value) override
    {
        if (m_object) {
            (m_object->*m_method)(value);
        }
    }

private:
    O* m_object;
    M m_method;
};

template <typename T, typename O, typename M>
TypedCommand<T>* makeMethodCall(O* object, M method)
{
    return new MethodCall<O, M, T>(object, method);
}

/// The centre (midpoint of corners 0 and 2) of a rectangle.
inline lyr::Point2D centerOf(const lyr::Rect2D& rect)
{
    return lyr::Point2D((rect.p0().x() + rect.p2().x()) * 0.5, (rect.p0().y() + rect.p2().y()) * 0.5);
}

/// The rectangle moved so that its centre is the point (rotation kept).
inline lyr::Rect2D centeredAt(lyr::Rect2D rect, const lyr::Point2D& point)
{
    const lyr::Point2D center = centerOf(rect);
    lyr::moveBy(lyr::Point2D(point.x() - center.x(), point.y() - center.y()), rect);
    return rect;
}

/// Moves the object's "area" so that its centre is the value.
class SetPositionProperty : public TypedCommand<lyr::Point2D>
{
public:
    explicit SetPositionProperty(lyr::db::Object* object) : m_object(object) {}
    AbstractSetStateCommand* clone() const override { return new SetPositionProperty(m_object); }
    void call(const lyr::Point2D& value) override;

private:
    lyr::db::Object* m_object;
};

/// The same through the class's own area and setArea.
template <typename O>
class SetPositionViaMethodCall : public TypedCommand<lyr::Point2D>
{
public:
    explicit SetPositionViaMethodCall(O* object) : m_object(object) {}
    AbstractSetStateCommand* clone() const override { return new SetPositionViaMethodCall(m_object); }
    bool rebind(lyr::db::Object* object) override
    {
        m_object = dynamic_cast<O*>(object);
        return true;
    }
    void call(const lyr::Point2D& value) override
    {
        if (m_object) {
            m_object->setArea(centeredAt(m_object->area(), value));
        }
    }

private:
    O* m_object;
};

/// A SetPositionViaMethodCall bound to the object as a C; register it under "position".
template <typename C>
AbstractSetStateCommand* makePositionCommand(lyr::db::Object* object)
{
    return new SetPositionViaMethodCall<C>(dynamic_cast<C*>(object));
}

/// Turns the scene's camera by the value around the pivot, about the z axis.
class SetCameraRotation : public TypedCommand<double>
{
public:
    SetCameraRotation(lyr::SceneBase* scene, const lyr::Point3D& pivot) : m_scene(scene), m_pivot(pivot) {}
    AbstractSetStateCommand* clone() const override { return new SetCameraRotation(m_scene, m_pivot); }
    void call(const double& value) override;

private:
    lyr::SceneBase* m_scene;
    lyr::Point3D m_pivot;
};

/// Sets the scene camera's translation offset.
class SetCameraTranslation : public TypedCommand<lyr::Point3D>
{
public:
    explicit SetCameraTranslation(lyr::SceneBase* scene) : m_scene(scene) {}
    AbstractSetStateCommand* clone() const override { return new SetCameraTranslation(m_scene); }
    void call(const lyr::Point3D& value) override;

private:
    lyr::SceneBase* m_scene;
};

/// Limits the characters a text object draws to the value times its length (textlimit). The object's
/// setter is found once, when the command is made.
class SetRenderingStringLimit : public TypedCommand<double>
{
public:
    explicit SetRenderingStringLimit(lyr::db::Object* object);
    AbstractSetStateCommand* clone() const override { return new SetRenderingStringLimit(*this); }
    void call(const double& value) override;
    /// Binds the command to another object (or the same one again), as if made for it.
    void bind(lyr::db::Object* object);

private:
    lyr::db::Object* m_object;
    textlimit::SetRatio m_set;
};

/// Registers the maker of a class's command for a property ("position" for centre moves); a later
/// registration of the same pair replaces it. Safe from any thread.
void registerCommandMaker(const lyr::String& className, const lyr::String& property, CommandMaker maker);
/// The maker registered for the pair, or null. Looks up without allocating.
CommandMaker commandMaker(const lyr::String& className, const lyr::String& property);

/// A MethodCall of C's setter Method bound to the object (null when it is not a C).
template <typename C, typename T, auto Method>
AbstractSetStateCommand* makeMethodCommand(lyr::db::Object* object)
{
    return new MethodCall<C, decltype(Method), T>(dynamic_cast<C*>(object), Method);
}

/// Registers C's setter Method for the property under the class name.
template <typename C, typename T, auto Method>
void registerMethod(const lyr::String& className, const lyr::String& property)
{
    registerCommandMaker(className, property, &makeMethodCommand<C, T, Method>);
}

/// The command for the property of the object: the maker of the first of the classes (tested in
/// order with isInstanceOf) that has one, otherwise the property set by name.
/// The classes are a braced list of names or any range of class names (the list a rebind tests too).
template <typename T, typename Names = std::initializer_list<const char*>>
TypedCommand<T>* commandFor(lyr::db::Object* object, const lyr::String& property, const Names& classes)
{
    if (!object) {
        return new DummyCommand<T>();
    }
    for (const auto& className : classes) {
        if (object->isInstanceOf(className)) {
            if (CommandMaker maker = commandMaker(className, property)) {
                AbstractSetStateCommand* made = maker(object);
                if (made) {
                    made->setMaker(maker);
                }
                return static_cast<TypedCommand<T>*>(made);
            }
            break;
        }
    }
    return new SetProperty<T>(object, property);
}

/// Binds a command that commandFor made for the property and classes to the object, when commandFor would make a
/// command of the same kind for it (then without allocating); false otherwise, the command unchanged. The classes
/// are any range of class names (strings made once keep the check free of allocations).
template <typename T, typename Names>
bool rebindCommandFor(AbstractSetStateCommand* command, lyr::db::Object* object, const lyr::String& property,
                      const Names& classes)
{
    if (!command) {
        return false;
    }
    if (!object) {
        return dynamic_cast<DummyCommand<T>*>(command) != nullptr;
    }
    for (const auto& className : classes) {
        if (object->isInstanceOf(className)) {
            if (CommandMaker maker = commandMaker(className, property)) {
                return command->maker() == maker && command->rebind(object);
            }
            break;
        }
    }
    auto* set = dynamic_cast<SetProperty<T>*>(command);
    return set && !set->maker() && set->property() == property && set->rebind(object);
}

/// The command that moves the object's centre: a registered "position" maker of a sprite, label
/// or custom object, otherwise the "area" property by name.
TypedCommand<lyr::Point2D>* positionCommandFor(lyr::db::Object* object);

/// Calls the command as a TypedCommand of T; nothing for null.
template <typename T>
void apply(AbstractSetStateCommand* command, const T& value)
{
    if (command) {
        static_cast<TypedCommand<T>*>(command)->call(value);
    }
}

} // namespace lyr::animations::setstate
