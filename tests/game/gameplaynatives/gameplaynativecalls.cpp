// The --wrap targets of the HUD and HUD style registry operations the style natives reach. Each __wrap_X notes the
// call and goes on to __real_X.
#include "gameplaynativecalls.h"

#include "describe.h"

#include "widgets/hud.h"
#include "widgets/hudstyleregistry.h"

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"

#include <fmt/format.h>

namespace gametesting
{

// The one list behind all the recording wrappers, returned by reference so that a test can read
// and empty it. Nothing here clears it, so lines from an earlier step remain until the caller
// does. A reference to a single line must not be kept across further calls, because push_back may
// move the elements.
std::vector<std::string>& gameplayNativeCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Returns a reference to the pointer itself, so a test sets it by assignment. Only the address is
// kept, for comparing; the renderer is neither owned nor used through it. It has to be set before
// the natives run, or each renderer that is not null is noted as "other renderer".
const void*& gameRendererForCalls()
{
    static const void* renderer = nullptr;
    return renderer;
}

} // namespace gametesting

namespace
{

using lyr::AColor;
using lyr::Point2D;
using lyr::String;
using Texts = lyr::Vector<lyr::String>;
using widgets::HUD;
using widgets::HUDStyleRegistry;

// Lies in the unnamed namespace, so it does not clash with the function of the same name in
// gameplayapicalls.cpp.
void note(const std::string& line)
{
    gametesting::gameplayNativeCalls().push_back(line);
}

// Two elements a and b give "[a,b]", an empty vector "[]". Nothing is quoted or escaped, so one
// element "a,b" gives the same text as the two.
std::string texts(const Texts& values)
{
    return gametesting::describe::list(values);
}

// Each element is written as "rgba(...)", so commas occur inside an element as well as between
// elements; compare the whole text and do not split it.
std::string colors(const lyr::Vector<AColor>& values)
{
    return gametesting::describe::list(values);
}

// Ints take the arithmetic branch of describe::list and are formatted directly: 10 and 50 give
// "[10,50]".
std::string numbers(const lyr::Vector<int>& values)
{
    return gametesting::describe::list(values);
}

using gametesting::describe::color;
using gametesting::describe::point;

// Identifies a renderer by address alone, so the lines stay the same from run to run and still
// show whether the game's own renderer was handed on.
std::string renderer(const lyr::Renderer* r)
{
    // Has to come before the comparison: the stored pointer starts out null, and a null argument
    // would otherwise equal it and be noted as "game renderer".
    if (!r) {
        return "null";
    }
    return r == gametesting::gameRendererForCalls() ? "game renderer" : "other renderer";
}

// Shows only whether an animation was given. Two different animations give the same text, so a
// line cannot prove which one arrived.
std::string animation(const lyr::animations::Animation* a)
{
    return a ? "animation" : "null";
}

} // namespace

