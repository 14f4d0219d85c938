/*
 * Checks the table that maps pairs of type names to converter objects, and the cast rule built
 * beside it. One list of expected pairs drives an exhaustive sweep over the scalar names, so a
 * missing converter and a surplus one both show up. Value tests then fetch converters from the
 * process-wide table by type name and run them through untyped pointers. The last tests cover
 * ownership of added converters and can_be_casted_from_to(), whose answers for object pointers
 * depend on class records in a registry that outlives a single call.
 */
#include "db/dbconversiontable.h"

#include "testclasses.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{

using lyr::db::ConversionTable;

// Expected content of a default table, one row per source type. Row sizes add up to 1+1+9+7+5+3
// for the signed types, 2 for each of the four unsigned ones, 9+9 for float and double and 1+1 for
// the strings, which gives 54. A change here must be matched by the literal count in
// HoldsExactlyTheDefaultPairs.
const std::vector<std::pair<const char*, std::vector<const char*>>>& defaultPairs()
{
    static const std::vector<std::pair<const char*, std::vector<const char*>>> pairs = {
        {"char", {"signed char"}},
        {"signed char", {"char"}},
        {"short",
         {"unsigned short", "unsigned int", "unsigned long", "unsigned long long", "int", "long", "long long", "float",
          "double"}},
        {"int", {"unsigned int", "unsigned long", "unsigned long long", "long", "long long", "float", "double"}},
        {"long", {"unsigned long", "unsigned long long", "long long", "float", "double"}},
        {"long long", {"unsigned long long", "float", "double"}},
        {"unsigned short", {"float", "double"}},
        {"unsigned int", {"float", "double"}},
        {"unsigned long", {"float", "double"}},
        {"unsigned long long", {"float", "double"}},
        {"float",
         {"double", "unsigned short", "unsigned int", "unsigned long", "unsigned long long", "short", "int", "long",
          "long long"}},
        {"double",
         {"float", "unsigned short", "unsigned int", "unsigned long", "unsigned long long", "short", "int", "long",
          "long long"}},
        {"lyr::String", {"std::string"}},
        {"std::string", {"lyr::String"}},
    };
    return pairs;
}

// Names swept as both source and target. It must contain the names used in defaultPairs(), or the
// count would fall short of 54. It also holds bool, unsigned char and long double, which take part
// in no pair and so prove absence.
const std::vector<const char*>& allNames()
{
    static const std::vector<const char*> names = {
        "bool",     "char",  "signed char", "unsigned char", "short",       "unsigned short", "int",
        "unsigned int", "long", "unsigned long", "long long", "unsigned long long", "float", "double",
        "long double", "lyr::String", "std::string"};
    return names;
}

