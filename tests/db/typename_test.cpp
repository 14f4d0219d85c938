/*
 * Pins down the text by which C++ types are known at run time. A name is either registered for a
 * type, built from a pointer's base name, or composed from a template name and the names of its
 * arguments. The tests compare these strings exactly, since one blank more or less makes a
 * different name. They also check the flag that marks database object classes, and that composed
 * names are cached, so that asking twice gives the same string object.
 */
#include "db/dbtypename.h"

#include "db/dberrors.h"
#include "db/dbvariant.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

// Lets types with nothing in common sit in one array: the name is fetched through a stored call
// when the row is checked, while the flag is read when the row is built.
struct NameRow
{
    const char* expected;
    std::function<const lyr::String&()> name;
    bool isObject;
};

template <typename T>
NameRow row(const char* expected)
{
    // The lambda has to spell out its reference return type. Left to deduction it would return a
    // copy, and the stored function would hand out a reference to a temporary.
    return {expected, []() -> const lyr::String& { return lyr::db::TypeName<T>::name(); },
            lyr::db::TypeName<T>::isLyrObject()};
}

// The registered names this unit owns, byte for byte and in registration order.
TEST(TypeName, BuiltInNamesAreExact)
{
    const NameRow rows[] = {
        row<bool>("bool"),
        row<char>("char"),
        row<const char>("const char"),
        row<signed char>("signed char"),
        row<unsigned char>("unsigned char"),
        row<short>("short"),
        row<unsigned short>("unsigned short"),
        row<int>("int"),
        row<unsigned int>("unsigned int"),
        row<long>("long"),
        row<unsigned long>("unsigned long"),
        row<long long>("long long"),
        row<unsigned long long>("unsigned long long"),
        row<float>("float"),
        row<double>("double"),
        row<long double>("long double"),
        row<lyr::Clipboard>("lyr::Clipboard"),
        row<std::string>("std::string"),
        row<lyr::String>("lyr::String"),
        row<lyr::Point2<double>>("lyr::Point2D"),
        row<lyr::Point2<int>>("lyr::Point2I"),
        row<lyr::Point3<double>>("lyr::Point3D"),
        row<lyr::Point3<int>>("lyr::Point3I"),
        row<lyr::Rect<lyr::Point3<double>>>("lyr::Rect<lyr::Point3D>"),
        row<lyr::Rect<lyr::Point2<double>>>("lyr::Rect2D"),
        row<lyr::Rect<lyr::Point2<int>>>("lyr::Rect2I"),
        row<lyr::Color>("lyr::Color"),
        row<lyr::AColor>("lyr::AColor"),
        row<lyr::Size2<double>>("lyr::Size2D"),
        row<lyr::Size2<unsigned int>>("lyr::Size2I"),
        row<lyr::Thread>("lyr::Thread"),
        row<lyr::Timer>("lyr::Timer"),
        row<lyr::Vector<lyr::Vector<lyr::AColor>>>("lyr::Vector<lyr::Vector<lyr::AColor> >"),
        row<lyr::Vector<lyr::Point2<double>>>("lyr::Vector<lyr::Point2D>"),
        row<lyr::dialogue::Phrase>("lyr::dialogue::Phrase"),
        row<lyr::Vector<lyr::dialogue::Phrase*>>("lyr::Vector<lyr::dialogue::Phrase*>"),
        row<lyr::Vector<lyr::dialogue::Phrase>>("lyr::Vector<lyr::dialogue::Phrase>"),
        row<lyr::Vector<unsigned long long>>("lyr::Vector<unsigned long long>"),
        row<lyr::Vector<lyr::String>>("lyr::Vector<lyr::String>"),
        row<lyr::Vector<lyr::p2d::Body*>>("lyr::Vector<lyr::p2d::Body*>"),
        row<lyr::Vector<lyr::p2d::BasicCollisionHandler*>>("lyr::Vector<lyr::p2d::BasicCollisionHandler*>"),
        row<lyr::Vector<lyr::layouts::SerializableCell>>("lyr::Vector<lyr::layouts::SerializableCell>"),
        row<lyr::p2d::Bound>("lyr::p2d::Bound"),
        row<lyr::p2d::Line>("lyr::p2d::Line"),
        row<lyr::p2d::Rectangle>("lyr::p2d::Rectangle"),
        row<lyr::p2d::Circle>("lyr::p2d::Circle"),
        row<lyr::p2d::InfiniteLine>("lyr::p2d::InfiniteLine"),
        row<lyr::p2d::CollisionShape>("lyr::p2d::CollisionShape"),
        row<lyr::p2d::Weight>("lyr::p2d::Weight"),
        row<lyr::p2d::BasicCollisionEvent>("lyr::p2d::BasicCollisionEvent"),
        row<lyr::p2d::BasicCollisionHandler>("lyr::p2d::BasicCollisionHandler"),
        row<lyr::p2d::CollisionTest>("lyr::p2d::CollisionTest"),
        row<lyr::animations::Factory>("lyr::animations::Factory"),
        row<lyr::animations::Animations>("lyr::animations::Animations"),
        row<lyr::layouts::LengthValue>("lyr::layouts::LengthValue"),
        row<lyr::layouts::Cell>("lyr::layouts::Cell"),
        row<lyr::db::Variant>("lyr::db::Variant"),
        row<lyr::Maybe<lyr::String>>("lyr::Maybe<lyr::String>"),
    };
    for (const NameRow& r : rows) {
        SCOPED_TRACE(r.expected);
        EXPECT_EQ(std::string(r.expected), r.name());
        EXPECT_FALSE(r.isObject);
    }
}

