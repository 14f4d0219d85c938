/*
 * Exercises db::Variant, which holds one value or object pointer together with its type name and
 * hands it out again through get. A request for the stored type succeeds directly, one for another
 * value type goes through a conversion table, and one for another object pointer type is cast
 * along the class records. The tests also pin ownership: values are copied deeply, while pointers
 * are copied without touching the object's reference count. Saving and loading work in place on
 * the held value.
 */
#include "db/dbvariant.h"

#include "testclasses.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using lyr::db::Variant;

TEST(Variant, EmptyVariant)
{
    Variant empty;
    EXPECT_EQ("", empty.typeName());
    EXPECT_EQ("", empty.baseName());
    EXPECT_EQ(0, empty.pointerStarsCount());
    EXPECT_FALSE(empty.isLyrObject());
    EXPECT_FALSE(empty.get<int>().exists());
    EXPECT_FALSE(empty.get<lyr::String>().exists());
    EXPECT_FALSE(empty.get<dbtest::Label*>().exists());
    EXPECT_TRUE(empty.save().is<picojson::null>());
    // With no type held there is nothing to load into, so load answers false instead of throwing.
    EXPECT_FALSE(empty.load(picojson::value(1.0)));
    Variant copy(empty);
    EXPECT_EQ("", copy.typeName());
}

TEST(Variant, TextAndStringConversions)
{
    // A character literal is stored as lyr::String, which is why data() is cast to that type
    // below.
    Variant text("abc");
    EXPECT_EQ("lyr::String", text.typeName());
    EXPECT_EQ("lyr::String", text.baseName());
    lyr::Maybe<std::string> standard = text.get<std::string>();
    ASSERT_TRUE(standard.exists());
    EXPECT_EQ("abc", standard.value());

    // With ref set and the type matching exactly, the result refers to the held string, so the
    // assignment to ref.value() changes the variant itself.
    lyr::Maybe<lyr::String> ref = text.get<lyr::String>(true);
    ASSERT_TRUE(ref.exists());
    ref.value() = "changed";
    EXPECT_EQ("changed", *static_cast<lyr::String*>(text.data()));

    // A converted result is a copy whatever ref says.
    lyr::Maybe<std::string> copy = text.get<std::string>(true);
    copy.value() = "other";
    EXPECT_EQ("changed", *static_cast<lyr::String*>(text.data()));
}

TEST(Variant, NumbersConvertThroughTheTable)
{
    Variant five(5u);
    EXPECT_EQ("unsigned int", five.typeName());
    EXPECT_EQ(5.0, five.get<double>().value());
    EXPECT_EQ(5.0f, five.get<float>().value());
    // The default table converts unsigned int to double and float but has no entry for int or
    // bool, so those requests come back empty, not converted by a plain C++ cast.
    EXPECT_FALSE(five.get<int>().exists());
    EXPECT_FALSE(five.get<bool>().exists());
    // The conversion to int cuts the fraction off: 2.75 gives 2.
    EXPECT_EQ(2, Variant(2.75).get<int>().value());
    EXPECT_TRUE(Variant(true).get<bool>().value());

    // Another table can be given.
    lyr::db::ConversionTable table;
    // The table is given for a single call and makes the unsigned to int request succeed that was
    // refused above with the default table.
    table.add("unsigned int", "int", new lyr::db::ImplicitTypeConverter<unsigned int, int>());
    EXPECT_EQ(5, five.get<int>(false, &table).value());
}

TEST(Variant, CopiesAreDeepForValues)
{
    Variant a(lyr::Point2D(1, 2));
    Variant b(a);
    Variant c;
    // Assigning into an empty variant must take over the type name as well as the value. Both b
    // and c are checked after a's point is overwritten, so sharing storage would show up as (9,
    // 9).
    c = a;
    *static_cast<lyr::Point2D*>(a.data()) = lyr::Point2D(9, 9);
    EXPECT_EQ(lyr::Point2D(1, 2), b.get<lyr::Point2D>().value());
    EXPECT_EQ(lyr::Point2D(1, 2), c.get<lyr::Point2D>().value());
    EXPECT_EQ("lyr::Point2D", c.typeName());
    // Self-assignment must not release the held point before copying it.
    c = c;
    EXPECT_EQ(lyr::Point2D(1, 2), c.get<lyr::Point2D>().value());

    c.set(7);
    EXPECT_EQ("int", c.typeName());
    c.release();
    EXPECT_EQ("", c.typeName());
    EXPECT_FALSE(c.get<int>().exists());
}