// The parameters are std::string, so == compares the text of the names and not the addresses of
// the literals. A source without a row falls through to false, and so does a type paired with
// itself, since no row lists its own name.
bool isDefaultPair(const std::string& from, const std::string& to)
{
    for (const auto& [source, targets] : defaultPairs()) {
        if (from == source) {
            for (const char* target : targets) {
                if (to == target) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Every pair of the built-in scalar names: exactly the 54 defaults exist, in both a fresh table and
// the process-wide one; everything else (bool, unsigned char, long double, narrowing, unsigned to
// signed) is absent.
TEST(ConversionTable, HoldsExactlyTheDefaultPairs)
{
    ConversionTable fresh;
    int count = 0;
    for (const char* from : allNames()) {
        // 17 names give 289 combinations: 54 must have a converter and the other 235 must yield
        // null.
        for (const char* to : allNames()) {
            SCOPED_TRACE(std::string(from) + " -> " + to);
            const bool expected = isDefaultPair(from, to);
            EXPECT_EQ(expected, fresh.converter(from, to) != nullptr);
            EXPECT_EQ(expected, ConversionTable::ref()->converter(from, to) != nullptr);
            count += expected ? 1 : 0;
        }
    }
    // Guards the expectation itself: a row lost from defaultPairs() or a name lost from allNames()
    // would otherwise just shrink what the loop demands.
    EXPECT_EQ(54, count);
}

// Runs one value through the process-wide table. The converter sees void pointers, so the names
// asked for must belong to exactly the types of value and result; deriving both from From and To
// keeps them in step.
template <typename From, typename To>
To convert(From value)
{
    To result{};
    lyr::db::AbstractTypeConverter* c =
        ConversionTable::ref()->converter(lyr::db::TypeName<From>::name(), lyr::db::TypeName<To>::name());
    // A fatal assertion cannot be used in a function that returns a value, so a missing converter
    // is recorded here and the value-initialised result is returned.
    EXPECT_NE(nullptr, c);
    if (c) {
        c->convert(&value, &result);
    }
    return result;
}

TEST(ConversionTable, ConvertersFollowTheOrdinaryConversions)
{
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments. -1 becomes 2^32 - 1.
    EXPECT_EQ(4294967295u, (convert<int, unsigned int>(-1)));
    // The fraction is dropped towards zero, so 2.9 gives 2 and -2.9 gives -2, not -3.
    EXPECT_EQ(2, (convert<double, short>(2.9)));
    EXPECT_EQ(-2, (convert<double, short>(-2.9)));
    EXPECT_EQ(static_cast<float>(0.1), (convert<double, float>(0.1)));
    EXPECT_EQ(5.0, (convert<unsigned int, double>(5u)));
    EXPECT_EQ(static_cast<signed char>(-3), (convert<char, signed char>(static_cast<char>(-3))));
    EXPECT_EQ(std::string("abc"), (convert<lyr::String, std::string>(lyr::String("abc"))));
    EXPECT_EQ(lyr::String("abc"), (convert<std::string, lyr::String>(std::string("abc"))));
}

// A floating value outside an integer target's range saturates instead of being undefined.
TEST(ConversionTable, FloatingOutOfRangeSaturates)
{
    EXPECT_EQ(std::numeric_limits<int>::max(), (convert<double, int>(1e300)));
    EXPECT_EQ(std::numeric_limits<int>::min(), (convert<double, int>(-1e300)));
    EXPECT_EQ(0u, (convert<double, unsigned int>(-5.0)));
    // NaN has no nearest bound to saturate to; it is expected to become 0.
    EXPECT_EQ(0, (convert<double, long long>(std::numeric_limits<double>::quiet_NaN())));
    // Narrowing to float stops at the largest finite float instead of becoming infinity.
    EXPECT_EQ(std::numeric_limits<float>::max(), (convert<double, float>(1e300)));
    EXPECT_EQ(std::numeric_limits<unsigned long long>::max(), (convert<float, unsigned long long>(1e30f)));
}

// Makes deletion observable: the destructor bumps a counter owned by the test, which therefore has
// to outlive the table holding the converter.
struct CountingConverter : lyr::db::AbstractTypeConverter
{
    explicit CountingConverter(int* deleted) : deleted(deleted) {}
    ~CountingConverter() override { ++*deleted; }
    void convert(void*, void*) override {}
    int* deleted;
};

TEST(ConversionTable, AddReplacesAndOwnsConverters)
{
    int deleted = 0;
    {
        ConversionTable table;
        auto* first = new CountingConverter(&deleted);
        auto* second = new CountingConverter(&deleted);
        table.add("int", "double", first);
        EXPECT_EQ(first, table.converter("int", "double"));
        table.add("int", "double", second);
        // Replacing an entry deletes the old converter at once, so first dangles from here on and
        // must not be used again.
        EXPECT_EQ(1, deleted);
        EXPECT_EQ(second, table.converter("int", "double"));
        table.add("my::A", "my::B", new CountingConverter(&deleted));
        // Independent of the process-wide table.
        EXPECT_EQ(nullptr, ConversionTable::ref()->converter("my::A", "my::B"));
        EXPECT_NE(second, ConversionTable::ref()->converter("int", "double"));
    }
    // One deletion came from the replacement; the table's destructor adds second and the my::A
    // converter, making 3.
    EXPECT_EQ(3, deleted);
}

TEST(ConversionTable, CastRules)
{
    struct Row
    {
        const char* name;
        const char* from;
        bool fromObject;
        int fromStars;
        const char* to;
        bool toObject;
        int toStars;
        bool expected;
    };
    // The class records of the test family must exist for the object rows.
    dbtest::Label::globalMetaData();
    dbtest::Sprite::globalMetaData();
    // Columns are type name, whether it is an object class, and number of pointer stars, for
    // source and then target. With equal names the stars decide: int* to int fails, while two
    // stars on both sides pass. Object pointers follow inheritance, so a base works and a sibling
    // does not. Plain values need a converter in the table, and one star on both sides rules that
    // route out for int and double.
    const Row rows[] = {
        {"same name, stars differ", "int", false, 1, "int", false, 0, false},
        {"same name, same stars", "lyr::Label", true, 2, "lyr::Label", true, 2, true},
        {"object pointer to its base", "lyr::Label", true, 1, "lyr::SceneNode", true, 1, true},
        {"object pointer to a sibling", "lyr::Label", true, 1, "lyr::Sprite2D", true, 1, false},
        {"object pointer to the database base", "lyr::Label", true, 1, "lyr::db::Object", true, 1, true},
        {"value through the table", "unsigned int", false, 0, "double", false, 0, true},
        {"no converter to bool", "double", false, 0, "bool", false, 0, false},
        {"object and non-object pointer", "lyr::Label", true, 1, "dbtest::Extra", false, 1, false},
        {"pointers of values", "int", false, 1, "double", false, 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.expected,
                  lyr::db::can_be_casted_from_to(r.from, r.fromObject, r.fromStars, r.to, r.toObject, r.toStars));
    }
}

TEST(ConversionTable, UnknownObjectClassGetsAnEmptyRecord)
{
    auto* registry = lyr::ClassMetaDataContainer::ref();
    const lyr::String undeclared = dbtest::unrecordedClassName("dbtest::NeverDeclared");
    // Must run before the casts below, because asking about an unknown class is what creates its
    // record.
    EXPECT_FALSE(registry->contains(undeclared));
    EXPECT_FALSE(lyr::db::can_be_casted_from_to(undeclared, true, 1, "lyr::Object", true, 1));
    EXPECT_TRUE(registry->contains(undeclared));
    // The new record names no bases, so lyr::Object is refused above, yet the cast to
    // lyr::db::Object is still granted.
    EXPECT_TRUE(lyr::db::can_be_casted_from_to(undeclared, true, 1, "lyr::db::Object", true, 1));
}

} // namespace