TEST(TypeName, ObjectFlagIsSetOnlyForDatabaseObjectClasses)
{
    // The error classes are in this list too: they count as database objects just like scenes and
    // dialogues.
    const NameRow rows[] = {
        row<lyr::db::Object>("lyr::db::Object"), row<lyr::Object>("lyr::Object"),
        row<lyr::Scene>("lyr::Scene"),           row<lyr::Way>("lyr::Way"),
        row<lyr::dialogue::Dialogue>("lyr::dialogue::Dialogue"),
        row<lyr::db::Error>("lyr::db::Error"),
        row<lyr::db::NotImplemented>("lyr::db::NotImplemented"),
        row<lyr::db::InvalidPointer>("lyr::db::InvalidPointer"),
    };
    for (const NameRow& r : rows) {
        SCOPED_TRACE(r.expected);
        EXPECT_EQ(std::string(r.expected), r.name());
        EXPECT_TRUE(r.isObject);
    }
    // The same flag can also be read as a constant, without a call. Variant belongs to the
    // database namespace but is not an object class.
    EXPECT_FALSE(lyr::db::TypeName<lyr::db::Variant>::IsLyrObject);
}

TEST(TypeName, RegisteredBaseNameEqualsNameWithNoStars)
{
    using Rect2D = lyr::db::TypeName<lyr::Rect<lyr::Point2<double>>>;
    // Compares addresses, not text: for a type without stars both calls must return the very same
    // string.
    EXPECT_EQ(&Rect2D::name(), &Rect2D::baseName());
    EXPECT_EQ(0, Rect2D::pointerStarsCount());
}

TEST(TypeName, PointerNamesAddBlankAndStarPerLevel)
{
    using One = lyr::db::TypeName<lyr::db::Object*>;
    using Two = lyr::db::TypeName<lyr::db::Object**>;
    // Each pointer level adds a blank and a star to the name of the level below, so two levels end
    // in "* *" and not in "**". The base name drops all of them.
    EXPECT_EQ("lyr::db::Object *", One::name());
    EXPECT_EQ("lyr::db::Object * *", Two::name());
    EXPECT_EQ("lyr::db::Object", One::baseName());
    EXPECT_EQ("lyr::db::Object", Two::baseName());
    EXPECT_EQ(1, One::pointerStarsCount());
    EXPECT_EQ(2, Two::pointerStarsCount());
    // The flag is that of the class pointed to, through both levels. A pointer to a plain type
    // stays false.
    EXPECT_TRUE(Two::isLyrObject());
    EXPECT_EQ("const char *", lyr::db::TypeName<const char*>::name());
    EXPECT_FALSE(lyr::db::TypeName<int*>::isLyrObject());
}

