/*
 * Makes the animation types known to the object database and tells the animations how to set
 * values on their targets. Classes are provided under their metadata names together with a schema
 * function. Setters are registered under a pair of strings, the target's class name and a property
 * key, so that sprites, labels and custom objects answer to the same keys. registerDefaultClasses
 * is the one entry point and runs all of these steps.
 */
#include "animations/registration.h"

#include "animations/animationscamera.h"
#include "animations/animationscolor.h"
#include "animations/animationscomposite.h"
#include "animations/animationsfile.h"
#include "animations/animationsfont.h"
#include "animations/animationsgroup.h"
#include "animations/animationsgeometry.h"
#include "animations/animationsinstance.h"
#include "animations/animationsmovement.h"
#include "animations/animationstexture.h"
#include "animations/animationsway.h"
#include "animations/setstate.h"
#include "animations/textlimit.h"
#include "custom/customobject.h"
#include "db/defaultclasses.h"
#include "scene/label.h"
#include "scene/scenenode.h"
#include "scene/sprite2d.h"

namespace lyr::animations
{

namespace
{

// Fits classes whose own basicSchema describes them. The function's address is passed on, so this
// line does not itself build the schema.
template <typename T>
void provide()
{
    lyr::db::provideDefaultClass<T>(T::globalMetaData()->name(), &T::basicSchema);
}

// A text object whose limit the typing animation drives.
template <typename T>
void registerTextLimit(const char* className)
{
    // The two lambdas capture nothing and work on the general object type, so each casts back to T
    // first. An object of another type fails the cast and is left alone.
    textlimit::registerClass(
        className,
        [](lyr::db::Object* object, double ratio) {
            if (auto* text = dynamic_cast<T*>(object)) {
                text->setRenderingStringLimitAsRatioToLength(ratio);
            }
        },
        [](lyr::db::Object* object) {
            if (auto* text = dynamic_cast<T*>(object)) {
                text->clearRenderingStringLimit();
            }
        });
}

// The setters the animation types call on custom objects.
void registerCustomObjectCommands()
{
    using Custom = lyr::db::custom::Object;
    using setstate::registerMethod;
    // One name serves each registration below. Custom objects take the keys of both sprites and
    // labels, because one can show either a texture or text.
    const char* name = "lyr::db::custom::Object";
    // Position has its own command maker instead of a plain setter call, here and for sprites and
    // labels.
    setstate::registerCommandMaker(name, "position", &setstate::makePositionCommand<Custom>);
    // The setter is a template argument, so it is fixed at compile time; the value type before it
    // states what the key carries.
    registerMethod<Custom, lyr::Rect2D, &Custom::setArea>(name, "area");
    registerMethod<Custom, double, &Custom::setAngle>(name, "angle");
    registerMethod<Custom, lyr::AColor, &Custom::setColor>(name, "color");
    registerMethod<Custom, lyr::String, &Custom::setFontName>(name, "font");
    registerMethod<Custom, unsigned int, &Custom::setFontSize>(name, "fontsize");
    registerMethod<Custom, lyr::String, &Custom::setOptions>(name, "options");
    registerMethod<Custom, lyr::Rect2D, &Custom::setTextureCoordinates>(name, "texturecoordinates");
    registerTextLimit<Custom>(name);
}

// The setters the animation types call on sprites, labels and scene nodes (everything else is set
// through its schema properties by name).
void registerSceneCommands()
{
    using setstate::registerMethod;
    using setstate::registerCommandMaker;
    // Class and string are written separately here, and the compiler does not check that they
    // agree. Change both together.
    registerCommandMaker("lyr::Sprite2D", "position", &setstate::makePositionCommand<lyr::Sprite2D>);
    registerCommandMaker("lyr::Label", "position", &setstate::makePositionCommand<lyr::Label>);
    registerMethod<lyr::Sprite2D, lyr::Rect2D, &lyr::Sprite2D::setArea>("lyr::Sprite2D", "area");
    registerMethod<lyr::Label, lyr::Rect2D, &lyr::Label::setArea>("lyr::Label", "area");
    registerMethod<lyr::Sprite2D, double, &lyr::Sprite2D::setAngle>("lyr::Sprite2D", "angle");
    registerMethod<lyr::Label, double, &lyr::Label::setAngle>("lyr::Label", "angle");
    registerMethod<lyr::Sprite2D, lyr::AColor, &lyr::Sprite2D::setColor>("lyr::Sprite2D", "color");
    // The cast picks the setColor overload that takes a colour object; the bare name would be
    // ambiguous.
    registerMethod<lyr::Label, lyr::AColor,
                   static_cast<void (lyr::Label::*)(const lyr::AColor&)>(&lyr::Label::setColor)>("lyr::Label", "color");
    // Registered for the scene node class, not separately for sprites and labels.
    registerMethod<lyr::SceneNode, bool, &lyr::SceneNode::setVisible>("lyr::SceneNode", "visible");
    registerMethod<lyr::Label, lyr::String, &lyr::Label::setFontName>("lyr::Label", "font");
    // The label's method is setSize, yet the key stays "fontsize" to match custom objects.
    registerMethod<lyr::Label, unsigned int, &lyr::Label::setSize>("lyr::Label", "fontsize");
    // The key "options" leads to the string overload of set on sprites, but to setOptions on
    // custom objects.
    registerMethod<lyr::Sprite2D, lyr::String,
                   static_cast<void (lyr::Sprite2D::*)(const lyr::String&)>(&lyr::Sprite2D::set)>("lyr::Sprite2D",
                                                                                               "options");
    registerMethod<lyr::Sprite2D, lyr::Rect2D, &lyr::Sprite2D::setTextureCoordinates>("lyr::Sprite2D",
                                                                                      "texturecoordinates");
    registerTextLimit<lyr::Label>("lyr::Label");
}

} // namespace

void registerDefaultClasses()
{
    provide<Instance>();
    provide<WayInstance>();
    provide<WayMoving>();
    provide<Group>();
    provide<Blinking>();
    provide<CameraRotation>();
    provide<CameraShaking>();
    provide<Color>();
    provide<FontList>();
    provide<FontSize>();
    provide<OptionList>();
    // Parallel and Sequential are described by the schema of Composite, so they bypass provide,
    // which would name each class's own.
    lyr::db::provideDefaultClass<Parallel>(Parallel::globalMetaData()->name(), &Composite::basicSchema);
    lyr::db::provideDefaultClass<Sequential>(Sequential::globalMetaData()->name(), &Composite::basicSchema);
    provide<Resize>();
    provide<Rotate>();
    provide<SimpleMovement>();
    provide<TextureCoordinatesContinuous>();
    provide<TextureCoordinatesList>();
    // Typing has no keys of its own: the animation schema describes it.
    lyr::db::provideDefaultClass<Typing>(Typing::globalMetaData()->name(), &Animation::basicSchema);
    // Providing the classes covers making and describing animations; the calls from here on cover
    // the objects they act on and the animation file type.
    registerSceneCommands();
    registerCustomObjectCommands();
    registerAnimationFileType();
}

} // namespace lyr::animations
