/*
 * Binds small value types to scripts: points, sizes, rectangles and colours, plus a set of 2D
 * vector functions. A template per family builds the ClassBinding, and each Context method
 * instantiates it for one concrete type and registers the result under the C++ type name. The two
 * colour types share their component accessors but assemble their bindings themselves. The vector
 * functions are registered as separate callables and get no class binding.
 */
#include "plugins/jsglue/context.h"

#include "jsglue/callables.h"
#include "jsglue/classbinding.h"
#include "jsglue/schemabinding.h"
#include "jsglue/values.h"

#include "core/color.h"
#include "core/geometry2d.h"
#include "p2d/vectorgeometry.h"

namespace lyr::jsglue
{

namespace
{

using Binding = ::jsglue::ClassBinding;

// The accessors arrive as plain function pointers, so the lambdas passed in must not capture
// anything. Callers spell out K and V, because a lambda converts to a function pointer only when
// the template arguments need not be deduced from it.
template <typename K, typename V>
void addProperty(Binding* binding, const std::string& name, V (*get)(K*), void (*set)(K*, V))
{
    binding->addAccessor(name, new ::jsglue::ThisRetLambda0<V, K>(get), new ::jsglue::ThisVoidLambda1<K, V>(set));
}

/// Constructors (none and one per coordinate), "x", "y" (and "z"), distance and clone.
template <typename P, typename V, bool ThreeD>
Binding* pointBinding(const std::string& constructor)
{
    auto* binding = new Binding();
    binding->addConstructor(constructor, new ::jsglue::Constructor0<P>());
    // The branch not taken is discarded at compile time, so a 2D point type needs neither a
    // constructor with three coordinates nor z() and setZ(). ThreeD is given by hand and has to
    // agree with P.
    if constexpr (ThreeD) {
        binding->addConstructor(constructor, new ::jsglue::Constructor3<P, V, V, V>());
    } else {
        binding->addConstructor(constructor, new ::jsglue::Constructor2<P, V, V>());
    }
    addProperty<P, V>(binding, "x", [](P* p) { return p->x(); }, [](P* p, V v) { p->setX(v); });
    addProperty<P, V>(binding, "y", [](P* p) { return p->y(); }, [](P* p, V v) { p->setY(v); });
    if constexpr (ThreeD) {
        addProperty<P, V>(binding, "z", [](P* p) { return p->z(); }, [](P* p, V v) { p->setZ(v); });
    }
    // The other point is taken by value and the result is a double for integer points too.
    binding->addMethod("distance", new ::jsglue::ThisRetLambda1<double, P, P>([](P* p, P other) {
                           return p->distance(other);
                       }));
    binding->addMethod("clone", new ValueCloner<P>());
    // The constructor name doubles as the prototype name, unlike the dotted paths used for sprites
    // and labels.
    binding->setPrototypeFunction(constructor);
    return binding;
}

template <typename S, typename V>
Binding* sizeBinding(const std::string& constructor)
{
    auto* binding = new Binding();
    binding->addConstructor(constructor, new ::jsglue::Constructor0<S>());
    binding->addConstructor(constructor, new ::jsglue::Constructor2<S, V, V>());
    // Width and height are public fields, bound through member pointers, so V must be the exact
    // field type: double for Size2D, unsigned int for Size2I.
    binding->addAccessor("width", new ::jsglue::GetField<S, V>(&S::width), new ::jsglue::SetField<S, V>(&S::width));
    binding->addAccessor("height", new ::jsglue::GetField<S, V>(&S::height),
                         new ::jsglue::SetField<S, V>(&S::height));
    binding->addMethod("clone", new ValueCloner<S>());
    binding->setPrototypeFunction(constructor);
    return binding;
}

template <typename P>
Binding* rectBinding(const std::string& constructor)
{
    using R = lyr::Rect<P>;
    auto* binding = new Binding();
    binding->addConstructor(constructor, new ::jsglue::Constructor0<R>());
    binding->addConstructor(constructor, new ::jsglue::Constructor2<R, P, P>());
    binding->addConstructor(constructor, new ::jsglue::Constructor4<R, P, P, P, P>());
    // Shares its argument count with the constructor above, so only the argument types, four
    // points or four numbers, tell them apart. It is bound for every P, which means that each
    // rectangle type must be constructible from four doubles.
    binding->addConstructor(constructor, new ::jsglue::Constructor4<R, double, double, double, double>());
    binding->addMethod("width", new ::jsglue::ThisRetLambda0<double, R>([](R* r) { return r->width(); }));
    binding->addMethod("height", new ::jsglue::ThisRetLambda0<double, R>([](R* r) { return r->height(); }));
    // The lambda returns the corner by value, so changing the point a script receives leaves the
    // rectangle as it was. No setters are bound; a different rectangle has to be constructed.
    binding->addMethod("p0", new ::jsglue::ThisRetLambda0<P, R>([](R* r) { return r->p0(); }));
    binding->addMethod("p1", new ::jsglue::ThisRetLambda0<P, R>([](R* r) { return r->p1(); }));
    binding->addMethod("p2", new ::jsglue::ThisRetLambda0<P, R>([](R* r) { return r->p2(); }));
    binding->addMethod("p3", new ::jsglue::ThisRetLambda0<P, R>([](R* r) { return r->p3(); }));
    binding->addMethod("clone", new ValueCloner<R>());
    binding->setPrototypeFunction(constructor);
    return binding;
}

/// A colour component as the one-character text whose character code is the byte (empty for 0).
lyr::String componentText(unsigned char byte)
{
    std::string text;
    // Text is UTF-8, where character codes from 0x80 up need two bytes: the top two bits go into
    // the lead byte and the low six into the second. For 200, 200 >> 6 is 3 and 200 & 0x3F is 8,
    // giving 0xC3 0x88, which is character 200. Appending the raw byte would be invalid UTF-8.
    if (byte >= 0x80) {
        text += static_cast<char>(0xC0 | (byte >> 6));
        text += static_cast<char>(0x80 | (byte & 0x3F));
    } else if (byte != 0) {
        // Codes 1 to 127 are their own encoding: 65 becomes "A".
        text += static_cast<char>(byte);
    }
    return text;
}

template <typename C>
void addComponent(Binding* binding, const std::string& name, unsigned char (C::*get)() const,
                  void (C::*set)(unsigned char))
{
    using U = unsigned char;
    // Reading and writing differ in type: the getter yields one-character text, while the setter
    // takes the number as a byte. A component of 200 is read as the character with code 200, and 0
    // as empty text. The lambdas capture the member pointers, so they cannot go through
    // addProperty.
    binding->addAccessor(name, new ::jsglue::ThisRetLambda0<lyr::String, C>([get](C* c) {
                             return componentText((c->*get)());
                         }),
                         new ::jsglue::ThisVoidLambda1<C, U>([set](C* c, U v) { (c->*set)(v); }));
}

template <typename C>
void addColorComponents(Binding* binding)
{
    addComponent<C>(binding, "r", &C::r, &C::setR);
    addComponent<C>(binding, "g", &C::g, &C::setG);
    addComponent<C>(binding, "b", &C::b, &C::setB);
}

} // namespace

void Context::exposePoint2D()
{
    addClassBinding("lyr::Point2D", pointBinding<lyr::Point2D, double, false>("LyrPoint2D"));
}

void Context::exposePoint3D()
{
    addClassBinding("lyr::Point3D", pointBinding<lyr::Point3D, double, true>("LyrPoint3D"));
}

void Context::exposePoint2I()
{
    addClassBinding("lyr::Point2I", pointBinding<lyr::Point2I, int, false>("LyrPoint2I"));
}

void Context::exposePoint3I()
{
    addClassBinding("lyr::Point3I", pointBinding<lyr::Point3I, int, true>("LyrPoint3I"));
}

void Context::exposeP2DVector()
{
    // The physics vector is the 2D point type: bound by its own constructor name only.
    Binding::Entries constructors;
    // Only the front entry's callable is registered below, so both constructors have to be
    // inserted under the same name. The objects they make are lyr::Point2D values, the type that
    // exposePoint2D binds.
    Binding::insert("LyrP2DVector", constructors, new ::jsglue::Constructor0<lyr::Point2D>());
    Binding::insert("LyrP2DVector", constructors, new ::jsglue::Constructor2<lyr::Point2D, double, double>());
    registerCallable("LyrP2DVector", constructors.front().second, true);
    registerCallable("LyrP2DModulo", new ::jsglue::RetFunction1<double, const lyr::Point2D&>(lyr::p2d::modulo), true);
    registerCallable("LyrP2DBasis", new ::jsglue::RetFunction0<lyr::Point2D>(lyr::p2d::basis), true);
    registerCallable("LyrP2DUnit", new ::jsglue::RetFunction1<lyr::Point2D, const lyr::Point2D&>(lyr::p2d::unit),
                     true);
    registerCallable("LyrP2DScalar",
                     new ::jsglue::RetFunction2<double, const lyr::Point2D&, const lyr::Point2D&>(lyr::p2d::scalar),
                     true);
    // The index comes in as an int and is cast to the enum, so scripts must pass the number of an
    // existing OrthoVectorIndex value.
    registerCallable("LyrP2DOrtho", new ::jsglue::RetLambda2<lyr::Point2D, lyr::Point2D, int>(
                                        [](lyr::Point2D v, int index) {
                                            return lyr::p2d::ortho(v, static_cast<lyr::p2d::OrthoVectorIndex>(index));
                                        }),
                     true);
}

void Context::exposeSize2D()
{
    addClassBinding("lyr::Size2D", sizeBinding<lyr::Size2D, double>("LyrSize2D"));
}

void Context::exposeSize2I()
{
    addClassBinding("lyr::Size2I", sizeBinding<lyr::Size2I, unsigned int>("LyrSize2I"));
}

void Context::exposeRect2D()
{
    addClassBinding("lyr::Rect2D", rectBinding<lyr::Point2D>("LyrRect2D"));
}

void Context::exposeRect2I()
{
    addClassBinding("lyr::Rect2I", rectBinding<lyr::Point2I>("LyrRect2I"));
}

void Context::exposeLyrRectPoint3D()
{
    addClassBinding("lyr::Rect<lyr::Point3D>", rectBinding<lyr::Point3D>("LyrRectPoint3D"));
}

void Context::exposeColor()
{
    using U = unsigned char;
    auto* binding = new Binding();
    binding->addConstructor("LyrColor", new ::jsglue::Constructor0<lyr::Color>());
    binding->addConstructor("LyrColor", new ::jsglue::Constructor3<lyr::Color, U, U, U>());
    addColorComponents<lyr::Color>(binding);
    binding->addMethod("clone", new ValueCloner<lyr::Color>());
    binding->setPrototypeFunction("LyrColor");
    addClassBinding("lyr::Color", binding);
}

void Context::exposeAColor()
{
    using U = unsigned char;
    using C = lyr::AColor;
    auto* binding = new Binding();
    binding->addConstructor("LyrAColor", new ::jsglue::Constructor0<C>());
    // With three bytes, alpha is whatever AColor's own constructor sets; the form with four bytes
    // states it.
    binding->addConstructor("LyrAColor", new ::jsglue::Constructor3<C, U, U, U>());
    binding->addConstructor("LyrAColor", new ::jsglue::Constructor4<C, U, U, U, U>());
    addColorComponents<C>(binding);
    // Alpha is added here because addColorComponents covers just the three components both colour
    // types have. It follows the same rule, text when read and a byte when written.
    addComponent<C>(binding, "a", &C::a, &C::setA);
    binding->addMethod("clone", new ValueCloner<C>());
    binding->setPrototypeFunction("LyrAColor");
    addClassBinding("lyr::AColor", binding);
}

} // namespace lyr::jsglue