TEST(TypeName, ComposersCacheEveryName)
{
    using namespace lyr::db::internal;
    // Kept as a reference on purpose, so that the next call can be checked to return the same
    // cached string and not an equal copy.
    const lyr::String& first = fetchTypeNameForPointer("lyr::Label");
    EXPECT_EQ("lyr::Label *", first);
    EXPECT_EQ(&first, &fetchTypeNameForPointer("lyr::Label"));
    // Feeding a pointer name back in adds another level: "lyr::Label *" becomes "lyr::Label * *".
    // The argument is itself a cached string.
    EXPECT_EQ("lyr::Label * *", fetchTypeNameForPointer(first));
    EXPECT_EQ(" *", fetchTypeNameForPointer(""));

    const lyr::String& pair = fetchTypeNameForTemplate2("lyr::Pair", "double", "double");
    EXPECT_EQ("lyr::Pair<double,double>", pair);
    // All three parts match the earlier call, so the entry is reused. The repeated argument
    // "double" also shows that the same text may stand in both positions.
    EXPECT_EQ(&pair, &fetchTypeNameForTemplate2("lyr::Pair", "double", "double"));
    // The template name is the outermost key.
    EXPECT_EQ("lyr::Hash<double,double>", fetchTypeNameForTemplate2("lyr::Hash", "double", "double"));
    EXPECT_EQ("lyr::Vector<int>", fetchTypeNameForTemplate1("lyr::Vector", "int"));
    // The parts are only joined as text, with commas and no blanks, so they need not name real
    // types.
    EXPECT_EQ("lyr::Triplet<a,b,c>", fetchTypeNameForTemplate3("lyr::Triplet", "a", "b", "c"));
    EXPECT_EQ("lyr::Quadruplet<a,b,c,d>", fetchTypeNameForTemplate4("lyr::Quadruplet", "a", "b", "c", "d"));
    // Keys differ in the middle: two separate entries.
    EXPECT_EQ("lyr::Quadruplet<a,x,c,d>", fetchTypeNameForTemplate4("lyr::Quadruplet", "a", "x", "c", "d"));
}

TEST(TypeName, ComposedContainerNames)
{
    // Holds a reference and no copy, so it relies on the names being stored strings that outlive
    // the row.
    struct Row
    {
        const char* expected;
        const lyr::String& actual;
    };
    // Arguments are inserted under their own names. A pointer argument therefore brings its blank
    // along, as in "lyr::Vector<lyr::Object *>", unlike the registered vectors of pointers, which
    // have none.
    const Row rows[] = {
        {"lyr::Vector<unsigned int>", lyr::db::TypeName<lyr::Vector<unsigned int>>::name()},
        {"lyr::Vector<double>", lyr::db::TypeName<lyr::Vector<double>>::name()},
        {"lyr::Pair<double,double>", lyr::db::TypeName<lyr::Pair<double, double>>::name()},
        {"lyr::Pair<bool,double>", lyr::db::TypeName<lyr::Pair<bool, double>>::name()},
        {"lyr::Hash<lyr::String,int>", lyr::db::TypeName<lyr::Hash<lyr::String, int>>::name()},
        {"lyr::Quadruplet<double,lyr::String,double,unsigned int>",
         lyr::db::TypeName<lyr::Quadruplet<double, lyr::String, double, unsigned int>>::name()},
        // A registered argument keeps its registered name; no blank between the brackets.
        {"lyr::Vector<lyr::Vector<lyr::String>>", lyr::db::TypeName<lyr::Vector<lyr::Vector<lyr::String>>>::name()},
        {"lyr::Vector<lyr::Object *>", lyr::db::TypeName<lyr::Vector<lyr::Object*>>::name()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.expected);
        EXPECT_EQ(std::string(r.expected), r.actual);
    }
    // Byte-wise comparison: the composed form never equals the registered one with a blank.
    EXPECT_NE(lyr::db::TypeName<lyr::Vector<lyr::Vector<lyr::AColor>>>::name(),
              lyr::db::internal::fetchTypeNameForTemplate1("lyr::Vector", "lyr::Vector<lyr::AColor>"));
    // The two stay separate types with separate names, even on platforms where they have the same
    // size.
    EXPECT_NE(lyr::db::TypeName<int>::name(), lyr::db::TypeName<long>::name());
}

} // namespace