extern "C" {

// The HUD.

void __real__ZN7widgets3HUD21setPortraitPropertiesEPN3lyr8RendererERKNS1_6Point2IdEERKNS1_6VectorIiEERKNS8_INS1_6StringEEE(
    HUD*, lyr::Renderer*, const Point2D&, const lyr::Vector<int>&, const Texts&);
// Point2IdE in the symbol is the point template over double, which Point2D names here, and
// VectorIiE the vector of int. A change to a parameter type of the method changes the symbol, and
// both the __wrap_ and the __real_ name must then follow, together with the linker option.
void __wrap__ZN7widgets3HUD21setPortraitPropertiesEPN3lyr8RendererERKNS1_6Point2IdEERKNS1_6VectorIiEERKNS8_INS1_6StringEEE(
    HUD* self, lyr::Renderer* r, const Point2D& position, const lyr::Vector<int>& thresholds, const Texts& options)
{
    // A sample line is "HUD::setPortraitProperties game renderer (1.5,2.5) [10,50] [a,b]". The
    // values are separated by single spaces while "game renderer" contains one itself, so tests
    // should compare the full line.
    note(fmt::format("HUD::setPortraitProperties {0} {1} {2} {3}", renderer(r), point(position), numbers(thresholds),
                     texts(options)));
    // The real method receives the caller's own arguments, not the texts made from them, so
    // recording does not alter what the HUD is given.
    __real__ZN7widgets3HUD21setPortraitPropertiesEPN3lyr8RendererERKNS1_6Point2IdEERKNS1_6VectorIiEERKNS8_INS1_6StringEEE(
        self, r, position, thresholds, options);
}

void __real__ZN7widgets3HUD17setFontPropertiesEPN3lyr8RendererERKNS1_6StringEjdd(HUD*, lyr::Renderer*, const String&,
                                                                                 unsigned int, double, double);
// The closing jdd of the symbol stands for the unsigned int and the two doubles. As s1 and s2
// share a type, swapping them would still compile; the line and the real call both keep the order
// in which they came.
void __wrap__ZN7widgets3HUD17setFontPropertiesEPN3lyr8RendererERKNS1_6StringEjdd(HUD* self, lyr::Renderer* r,
                                                                                 const String& font,
                                                                                 unsigned int size, double s1,
                                                                                 double s2)
{
    note(fmt::format("HUD::setFontProperties {0} {1} {2} {3} {4}", renderer(r), std::string(font), size, s1, s2));
    __real__ZN7widgets3HUD17setFontPropertiesEPN3lyr8RendererERKNS1_6StringEjdd(self, r, font, size, s1, s2);
}

void __real__ZN7widgets3HUD17setTimePropertiesEdRKN3lyr6VectorINS1_6StringEEE(HUD*, double, const Texts&);
// The number comes first and the labels second, as in the symbol, where d stands before the
// vector.
void __wrap__ZN7widgets3HUD17setTimePropertiesEdRKN3lyr6VectorINS1_6StringEEE(HUD* self, double value,
                                                                               const Texts& labels)
{
    note(fmt::format("HUD::setTimeProperties {0} {1}", value, texts(labels)));
    __real__ZN7widgets3HUD17setTimePropertiesEdRKN3lyr6VectorINS1_6StringEEE(self, value, labels);
}

void __real__ZN7widgets3HUD21setArtifactPropertiesEPN3lyr8RendererERKNS1_6StringERKNS1_6Point2IdEESA_RKNS1_6AColorESD_(
    HUD*, lyr::Renderer*, const String&, const Point2D&, const Point2D&, const AColor&, const AColor&);
// The symbol spells the second point and the second colour as the back references SA_ and SD_,
// meaning a type already named earlier. So the compiler cannot tell o1 from o2 or c1 from c2, and
// only their position in the line shows a mix-up.
void __wrap__ZN7widgets3HUD21setArtifactPropertiesEPN3lyr8RendererERKNS1_6StringERKNS1_6Point2IdEESA_RKNS1_6AColorESD_(
    HUD* self, lyr::Renderer* r, const String& font, const Point2D& o1, const Point2D& o2, const AColor& c1,
    const AColor& c2)
{
    // Six values for six placeholders. A new argument needs its own placeholder as well, since fmt
    // ignores surplus arguments at run time and the value would be missing from the line.
    note(fmt::format("HUD::setArtifactProperties {0} {1} {2} {3} {4} {5}", renderer(r), std::string(font), point(o1),
                     point(o2), color(c1), color(c2)));
    __real__ZN7widgets3HUD21setArtifactPropertiesEPN3lyr8RendererERKNS1_6StringERKNS1_6Point2IdEESA_RKNS1_6AColorESD_(
        self, r, font, o1, o2, c1, c2);
}

void __real__ZN7widgets3HUD17setLifePropertiesERKN3lyr6VectorINS1_6StringEEERKS3_PNS1_10animations9AnimationE(
    HUD*, const Texts&, const String&, lyr::animations::Animation*);
// Matches setEnemyLifeProperties below in parameters and forwarding. The two differ in the symbol,
// where the number before a name is its length (17 here, 22 there), and in the noted operation
// name, which is what tells their lines apart.
void __wrap__ZN7widgets3HUD17setLifePropertiesERKN3lyr6VectorINS1_6StringEEERKS3_PNS1_10animations9AnimationE(
    HUD* self, const Texts& labels, const String& option, lyr::animations::Animation* a)
{
    // The animation may be null: the line then ends in "null", and the null goes on to the real
    // method unchanged.
    note(fmt::format("HUD::setLifeProperties {0} {1} {2}", texts(labels), std::string(option), animation(a)));
    __real__ZN7widgets3HUD17setLifePropertiesERKN3lyr6VectorINS1_6StringEEERKS3_PNS1_10animations9AnimationE(
        self, labels, option, a);
}

void __real__ZN7widgets3HUD22setEnemyLifePropertiesERKN3lyr6VectorINS1_6StringEEERKS3_PNS1_10animations9AnimationE(
    HUD*, const Texts&, const String&, lyr::animations::Animation*);
// Must forward to the enemy symbol. The life symbol takes the same argument types, so a wrong
// target would compile and link, and the line would still say setEnemyLifeProperties.
void __wrap__ZN7widgets3HUD22setEnemyLifePropertiesERKN3lyr6VectorINS1_6StringEEERKS3_PNS1_10animations9AnimationE(
    HUD* self, const Texts& labels, const String& option, lyr::animations::Animation* a)
{
    note(fmt::format("HUD::setEnemyLifeProperties {0} {1} {2}", texts(labels), std::string(option), animation(a)));
    __real__ZN7widgets3HUD22setEnemyLifePropertiesERKN3lyr6VectorINS1_6StringEEERKS3_PNS1_10animations9AnimationE(
        self, labels, option, a);
}

void __real__ZN7widgets3HUD24setFirstColumnPropertiesERKN3lyr6StringEd(HUD*, const String&, double);
void __wrap__ZN7widgets3HUD24setFirstColumnPropertiesERKN3lyr6StringEd(HUD* self, const String& font, double width)
{
    // The font comes before the width in both the line and the call. The width is written by fmt's
    // default format, so 12.5 appears as "12.5".
    note(fmt::format("HUD::setFirstColumnProperties {0} {1}", std::string(font), width));
    __real__ZN7widgets3HUD24setFirstColumnPropertiesERKN3lyr6StringEd(self, font, width);
}

void __real__ZN7widgets3HUD20setMetricsPropertiesEdRKN3lyr6VectorINS1_6StringEEES6_(HUD*, double, const Texts&,
                                                                                     const Texts&);
// Both label lists have the same type, and S6_ in the symbol refers back to the first. Each list
// has its own brackets, so the border stays visible even when one is empty: "[a,b] []".
void __wrap__ZN7widgets3HUD20setMetricsPropertiesEdRKN3lyr6VectorINS1_6StringEEES6_(HUD* self, double top,
                                                                                     const Texts& l1,
                                                                                     const Texts& l2)
{
    note(fmt::format("HUD::setMetricsProperties {0} {1} {2}", top, texts(l1), texts(l2)));
    __real__ZN7widgets3HUD20setMetricsPropertiesEdRKN3lyr6VectorINS1_6StringEEES6_(self, top, l1, l2);
}

void __real__ZN7widgets3HUD22setTextColorPropertiesERKN3lyr6AColorES4_(HUD*, const AColor&, const AColor&);
void __wrap__ZN7widgets3HUD22setTextColorPropertiesERKN3lyr6AColorES4_(HUD* self, const AColor& c1, const AColor& c2)
{
    // Both colours are written with all four components, so a difference in alpha alone also shows
    // in the line.
    note(fmt::format("HUD::setTextColorProperties {0} {1}", color(c1), color(c2)));
    __real__ZN7widgets3HUD22setTextColorPropertiesERKN3lyr6AColorES4_(self, c1, c2);
}

void __real__ZN7widgets3HUD17setBombPropertiesERKN3lyr6VectorINS1_6StringEEERKS3_S8_PNS1_10animations9AnimationERKNS2_INS1_6AColorEEE(
    HUD*, const Texts&, const String&, const String&, lyr::animations::Animation*, const lyr::Vector<AColor>&);
// The longest mix of types among the HUD wrappers: labels, two strings, an animation pointer that
// may be null, and a list of colours. The parameter named list hides no helper, because colors()
// reaches describe::list by its full name.
void __wrap__ZN7widgets3HUD17setBombPropertiesERKN3lyr6VectorINS1_6StringEEERKS3_S8_PNS1_10animations9AnimationERKNS2_INS1_6AColorEEE(
    HUD* self, const Texts& labels, const String& o1, const String& o2, lyr::animations::Animation* a,
    const lyr::Vector<AColor>& list)
{
    note(fmt::format("HUD::setBombProperties {0} {1} {2} {3} {4}", texts(labels), std::string(o1), std::string(o2),
                     animation(a), colors(list)));
    __real__ZN7widgets3HUD17setBombPropertiesERKN3lyr6VectorINS1_6StringEEERKS3_S8_PNS1_10animations9AnimationERKNS2_INS1_6AColorEEE(
        self, labels, o1, o2, a, list);
}

void __real__ZN7widgets3HUD18setScorePropertiesERKN3lyr6VectorINS1_6StringEEE(HUD*, const Texts&);
void __wrap__ZN7widgets3HUD18setScorePropertiesERKN3lyr6VectorINS1_6StringEEE(HUD* self, const Texts& labels)
{
    // A single argument that is already text, so plain joining is enough; no labels give
    // "HUD::setScoreProperties []".
    note("HUD::setScoreProperties " + texts(labels));
    __real__ZN7widgets3HUD18setScorePropertiesERKN3lyr6VectorINS1_6StringEEE(self, labels);
}

// The HUD style registry.

void __real__ZN7widgets16HUDStyleRegistry30setRedWoodBackgroundPropertiesERKN3lyr6StringES4_S4_(
    HUDStyleRegistry*, const String&, const String&, const String&);
// From here on self is the style registry, not a HUD, and the lines start with
// "HUDStyleRegistry::" accordingly.
void __wrap__ZN7widgets16HUDStyleRegistry30setRedWoodBackgroundPropertiesERKN3lyr6StringES4_S4_(
    HUDStyleRegistry* self, const String& o1, const String& o2, const String& o3)
{
    // The strings are neither quoted nor bracketed. With "a", "" and "c" the line ends in "a  c"
    // with two spaces, which is the only sign of the empty middle value.
    note(fmt::format("HUDStyleRegistry::setRedWoodBackgroundProperties {0} {1} {2}", std::string(o1),
                     std::string(o2), std::string(o3)));
    __real__ZN7widgets16HUDStyleRegistry30setRedWoodBackgroundPropertiesERKN3lyr6StringES4_S4_(self, o1, o2, o3);
}

void __real__ZN7widgets16HUDStyleRegistry26setRedWoodColumnPropertiesERKN3lyr6StringERKNS1_6Point2IdEE(
    HUDStyleRegistry*, const String&, const Point2D&);
// Has the same parameter types as the portal and eyes column setters, so the symbol and the noted
// name must be changed together when one wrapper is copied for another.
void __wrap__ZN7widgets16HUDStyleRegistry26setRedWoodColumnPropertiesERKN3lyr6StringERKNS1_6Point2IdEE(
    HUDStyleRegistry* self, const String& option, const Point2D& offset)
{
    note(fmt::format("HUDStyleRegistry::setRedWoodColumnProperties {0} {1}", std::string(option), point(offset)));
    __real__ZN7widgets16HUDStyleRegistry26setRedWoodColumnPropertiesERKN3lyr6StringERKNS1_6Point2IdEE(self, option,
                                                                                                      offset);
}

void __real__ZN7widgets16HUDStyleRegistry28setRedWoodBlinkingPropertiesERKN3lyr6StringERKNS1_6Point2IdEERKNS1_6VectorIS2_EEd(
    HUDStyleRegistry*, const String&, const Point2D&, const Texts&, double);
// The position stands between the single option and the list of options, and the time comes last,
// as the trailing d of the symbol requires.
void __wrap__ZN7widgets16HUDStyleRegistry28setRedWoodBlinkingPropertiesERKN3lyr6StringERKNS1_6Point2IdEERKNS1_6VectorIS2_EEd(
    HUDStyleRegistry* self, const String& option, const Point2D& position, const Texts& options, double time)
{
    note(fmt::format("HUDStyleRegistry::setRedWoodBlinkingProperties {0} {1} {2} {3}", std::string(option),
                     point(position), texts(options), time));
    __real__ZN7widgets16HUDStyleRegistry28setRedWoodBlinkingPropertiesERKN3lyr6StringERKNS1_6Point2IdEERKNS1_6VectorIS2_EEd(
        self, option, position, options, time);
}

void __real__ZN7widgets16HUDStyleRegistry29setPortalBackgroundPropertiesERKN3lyr6StringES4_S4_S4_d(
    HUDStyleRegistry*, const String&, const String&, const String&, const String&, double);
// The three S4_ in the symbol repeat the first string type, giving four strings before the double.
// Their order is the only thing that tells them apart.
void __wrap__ZN7widgets16HUDStyleRegistry29setPortalBackgroundPropertiesERKN3lyr6StringES4_S4_S4_d(
    HUDStyleRegistry* self, const String& o1, const String& o2, const String& o3, const String& o4, double time)
{
    note(fmt::format("HUDStyleRegistry::setPortalBackgroundProperties {0} {1} {2} {3} {4}", std::string(o1),
                     std::string(o2), std::string(o3), std::string(o4), time));
    __real__ZN7widgets16HUDStyleRegistry29setPortalBackgroundPropertiesERKN3lyr6StringES4_S4_S4_d(self, o1, o2, o3,
                                                                                                  o4, time);
}

void __real__ZN7widgets16HUDStyleRegistry25setPortalColumnPropertiesERKN3lyr6StringERKNS1_6Point2IdEE(
    HUDStyleRegistry*, const String&, const Point2D&);
void __wrap__ZN7widgets16HUDStyleRegistry25setPortalColumnPropertiesERKN3lyr6StringERKNS1_6Point2IdEE(
    HUDStyleRegistry* self, const String& option, const Point2D& offset)
{
    // The point is written as "(x,y)" without spaces, so it stays one piece in the space-separated
    // line: an offset of 1.5 and 2.5 gives "(1.5,2.5)".
    note(fmt::format("HUDStyleRegistry::setPortalColumnProperties {0} {1}", std::string(option), point(offset)));
    __real__ZN7widgets16HUDStyleRegistry25setPortalColumnPropertiesERKN3lyr6StringERKNS1_6Point2IdEE(self, option,
                                                                                                     offset);
}

void __real__ZN7widgets16HUDStyleRegistry16setPortalOptionsERKN3lyr6VectorINS1_6StringEEEd(HUDStyleRegistry*,
                                                                                            const Texts&, double);
// The options come as one vector, so their number may vary without a change to the symbol or the
// format string.
void __wrap__ZN7widgets16HUDStyleRegistry16setPortalOptionsERKN3lyr6VectorINS1_6StringEEEd(HUDStyleRegistry* self,
                                                                                            const Texts& options,
                                                                                            double time)
{
    note(fmt::format("HUDStyleRegistry::setPortalOptions {0} {1}", texts(options), time));
    __real__ZN7widgets16HUDStyleRegistry16setPortalOptionsERKN3lyr6VectorINS1_6StringEEEd(self, options, time);
}

void __real__ZN7widgets16HUDStyleRegistry27setVeskBackgroundPropertiesERKN3lyr6StringES4_S4_S4_S4_(
    HUDStyleRegistry*, const String&, const String&, const String&, const String&, const String&);
// Five strings and no time, unlike the portal background with four strings and a time. Both lines
// hold five values, so the operation name is needed to read them.
void __wrap__ZN7widgets16HUDStyleRegistry27setVeskBackgroundPropertiesERKN3lyr6StringES4_S4_S4_S4_(
    HUDStyleRegistry* self, const String& o1, const String& o2, const String& o3, const String& o4, const String& o5)
{
    note(fmt::format("HUDStyleRegistry::setVeskBackgroundProperties {0} {1} {2} {3} {4}", std::string(o1),
                     std::string(o2), std::string(o3), std::string(o4), std::string(o5)));
    __real__ZN7widgets16HUDStyleRegistry27setVeskBackgroundPropertiesERKN3lyr6StringES4_S4_S4_S4_(self, o1, o2, o3,
                                                                                                  o4, o5);
}

void __real__ZN7widgets16HUDStyleRegistry23setVeskColumnPropertiesERKN3lyr6Point2IdEES5_(HUDStyleRegistry*,
                                                                                         const Point2D&,
                                                                                         const Point2D&);
// Takes two points and no string, unlike the other column setters, so this wrapper cannot serve as
// a pattern for them.
void __wrap__ZN7widgets16HUDStyleRegistry23setVeskColumnPropertiesERKN3lyr6Point2IdEES5_(HUDStyleRegistry* self,
                                                                                         const Point2D& o1,
                                                                                         const Point2D& o2)
{
    note(fmt::format("HUDStyleRegistry::setVeskColumnProperties {0} {1}", point(o1), point(o2)));
    __real__ZN7widgets16HUDStyleRegistry23setVeskColumnPropertiesERKN3lyr6Point2IdEES5_(self, o1, o2);
}

void __real__ZN7widgets16HUDStyleRegistry17setVeskAnimationsERKN3lyr6VectorINS1_6StringEEEdS6_d(HUDStyleRegistry*,
                                                                                                 const Texts&, double,
                                                                                                 const Texts&,
                                                                                                 double);
// Two pairs of a list and its time. In the symbol S6_ repeats the vector type between the two d,
// so swapping whole pairs would compile unnoticed; the line keeps list, time, list, time so that
// such a swap shows.
void __wrap__ZN7widgets16HUDStyleRegistry17setVeskAnimationsERKN3lyr6VectorINS1_6StringEEEdS6_d(
    HUDStyleRegistry* self, const Texts& options1, double time1, const Texts& options2, double time2)
{
    note(fmt::format("HUDStyleRegistry::setVeskAnimations {0} {1} {2} {3}", texts(options1), time1, texts(options2),
                     time2));
    __real__ZN7widgets16HUDStyleRegistry17setVeskAnimationsERKN3lyr6VectorINS1_6StringEEEdS6_d(self, options1, time1,
                                                                                                options2, time2);
}

void __real__ZN7widgets16HUDStyleRegistry27setEyesBackgroundPropertiesERKN3lyr6VectorINS1_6StringEEEdS6_dRKS3_(
    HUDStyleRegistry*, const Texts&, double, const Texts&, double, const String&);
// Starts like setVeskAnimations, with two pairs of list and time, and adds one string at the end;
// RKS3_ in the symbol is that string, passed by const reference.
void __wrap__ZN7widgets16HUDStyleRegistry27setEyesBackgroundPropertiesERKN3lyr6VectorINS1_6StringEEEdS6_dRKS3_(
    HUDStyleRegistry* self, const Texts& options1, double time1, const Texts& options2, double time2,
    const String& column)
{
    note(fmt::format("HUDStyleRegistry::setEyesBackgroundProperties {0} {1} {2} {3} {4}", texts(options1), time1,
                     texts(options2), time2, std::string(column)));
    __real__ZN7widgets16HUDStyleRegistry27setEyesBackgroundPropertiesERKN3lyr6VectorINS1_6StringEEEdS6_dRKS3_(
        self, options1, time1, options2, time2, column);
}

void __real__ZN7widgets16HUDStyleRegistry23setEyesColumnPropertiesERKN3lyr6StringERKNS1_6Point2IdEE(
    HUDStyleRegistry*, const String&, const Point2D&);
void __wrap__ZN7widgets16HUDStyleRegistry23setEyesColumnPropertiesERKN3lyr6StringERKNS1_6Point2IdEE(
    HUDStyleRegistry* self, const String& option, const Point2D& offset)
{
    // An empty option leaves two spaces between the operation name and the point, which an exact
    // comparison has to expect.
    note(fmt::format("HUDStyleRegistry::setEyesColumnProperties {0} {1}", std::string(option), point(offset)));
    __real__ZN7widgets16HUDStyleRegistry23setEyesColumnPropertiesERKN3lyr6StringERKNS1_6Point2IdEE(self, option,
                                                                                                   offset);
}

void __real__ZN7widgets16HUDStyleRegistry32setEyesPortraitOverlayPropertiesERKN3lyr6VectorINS1_6StringEEEd(
    HUDStyleRegistry*, const Texts&, double);
void __wrap__ZN7widgets16HUDStyleRegistry32setEyesPortraitOverlayPropertiesERKN3lyr6VectorINS1_6StringEEEd(
    HUDStyleRegistry* self, const Texts& options, double time)
{
    // Noted before forwarding, as in the other wrappers, so the line is there even if the real
    // method does not return normally.
    note(fmt::format("HUDStyleRegistry::setEyesPortraitOverlayProperties {0} {1}", texts(options), time));
    __real__ZN7widgets16HUDStyleRegistry32setEyesPortraitOverlayPropertiesERKN3lyr6VectorINS1_6StringEEEd(
        self, options, time);
}

void __real__ZN7widgets16HUDStyleRegistry22setStylePortraitColorsERKN3lyr6StringERKNS1_6VectorINS1_6AColorEEE(
    HUDStyleRegistry*, const String&, const lyr::Vector<AColor>&);
// The style name is noted as it was given, before the registry has seen it, so a name the registry
// does not know would still appear in the line.
void __wrap__ZN7widgets16HUDStyleRegistry22setStylePortraitColorsERKN3lyr6StringERKNS1_6VectorINS1_6AColorEEE(
    HUDStyleRegistry* self, const String& style, const lyr::Vector<AColor>& list)
{
    note(fmt::format("HUDStyleRegistry::setStylePortraitColors {0} {1}", std::string(style), colors(list)));
    __real__ZN7widgets16HUDStyleRegistry22setStylePortraitColorsERKN3lyr6StringERKNS1_6VectorINS1_6AColorEEE(
        self, style, list);
}

} // extern "C"
