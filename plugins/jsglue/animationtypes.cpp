/*
 * Exposes the engine's animation classes to scripts by turning tables of rows into registered
 * class bindings. Each expose function hands its rows to buildTypes, which sends them one at a
 * time through buildType; that creates the binding, fills it through the row's function pointers,
 * attaches the parent, registers it and finally runs a snippet that creates the script alias. The
 * functions share no state of their own: everything they produce goes into the Context passed in.
 * Row order matters to the reader of the tables, since a row may name as its parent a type that an
 * earlier row registered.
 */
#include "plugins/jsglue/animationbindings.h"

#include "jsglue/callables.h"
#include "jsglue/schemabinding.h"
#include "plugins/jsglue/nodebindings.h"
#include "plugins/jsglue/renderer.h"

#include "animations/animationscamera.h"
#include "animations/animationscolor.h"
#include "animations/animationscomposite.h"
#include "animations/animationsfont.h"
#include "animations/animationsgeometry.h"
#include "animations/animationsmovement.h"
#include "animations/animationstexture.h"
#include "animations/animationsway.h"
#include "db/dbtable.h"
#include "render/renderer.h"
#include "scene/way.h"

#include <initializer_list>

// The animation types for scripts: one table row per class, every row built by the same recipe.
namespace lyr::jsglue::animationbindings
{

namespace
{

using PlainBinding = ::jsglue::ClassBinding;
using lyr::Point2D;
using lyr::Size2D;
using nodebindings::addMethods;
using nodebindings::member;
using nodebindings::pick;
using namespace lyr::animations;

/// One script class: the engine class's name, its short name (the alias in lyr.animations and the end of the
/// constructor's name; none for a class scripts cannot construct), its parent binding, the constructor and
/// cloner of the class, and its own methods.
struct TypeRow
{
    // Name under which the binding is registered, and the string other rows repeat in parent to
    // derive from it: the Composite row's type_name is the parent of Parallel and Sequential.
    // Nothing checks the two spellings against each other at compile time, so change them
    // together.
    const char* type_name;
    const char* short_name;
    const char* parent;
    void (*constructible)(PlainBinding* binding, const std::string& constructor);
    void (*methods)(PlainBinding* binding);
};

// Instantiated once per class and stored in the row as a plain function pointer, which is how an
// untyped table row carries the C++ type that the constructor and cloner need.
template <typename T>
void constructible(PlainBinding* binding, const std::string& constructor)
{
    // The name must be the same string that buildType later gives to setPrototypeFunction and
    // reads in the alias snippet, which is why it is passed in and not rebuilt here.
    binding->addConstructor(constructor, new ::jsglue::PtrConstructor<T>());
    // Cloning is installed together with the constructor, so a row with a null constructible gets
    // no clone method of its own. Parallel and Sequential each install a cloner for their own type
    // and do not depend on one from Composite.
    binding->addMethod("clone", new Cloner<T>());
}

// Stands in for a row without methods of its own, such as Typing. buildType calls the methods
// pointer without a null check, so such a row needs this function and not nullptr.
void noMethods(PlainBinding*) {}

// Parent of the rows that derive directly from the animation base class; kept in one place so that
// the rows cannot differ in spelling.
constexpr const char* animationBase = "lyr::animations::Animation";

// Builds and registers one class. short_name and constructible belong together: either both are
// set or both are null, as for Composite. With only short_name set, the prototype function and the
// alias would name a constructor that was never added; with only constructible set, the
// constructor would be added under an empty name.
void buildType(Context* context, const TypeRow& row)
{
    // The raw pointer is handed to registerBinding below; this function neither keeps nor deletes
    // it.
    auto* binding = new PlainBinding();
    // For example, short_name "Resize" gives "LyrAnimationsResize". The null test comes first
    // because appending a null char pointer to a std::string is undefined behaviour; the empty
    // string then marks a class without a constructor in the steps below.
    const std::string constructor = row.short_name ? std::string("LyrAnimations") + row.short_name : std::string();
    if (row.constructible) {
        row.constructible(binding, constructor);
    }
    // Runs for classes without a constructor too: Composite's methods are installed here so that
    // its derived types can inherit them.
    row.methods(binding);
    if (!constructor.empty()) {
        binding->setPrototypeFunction(constructor);
    }
    // The parent is given by name, and the binding is complete, with its constructor, methods and
    // parent, by the time it is registered on the next line.
    addParent(context, binding, row.parent);
    registerBinding(context, row.type_name, binding);
    // For Resize this evaluates "lyr.animations.Resize = LyrAnimationsResize;". It comes last
    // because the snippet reads the constructor by its global name, and reading an undefined name
    // throws in JavaScript. The lyr.animations object has to exist already, as the assignment only
    // adds a property to it.
    if (!constructor.empty()) {
        evalSnippet(context, std::string("lyr.animations.") + row.short_name + " = " + constructor + ";");
    }
}

// Handles the rows strictly in the order written, so a base class listed before its derived
// classes is registered before them. The lambdas in the rows must stay free of captures, or they
// would no longer convert to the function pointers in TypeRow.
void buildTypes(Context* context, std::initializer_list<TypeRow> rows)
{
    for (const TypeRow& row : rows) {
        buildType(context, row);
    }
}

} // namespace

// Every row here derives directly from animationBase, so no row depends on another one in the
// table and their order is free.
void exposeFirstTypes(Context* context)
{
    buildTypes(
        context,
        {
            {"lyr::animations::ArcMovement", "ArcMovement", animationBase, &constructible<ArcMovement>,
             [](PlainBinding* b) {
                 using T = ArcMovement;
                 // The strings are the names scripts call, independent of the C++ identifiers:
                 // renaming a C++ member breaks the build until its pointer is updated, while
                 // changing a string still compiles but breaks scripts. Passing &T::name directly
                 // works only while that member has a single overload.
                 addMethods(b, {{"startingPoint", member<T>(&T::startingPoint)},
                                {"endingPoint", member<T>(&T::endingPoint)},
                                {"centerPoint", member<T>(&T::centerPoint)},
                                {"setStartingPoint", member<T>(&T::setStartingPoint)},
                                {"setEndingPoint", member<T>(&T::setEndingPoint)},
                                {"setCenterPoint", member<T>(&T::setCenterPoint)},
                                {"setClampFloatingPoints", member<T>(&T::setClampFloatingPoints)},
                                {"clampFloatingPoints", member<T>(&T::clampFloatingPoints)}});
             }},
            {"lyr::animations::SimpleMovement", "SimpleMovement", animationBase, &constructible<SimpleMovement>,
             [](PlainBinding* b) {
                 using T = SimpleMovement;
                 // Six of these names also appear for ArcMovement. Both classes have animationBase
                 // as their parent, so neither inherits the other's methods and each list has to
                 // be complete.
                 addMethods(b, {{"startingPoint", member<T>(&T::startingPoint)},
                                {"endingPoint", member<T>(&T::endingPoint)},
                                {"setStartingPoint", member<T>(&T::setStartingPoint)},
                                {"setEndingPoint", member<T>(&T::setEndingPoint)},
                                {"setClampFloatingPoints", member<T>(&T::setClampFloatingPoints)},
                                {"clampFloatingPoints", member<T>(&T::clampFloatingPoints)}});
             }},
            {"lyr::animations::Color", "Color", animationBase, &constructible<lyr::animations::Color>,
             [](PlainBinding* b) {
                 using T = lyr::animations::Color;
                 addMethods(b, {{"minColor", member<T>(&T::minColor)},
                                {"setMinColor", member<T>(&T::setMinColor)},
                                {"maxColor", member<T>(&T::maxColor)},
                                {"setMaxColor", member<T>(&T::setMaxColor)}});
             }},
            {"lyr::animations::CameraRotation", "CameraRotation", animationBase, &constructible<CameraRotation>,
             [](PlainBinding* b) {
                 using T = CameraRotation;
                 addMethods(b, {{"minAngle", member<T>(&T::minAngle)},
                                {"setMinAngle", member<T>(&T::setMinAngle)},
                                {"maxAngle", member<T>(&T::maxAngle)},
                                {"setMaxAngle", member<T>(&T::setMaxAngle)},
                                {"pivot", member<T>(&T::pivot)},
                                {"setPivot", member<T>(&T::setPivot)}});
             }},
            {"lyr::animations::CameraShaking", "CameraShaking", animationBase, &constructible<CameraShaking>,
             [](PlainBinding* b) {
                 using T = CameraShaking;
                 addMethods(b, {{"setOffset", member<T>(&T::setOffset)},
                                {"offset", member<T>(&T::offset)},
                                {"setFrequency", member<T>(&T::setFrequency)},
                                {"frequency", member<T>(&T::frequency)}});
             }},
            {"lyr::animations::Blinking", "Blinking", animationBase, &constructible<Blinking>,
             [](PlainBinding* b) {
                 using T = Blinking;
                 addMethods(b, {{"setFrequency", member<T>(&T::setFrequency)},
                                {"frequency", member<T>(&T::frequency)}});
             }},
            {"lyr::animations::FontList", "FontList", animationBase, &constructible<FontList>,
             [](PlainBinding* b) {
                 using T = FontList;
                 addMethods(b, {{"setFonts", member<T>(&T::setFonts)}, {"fonts", member<T>(&T::fonts)}});
             }},
            {"lyr::animations::FontSize", "FontSize", animationBase, &constructible<FontSize>,
             [](PlainBinding* b) {
                 using T = FontSize;
                 addMethods(b, {{"setMinSize", member<T>(&T::setMinSize)},
                                {"minSize", member<T>(&T::minSize)},
                                {"setMaxSize", member<T>(&T::setMaxSize)},
                                {"maxSize", member<T>(&T::maxSize)}});
             }},
            {"lyr::animations::OptionList", "OptionList", animationBase, &constructible<OptionList>,
             [](PlainBinding* b) {
                 using T = OptionList;
                 addMethods(b, {{"setList", member<T>(&T::setList)}, {"list", member<T>(&T::list)}});
             }},
            {"lyr::animations::Typing", "Typing", animationBase, &constructible<Typing>, &noMethods},
            {"lyr::animations::TextureCoordinatesList", "TextureCoordinatesList", animationBase,
             &constructible<TextureCoordinatesList>,
             [](PlainBinding* b) {
                 using T = TextureCoordinatesList;
                 addMethods(b, {{"setList", member<T>(&T::setList)},
                                {"list", member<T>(&T::list)},
                                // A renderer scripts created (it reaches both overloads) is kept alive by
                                // the animation while the animation may look trees up in it.
                                {"setTreeName", new ::jsglue::ThisVoidLambda<T, lyr::Renderer*, lyr::String>(
                                                    [](T* self, lyr::Renderer* renderer, const lyr::String& tree) {
                                                        // The cast yields null when the renderer is not one
                                                        // created by scripts, so the third argument then
                                                        // carries no object to keep alive, while the tree
                                                        // name is still set through the first argument.
                                                        self->setTreeName(renderer, tree,
                                                                          dynamic_cast<lyr::jsglue::Renderer*>(renderer));
                                                    })},
                                {"setTreeName",
                                 new ::jsglue::ThisVoidLambda<T, lyr::jsglue::Renderer*, lyr::String>(
                                     [](T* self, lyr::jsglue::Renderer* renderer, const lyr::String& tree) {
                                         // Here the static type already proves that the renderer
                                         // is script-created, so the same pointer serves both as
                                         // the renderer to search and as the object to keep alive,
                                         // without a cast.
                                         self->setTreeName(renderer, tree, renderer);
                                     })}});
             }},
            {"lyr::animations::TextureCoordinatesContinuous", "TextureCoordinatesContinuous", animationBase,
             &constructible<TextureCoordinatesContinuous>,
             [](PlainBinding* b) {
                 using T = TextureCoordinatesContinuous;
                 addMethods(b, {{"setStartRect", member<T>(&T::setStartRect)},
                                {"startRect", member<T>(&T::startRect)},
                                {"setEndRect", member<T>(&T::setEndRect)},
                                {"endRect", member<T>(&T::endRect)}});
             }},
        });
}

// Composite has to stay above Parallel and Sequential, which name it as their parent and bring no
// methods of their own; add, insert, remove and the rest reach them through that link.
void exposeLaterTypes(Context* context)
{
    buildTypes(
        context,
        {
            {"lyr::animations::Resize", "Resize", animationBase, &constructible<Resize>,
             [](PlainBinding* b) {
                 using T = Resize;
                 // Each setter is listed twice under one script name, once for Point2D and once
                 // for Size2D. Because the C++ setters are overloaded, a bare &T::setStartSize
                 // would be ambiguous; pick selects one by its signature. The getters have no such
                 // overloads and need no pick.
                 addMethods(b, {{"setStartSize", member<T>(pick<void(const Point2D&)>(&T::setStartSize))},
                                {"setStartSize", member<T>(pick<void(const Size2D&)>(&T::setStartSize))},
                                {"setEndSize", member<T>(pick<void(const Point2D&)>(&T::setEndSize))},
                                {"setEndSize", member<T>(pick<void(const Size2D&)>(&T::setEndSize))},
                                {"startSize", member<T>(&T::startSize)},
                                {"endSize", member<T>(&T::endSize)}});
             }},
            {"lyr::animations::Rotate", "Rotate", animationBase, &constructible<Rotate>,
             [](PlainBinding* b) {
                 using T = Rotate;
                 addMethods(b, {{"setMinAngle", member<T>(&T::setMinAngle)},
                                {"minAngle", member<T>(&T::minAngle)},
                                {"setMaxAngle", member<T>(&T::setMaxAngle)},
                                {"maxAngle", member<T>(&T::maxAngle)}});
             }},
            {"lyr::animations::Composite", nullptr, animationBase, nullptr,
             [](PlainBinding* b) {
                 using T = Composite;
                 // An animation can be given either by an unsigned long long or as an Animation
                 // pointer, so add and insert are each registered twice, with pick choosing the
                 // signature; insert takes an extra int. setTable goes through the tableSetter
                 // helper instead of a plain member pointer, as it does for WayMoving.
                 addMethods(b, {{"setTable", nodebindings::tableSetter<T>()},
                                {"add", member<T>(pick<void(unsigned long long)>(&T::add))},
                                {"add", member<T>(pick<void(Animation*)>(&T::add))},
                                {"insert", member<T>(pick<void(unsigned long long, int)>(&T::insert))},
                                {"insert", member<T>(pick<void(Animation*, int)>(&T::insert))},
                                {"swap", member<T>(&T::swap)},
                                {"remove", member<T>(&T::remove)},
                                {"animation", member<T>(&T::animation)},
                                {"size", member<T>(&T::size)},
                                {"clear", member<T>(&T::clear)},
                                {"setAnimationsNames", member<T>(&T::setAnimationsNames)},
                                {"animationNames", member<T>(&T::animationNames)},
                                {"setAnimationsMajorId", member<T>(&T::setAnimationsMajorId)},
                                {"animationMajorIds", member<T>(&T::animationMajorIds)}});
             }},
            {"lyr::animations::Parallel", "Parallel", "lyr::animations::Composite", &constructible<Parallel>,
             &noMethods},
            {"lyr::animations::Sequential", "Sequential", "lyr::animations::Composite", &constructible<Sequential>,
             &noMethods},
            {"lyr::animations::WayMoving", "WayMoving", animationBase, &constructible<WayMoving>,
             [](PlainBinding* b) {
                 using T = WayMoving;
                 // The way can be set either as an object, through setWay, or by its identifier,
                 // through setWayObjectId, and each setter has a matching getter.
                 addMethods(b, {{"setTable", nodebindings::tableSetter<T>()},
                                {"setWay", member<T>(&T::setWay)},
                                {"way", member<T>(&T::way)},
                                {"setWayObjectId", member<T>(&T::setWayObjectId)},
                                {"wayObjectId", member<T>(&T::wayObjectId)}});
             }},
        });
}

// The parent here is lyr::animations::Instance, not animationBase, and none of the tables above
// builds that binding; keeping this row in its own function lets a caller choose when it is
// registered relative to the other types.
void exposeInstanceTypes(Context* context)
{
    buildTypes(context, {
                            {"lyr::animations::WayInstance", "WayInstance", "lyr::animations::Instance",
                             &constructible<WayInstance>,
                             [](PlainBinding* b) {
                                 using T = WayInstance;
                                 // As with WayMoving, the way can be given as an object or by an
                                 // identifier, but the identifier goes by the name setWayMajorId
                                 // here and there is no setTable in this list.
                                 addMethods(b, {{"setWayMajorId", member<T>(&T::setWayMajorId)},
                                                {"wayMajorId", member<T>(&T::wayMajorId)},
                                                {"setWay", member<T>(&T::setWay)},
                                                {"way", member<T>(&T::way)}});
                             }},
                        });
}

} // namespace lyr::jsglue::animationbindings
