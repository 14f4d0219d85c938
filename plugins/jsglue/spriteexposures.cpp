/*
 * Binds three scene node types and one options struct to scripts. Each Context method creates a
 * ClassBinding, fills it with callables that wrap native members, and hands it to the context
 * under the C++ type name. The node types share a fixed path: nodeBinding opens the binding,
 * addMethods fills it from a table, and finishNodeBinding completes and registers it.
 * Sprite2D::Options is a plain value, so it is bound by hand from its fields. The label's setFont
 * also leaves the common path, because its renderer arguments need their lifetime extended.
 */
#include "plugins/jsglue/context.h"

#include "jsglue/callables.h"
#include "jsglue/schemabinding.h"
#include "jsglue/values.h"
#include "plugins/jsglue/nodebindings.h"

#include "render/renderer.h"
#include "scene/label.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "scene/sprite3d.h"

#include <stdexcept>

// Sprites, labels and sprite options for scripts.
namespace lyr::jsglue
{

namespace
{

using lyr::Point2D;
using lyr::Point3D;
using lyr::String;
using nodebindings::addMethods;
using nodebindings::member;
using nodebindings::pick;
/// A corner of the node's renderable area; an index outside 0..3 is an error, never a read past the corners.
template <typename K, typename P>
::jsglue::Callable* corner()
{
    // The wrapper lists the result type first and the node second, the reverse of this template's
    // own parameters: corner<S, Point3D>() builds a ThisRetLambda<Point3D, S, int>. The index
    // stays a signed int so that -1 arrives as -1 and fails the first test, while 4 fails the
    // second. Both throw before the node is touched, and 0 to 3 go on to node->point().
    return new ::jsglue::ThisRetLambda<P, K, int>([](K* node, int index) {
        if (index < 0 || index > 3) {
            throw std::out_of_range("A corner index must be 0, 1, 2 or 3");
        }
        return node->point(index);
    });
}

/// The node binding's common part: the constructor and the cloner first.
template <typename T>
ClassBinding* nodeBinding(const char* constructor)
{
    // The new binding is held by this bare pointer alone until finishNodeBinding passes it to the
    // context, so a caller must not return between the two calls.
    auto* binding = new ClassBinding();
    // Nodes are made by PtrConstructor and copied by Cloner; the options struct further down uses
    // Constructor and ValueCloner instead. Keep each pair together when binding another type. No
    // argument types are listed here, so a script creates a bare node and then fills it through
    // the methods.
    binding->addConstructor(constructor, new ::jsglue::PtrConstructor<T>());
    binding->addMethod("clone", new Cloner<T>());
    return binding;
}

/// The scene node parent, the schema accessors and the prototype, then the binding goes to the context.
template <typename T>
void finishNodeBinding(Context* context, ClassBinding* binding, const char* type_name, const char* prototype)
{
    // Runs after the caller's addMethods calls, so the schema is registered on a binding that
    // already has its methods. basicSchema() is called on the type itself, which means that no
    // node has to exist at this point.
    nodebindings::addSceneNodeParent(context, binding);
    nodebindings::registerSchemaBesideMethods(binding, T::basicSchema());
    // The prototype name is a dotted script path such as lyr.Label, distinct from the flat
    // constructor name LyrLabel that nodeBinding received.
    binding->setPrototypeFunction(prototype);
    context->addClassBinding(type_name, binding);
}

// The native setFont is called with three arguments in each form. A function pointer's type
// carries no default arguments, so every shorter script call needs a function with exactly its own
// parameter list. This one serves a call with a name alone and passes no renderer.
void label_set_font_1(lyr::Label* label, String name)
{
    label->setFont(name, nullptr, "");
}

// Serves a name and a renderer, with the tree name left empty.
void label_set_font_2(lyr::Label* label, String name, lyr::Renderer* renderer)
{
    label->setFont(name, renderer, "");
}

void label_set_font_3(lyr::Label* label, String name, lyr::Renderer* renderer, String tree)
{
    label->setFont(name, renderer, tree);
}

} // namespace

void Context::exposeSprite3D()
{
    using S = lyr::Sprite3D;
    ClassBinding* binding = nodeBinding<S>("LyrSprite3D");
    // A row ties a script name to a member pointer, and nothing but the row itself keeps the two
    // in step. For an overloaded member, &S::name alone is ambiguous, so pick names the wanted
    // signature. Repeating a script name offers several overloads under it: rotate takes one
    // double or two, and moveBy takes a 3D or a 2D point. The point row goes through corner()
    // instead of member() to get the index check.
    addMethods(binding, {
        {"setTextureCoordinates", member<S>(&S::setTextureCoordinates)},
        {"setTextureCoordinate", member<S>(pick<void(int, const Point2D&)>(&S::setTextureCoordinate))},
        {"setTextureCoordinate", member<S>(pick<void(int, double, double)>(&S::setTextureCoordinate))},
        {"textureCoordinates", member<S>(&S::textureCoordinates)},
        {"renderableArea", member<S>(&S::renderableArea)},
        {"setRenderableArea", member<S>(&S::setRenderableArea)},
        {"area", member<S>(&S::area)},
        {"point", corner<S, Point3D>()},
        {"middle", member<S>(&S::middle)},
        {"setMiddle", member<S>(&S::setMiddle)},
        {"setSize", member<S>(&S::setSize)},
        {"moveBy", member<S>(pick<void(const Point3D&)>(&S::moveBy))},
        {"moveBy", member<S>(pick<void(const Point2D&)>(&S::moveBy))},
        {"rotate", member<S>(pick<void(double)>(&S::rotate))},
        {"rotate", member<S>(pick<void(double, double)>(&S::rotate))},
        {"alpha", member<S>(&S::alpha)},
        {"setAlpha", member<S>(&S::setAlpha)},
        {"setTheta", member<S>(&S::setTheta)},
        {"color", member<S>(&S::color)},
        {"setColor", member<S>(&S::setColor)},
        {"flipX", member<S>(&S::flipX)},
        {"setFlipX", member<S>(&S::setFlipX)},
        {"flipY", member<S>(&S::flipY)},
        {"setFlipY", member<S>(&S::setFlipY)},
        {"textureName", member<S>(&S::textureName)},
        {"setTextureName", member<S>(&S::setTextureName)},
    });
    finishNodeBinding<S>(this, binding, "lyr::Sprite3D", "lyr.Sprite3D");
}

void Context::exposeLabel()
{
    using L = lyr::Label;
    ClassBinding* binding = nodeBinding<L>("LyrLabel");
    // The region overload without parameters is picked here. The table is split in two around the
    // setFont callable, which is not a row in either half.
    addMethods(binding, {
        {"setArea", member<L>(&L::setArea)},
        {"region", member<L>(pick<lyr::Rect2D()>(&L::region))},
    });

    // One callable holds the three forms of setFont. They are free functions, so the label is
    // their first argument, not a this value.
    auto* set_font = new ::jsglue::MultiMethod();
    // Added without the keep-alive wrapper, since this form receives no renderer that would have
    // to outlive the call.
    set_font->add(new ::jsglue::VoidFunction<L*, String>(&label_set_font_1));
    // The label's font link keeps the renderer: the label's script value keeps a script renderer alive.
    using nodebindings::KeepsRendererArgumentsAlive;
    // FirstArgument selects the label as the value that keeps the renderer alive, which matches
    // the L* at the head of the parameter list. If the label moved to another position, this
    // choice would have to move with it.
    set_font->add(new KeepsRendererArgumentsAlive(new ::jsglue::VoidFunction<L*, String, lyr::Renderer*>(&label_set_font_2),
                                                  KeepsRendererArgumentsAlive::FirstArgument));
    set_font->add(new KeepsRendererArgumentsAlive(
        new ::jsglue::VoidFunction<L*, String, lyr::Renderer*, String>(&label_set_font_3),
        KeepsRendererArgumentsAlive::FirstArgument));
    // Registered on the context under a name of its own, not added to the label's binding.
    registerCallable("LyrLabelSetFont", set_font, true);

    // Some script names differ from the native ones. The overflow, break and ellipsis rows drop
    // the FromIndex or AsIndex suffix: setBreakText calls setBreakTextFromIndex, and breakText
    // calls breakTextAsIndex. Likewise fontSize returns label->size() through a small lambda. For
    // setColor, a script may pass one AColor or four separate bytes.
    addMethods(binding, {
        {"string", member<L>(&L::string)},
        {"setString", member<L>(&L::setString)},
        {"setFontName", member<L>(&L::setFontName)},
        {"fontName", member<L>(&L::fontName)},
        {"setPoint", member<L>(pick<void(const Point2D&)>(&L::setPoint))},
        {"setPoint", member<L>(pick<void(double, double)>(&L::setPoint))},
        {"setAngle", member<L>(&L::setAngle)},
        {"pointSize", member<L>(&L::pointSize)},
        {"setPointSize", member<L>(&L::setPointSize)},
        {"setSize", member<L>(&L::setSize)},
        {"builtinLineSpacing", member<L>(&L::builtinLineSpacing)},
        {"lineSpacing", member<L>(&L::lineSpacing)},
        {"setLineSpacing", member<L>(&L::setLineSpacing)},
        {"lineSpacingRatio", member<L>(&L::lineSpacingRatio)},
        {"setLineSpacingRatio", member<L>(&L::setLineSpacingRatio)},
        {"fontSize", new ::jsglue::ThisRetLambda<unsigned int, L>([](L* label) { return label->size(); })},
        {"setColor", member<L>(pick<void(const lyr::AColor&)>(&L::setColor))},
        {"setColor", member<L>(pick<void(uint8_t, uint8_t, uint8_t, uint8_t)>(&L::setColor))},
        {"setMaximalLineWidth", member<L>(&L::setMaximalLineWidth)},
        {"maximalLineWidth", member<L>(&L::maximalLineWidth)},
        {"setOverflowStrategy", member<L>(&L::setOverflowStrategyFromIndex)},
        {"overflowStrategy", member<L>(&L::overflowStrategyAsIndex)},
        {"setBreakText", member<L>(&L::setBreakTextFromIndex)},
        {"breakText", member<L>(&L::breakTextAsIndex)},
        {"setTextEllipsisPosition", member<L>(&L::setTextEllipsisPositionAsIndex)},
        {"textEllipsis", member<L>(&L::textEllipsisAsIndex)},
        {"setMaximalLinesCount", member<L>(&L::setMaximalLinesCount)},
        {"maximalLinesCount", member<L>(&L::maximalLinesCount)},
        {"setOverflowStrategyForLines", member<L>(&L::setOverflowStrategyForLinesFromIndex)},
        {"overflowStrategyForLines", member<L>(&L::overflowStrategyForLinesAsIndex)},
        {"setTextEllipsisPositionForLines", member<L>(&L::setTextEllipsisPositionForLinesAsIndex)},
        {"textEllipsisForLines", member<L>(&L::textEllipsisForLinesAsIndex)},
        {"hasFormatting", member<L>(&L::hasFormatting)},
        {"setHasFormatting", member<L>(&L::setHasFormatting)},
        {"makeFormatted", member<L>(&L::makeFormatted)},
        {"disableFormatting", member<L>(&L::disableFormatting)},
        {"makeSpanBetweenPoints", member<L>(&L::makeSpanBetweenPoints)},
        {"moveBy", member<L>(&L::moveBy)},
        {"renderedStringLength", member<L>(&L::renderedStringLength)},
        {"setRenderingStringLimit", member<L>(&L::setRenderingStringLimit)},
        {"clearRenderingStringLimit", member<L>(&L::clearRenderingStringLimit)},
        {"setRenderingStringLimitAsRatioToLength", member<L>(&L::setRenderingStringLimitAsRatioToLength)},
    });
    finishNodeBinding<L>(this, binding, "lyr::Label", "lyr.Label");
}

void Context::exposeSprite2D()
{
    using S = lyr::Sprite2D;
    using R = lyr::Rect2D;
    ClassBinding* binding = nodeBinding<S>("LyrSprite2D");
    // The set method takes either a name or an Options value; scripts construct the latter with
    // LyrSprite2DOptions, bound in exposeSprite2DOptions. The second makeSpanBetweenPoints
    // overload takes a rectangle ahead of the two points. Unlike in Sprite3D, moveBy and rotate
    // are bound without pick, because each has a single signature here.
    addMethods(binding, {
        {"setTextureCoordinates", member<S>(&S::setTextureCoordinates)},
        {"setTextureCoordinate", member<S>(pick<void(int, const Point2D&)>(&S::setTextureCoordinate))},
        {"setTextureCoordinate", member<S>(pick<void(int, double, double)>(&S::setTextureCoordinate))},
        {"resetTextureAndOptions", member<S>(&S::resetTextureAndOptions)},
        {"textureCoordinates", member<S>(&S::textureCoordinates)},
        {"setRenderableArea", member<S>(&S::setRenderableArea)},
        {"renderableArea", member<S>(&S::renderableArea)},
        {"area", member<S>(&S::area)},
        {"setArea", member<S>(&S::setArea)},
        {"point", corner<S, Point2D>()},
        {"middle", member<S>(&S::middle)},
        {"setMiddle", member<S>(&S::setMiddle)},
        {"size", member<S>(&S::size)},
        {"setSize", member<S>(&S::setSize)},
        {"moveBy", member<S>(&S::moveBy)},
        {"moveTo", member<S>(&S::moveTo)},
        {"rotate", member<S>(&S::rotate)},
        {"setAngle", member<S>(&S::setAngle)},
        {"color", member<S>(&S::color)},
        {"setColor", member<S>(&S::setColor)},
        {"forceInvalidGeometry", member<S>(&S::forceInvalidGeometry)},
        {"setFlipX", member<S>(&S::setFlipX)},
        {"flipX", member<S>(&S::flipX)},
        {"setFlipY", member<S>(&S::setFlipY)},
        {"flipY", member<S>(&S::flipY)},
        {"setTexureName", member<S>(&S::setTexureName)},
        {"textureName", member<S>(&S::textureName)},
        {"set", member<S>(pick<void(const String&)>(&S::set))},
        {"set", member<S>(pick<void(const S::Options&)>(&S::set))},
        {"optionsName", member<S>(&S::optionsName)},
        {"treeName", member<S>(&S::treeName)},
        {"makeSpanBetweenPoints", member<S>(pick<void(const Point2D&, const Point2D&)>(&S::makeSpanBetweenPoints))},
        {"makeSpanBetweenPoints",
         member<S>(pick<void(const R&, const Point2D&, const Point2D&)>(&S::makeSpanBetweenPoints))},
        {"setChangeSizeWhenOptionsAreChanged", member<S>(&S::setChangeSizeWhenOptionsAreChanged)},
        {"changeSizeWhenOptionsAreChanged", member<S>(&S::changeSizeWhenOptionsAreChanged)},
    });
    finishNodeBinding<S>(this, binding, "lyr::Sprite2D", "lyr.Sprite2D");
}

void Context::exposeSprite2DOptions()
{
    using O = lyr::Sprite2D::Options;
    // Options is not a scene node, so both node helpers are bypassed: it gets no scene node parent
    // and no schema accessors, and its prototype and registration are done directly below.
    auto* binding = new ClassBinding();
    binding->addConstructor("LyrSprite2DOptions", new ::jsglue::Constructor<O>());
    binding->addMethod("clone", new ValueCloner<O>());
    // Each property pairs a getter and a setter built on the same data member, so no setter method
    // of the struct runs on assignment. Both halves must name the same field and type, or reads
    // and writes would part ways.
    binding->addAccessor("Texture", new ::jsglue::GetField<O, String>(&O::Texture),
                         new ::jsglue::SetField<O, String>(&O::Texture));
    binding->addAccessor("TextureRectangle", new ::jsglue::GetField<O, lyr::Rect2D>(&O::TextureRectangle),
                         new ::jsglue::SetField<O, lyr::Rect2D>(&O::TextureRectangle));
    binding->addAccessor("Rectangle", new ::jsglue::GetField<O, lyr::Rect2D>(&O::Rectangle),
                         new ::jsglue::SetField<O, lyr::Rect2D>(&O::Rectangle));
    binding->addAccessor("Transparent", new ::jsglue::GetField<O, bool>(&O::Transparent),
                         new ::jsglue::SetField<O, bool>(&O::Transparent));
    binding->addAccessor("TransparentColor", new ::jsglue::GetField<O, lyr::Color>(&O::TransparentColor),
                         new ::jsglue::SetField<O, lyr::Color>(&O::TransparentColor));
    // The path nests Options under lyr.Sprite2D, the prototype name that exposeSprite2D uses, just
    // as the C++ type is nested.
    binding->setPrototypeFunction("lyr.Sprite2D.Options");
    addClassBinding("lyr::Sprite2D::Options", binding);
}

} // namespace lyr::jsglue