TEST(Variant, SaveAndLoadInPlace)
{
    Variant v(lyr::Size2D(1, 2));
    // The object's keys come out in alphabetical order, so height stands before width.
    EXPECT_EQ("{\"height\":2,\"width\":1}", v.save().serialize());
    // Loading also accepts a size written as "640;480" text, although save writes an object. The
    // held type stays Size2D.
    EXPECT_TRUE(v.load(picojson::parse_string("\"640;480\"", nullptr)));
    EXPECT_EQ(lyr::Size2D(640, 480), v.get<lyr::Size2D>().value());
    EXPECT_FALSE(v.load(picojson::value("x")));
    // A type that can't be loaded throws NotImplemented, which is different from the false
    // returned for an unreadable value.
    EXPECT_THROW(Variant(lyr::Point3I(1, 2, 3)).load(picojson::value()), lyr::db::NotImplemented);
}

TEST(Variant, ObjectPointersCastAlongTheClassRecords)
{
    dbtest::Label label;
    Variant v(&label);
    // The type name comes from the registered name, lyr::Label, not from the C++ namespace dbtest.
    // The star is part of typeName but not of baseName.
    EXPECT_EQ("lyr::Label *", v.typeName());
    EXPECT_EQ("lyr::Label", v.baseName());
    EXPECT_EQ(1, v.pointerStarsCount());
    EXPECT_TRUE(v.isLyrObject());

    EXPECT_EQ(&label, v.get<dbtest::Label*>().value());
    EXPECT_EQ(static_cast<dbtest::Node*>(&label), v.get<dbtest::Node*>().value());
    EXPECT_EQ(static_cast<lyr::db::Object*>(&label), v.get<lyr::db::Object*>().value());
    EXPECT_FALSE(v.get<dbtest::Sprite*>().exists());
    EXPECT_EQ("lyr::Label", v.castToLyrDbObjectAndGetSerializableName(v.data()));

    // Held as a database object: the serializable name's record decides.
    Variant base(static_cast<lyr::db::Object*>(&label));
    EXPECT_EQ("lyr::db::Object *", base.typeName());
    EXPECT_EQ(&label, base.get<dbtest::Label*>().value());
    EXPECT_FALSE(base.get<dbtest::Sprite*>().exists());

    // A null pointer still has a type. Asking for exactly that type gives an existing result
    // holding null, while a request that needs a cast to the base class is refused.
    Variant none(static_cast<dbtest::Label*>(nullptr));
    lyr::Maybe<dbtest::Label*> exact = none.get<dbtest::Label*>();
    ASSERT_TRUE(exact.exists());
    EXPECT_EQ(nullptr, exact.value());
    EXPECT_FALSE(none.get<dbtest::Node*>().exists());
}

// The class whose database base is not its first base: the variant converts through the stored
// type instead of reading the cell as another pointer type.
TEST(Variant, PointerToClassWithSeveralBasesKeepsTheRightAddress)
{
    dbtest::Decorated decorated;
    decorated.setObjectName("deco");
    Variant v(&decorated);
    EXPECT_EQ("dbtest::Decorated", v.castToLyrDbObjectAndGetSerializableName(v.data()));
    // The expected addresses come from static_cast, which lets the compiler apply the offset of
    // each base. Comparing raw addresses would be wrong where a base doesn't lie at the start of
    // the object.
    EXPECT_EQ(static_cast<dbtest::Label*>(&decorated), v.get<dbtest::Label*>().value());
    EXPECT_EQ(static_cast<lyr::db::Object*>(&decorated), v.get<lyr::db::Object*>().value());

    // The way back: from the database base, whose address may differ from the object's, the cast
    // must arrive at the start of the whole object.
    Variant base(static_cast<lyr::db::Object*>(&decorated));
    EXPECT_EQ(&decorated, base.get<dbtest::Decorated*>().value());
    EXPECT_EQ("deco", v.save().get("name").get<std::string>());
}

TEST(Variant, CopyingAnObjectPointerTakesNoReference)
{
    auto* label = new dbtest::Label;
    label->addRef();
    {
        Variant a(label);
        Variant b(a);
        // Still the single reference taken above: neither storing nor copying the pointer adds
        // one. The check after the block shows that destroying both variants doesn't drop one
        // either.
        EXPECT_EQ(1, label->refsCount());
    }
    EXPECT_EQ(1, label->refsCount());
    label->delRef();
}

TEST(Variant, ErrorPointerCastsThroughItsRecords)
{
    lyr::db::NotImplemented error("m");
    // Held as the base type Error, so the variant has to find out the actual class to allow one
    // downcast and refuse the other.
    Variant v(static_cast<lyr::db::Error*>(&error));
    EXPECT_EQ(&error, v.get<lyr::db::NotImplemented*>().value());
    EXPECT_FALSE(v.get<lyr::db::InvalidPointer*>().exists());
}

} // namespace
