/*
 * Checks how layout lengths, cell records, dialogue phrases and factory-made objects pass between
 * C++ values and picojson. JSON text built by parse and cell goes either through the ValueToType
 * readers, which answer with a Maybe, or through db::Load and db::Save, which work on a pointer to
 * the target. Tables of cases pin which input is accepted, and the round trips compare what comes
 * back with what was saved. Malformed JSON makes Load return false and leaves the target as it
 * was, while a null target pointer throws InvalidPointer.
 */
#include "db/dbobjectfactory.h"
#include "db/valueencodings.h"
#include "storetestclasses.h"

#include <gtest/gtest.h>

#include <cmath>

using lyr::layouts::LengthValue;
using lyr::layouts::SerializableCell;

namespace
{

// A parse error is recorded with EXPECT, so the test is marked failed with the offending text but
// still goes on with whatever value the parser returned.
picojson::value parse(const std::string& text)
{
    std::string error;
    picojson::value value = picojson::parse_string(text, &error);
    EXPECT_EQ(error, "") << text;
    return value;
}

// A cell record with every key; extra members replace or remove keys for a case.
std::string cell(const std::string& overrides = "", const char* without = nullptr)
{
    // The base record is complete and valid, so a case that changes one key is refused because of
    // that key alone.
    picojson::value base = parse(R"({
        "width": {"unit": 1, "value": 10}, "height": {"unit": 2, "value": 50},
        "row_span": 1, "col_span": 2, "valign": 1, "halign": 2, "children": [4, 5],
        "stacking_type": 1, "padding_top": 1, "padding_bottom": 2, "padding_left": 3,
        "padding_right": 4, "assigned_area": "0;0;100;50", "row": 3, "col": 4})");
    // This is a reference into base, so the edits below show up in the text serialized at the end.
    picojson::object& members = base.get<picojson::object>();
    if (!overrides.empty()) {
        const picojson::value replacements = parse(overrides);
        for (const auto& [key, value] : replacements.get<picojson::object>()) {
            // A member is replaced whole, not merged: overriding with {"width": {"unit": 1}} also
            // loses the "value": 10 of the base, which is how the "bad width" case gets an
            // incomplete length.
            members[key] = value;
        }
    }
    // The removal comes after the overrides, so a key named in both ends up absent.
    if (without) {
        members.erase(without);
    }
    return base.serialize();
}

} // namespace

TEST(ValueEncodings, LengthValueReader)
{
    // The rows pin how a numeric unit is read: the fraction is cut off and anything above 2 counts
    // as percents. So 1.9 gives 1, pixels, and both 7 and 1e300 give percents. A negative unit is
    // refused even at -0.5, where cutting the fraction would have given 0. For refused rows the
    // unit and value columns are fillers that the loop doesn't look at.
    struct Case
    {
        const char* name;
        const char* json;
        bool ok;
        lyr::layouts::Unit unit;
        double value;
    } cases[] = {
        {"pixels", R"({"unit": 1, "value": 3})", true, lyr::layouts::LU_Pixels, 3},
        {"unit above 2", R"({"unit": 7, "value": 12.5})", true, lyr::layouts::LU_Percents, 12.5},
        {"huge unit", R"({"unit": 1e300, "value": 1})", true, lyr::layouts::LU_Percents, 1},
        {"truncated unit", R"({"unit": 1.9, "value": 1})", true, lyr::layouts::LU_Pixels, 1},
        {"negative unit", R"({"unit": -0.5, "value": 1})", false, lyr::layouts::LU_Auto, 0},
        {"no value", R"({"unit": 1})", false, lyr::layouts::LU_Auto, 0},
        {"string unit", R"({"unit": "1", "value": 1})", false, lyr::layouts::LU_Auto, 0},
        {"array", "[1, 2]", false, lyr::layouts::LU_Auto, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lyr::Maybe<LengthValue> read = picojson::ValueToType<LengthValue>::get(parse(c.json));
        // ASSERT leaves the test on a mismatch, so value() below is not called on an empty Maybe.
        ASSERT_EQ(read.exists(), c.ok);
        if (c.ok) {
            EXPECT_EQ(read.value().unit, c.unit);
            EXPECT_EQ(read.value().value, c.value);
        }
    }
}

TEST(ValueEncodings, CellReader)
{
    struct Case
    {
        const char* name;
        // A std::string, because cell() returns a temporary; a const char* taken from it would
        // dangle once the table is built.
        std::string json;
        bool ok;
    } cases[] = {
        {"complete", cell(), true},
        {"no children key", cell("", "children"), false},
        {"empty children", cell(R"({"children": []})"), true},
        {"negative child", cell(R"({"children": [-1]})"), false},
        {"missing col", cell("", "col"), false},
        {"bad width", cell(R"({"width": {"unit": 1}})"), false},
        {"padding as text", cell(R"({"padding_top": "1"})"), false},
        {"negative row span", cell(R"({"row_span": -1})"), false},
    };
    // Only acceptance is checked here. The children key has to be present but may hold an empty
    // array, and a negative child or span refuses the record, as does a number given as text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(picojson::ValueToType<SerializableCell>::get(parse(c.json)).exists(), c.ok);
    }

    // Out-of-range numbers that aren't negative are pulled to a usable value instead of refusing
    // the record: spans of 0 become 1, valign 5 becomes bottom, halign 3 right, stacking type 9 no
    // stacking, and row 2.9 is cut to 2.
    lyr::Maybe<SerializableCell> clamped = picojson::ValueToType<SerializableCell>::get(
        parse(cell(R"({"row_span": 0, "col_span": 0, "valign": 5, "halign": 3, "stacking_type": 9, "row": 2.9})")));
    ASSERT_TRUE(clamped.exists());
    EXPECT_EQ(clamped.value().rowSpan, 1u);
    EXPECT_EQ(clamped.value().colSpan, 1u);
    EXPECT_EQ(clamped.value().verticalAlignment, lyr::layouts::LVA_Bottom);
    EXPECT_EQ(clamped.value().horizontalAlignment, lyr::layouts::LHA_Right);
    EXPECT_EQ(clamped.value().stackingType, lyr::layouts::LST_NoStacking);
    EXPECT_EQ(clamped.value().row, 2u);
    // The area comes from the text "0;0;100;50" in the base record. Its corners run around the
    // rectangle: index 1 has x = 100, index 2 has y = 50, and index 3 is back at x = 0.
    const lyr::Rect2D& area = clamped.value().assignedArea;
    EXPECT_EQ(area[1].x(), 100.0);
    EXPECT_EQ(area[2].y(), 50.0);
    EXPECT_EQ(area[3].x(), 0.0);
}

TEST(ValueEncodings, CellsRoundTrip)
{
    lyr::Vector<SerializableCell> cells;
    cells.push_back(picojson::ValueToType<SerializableCell>::get(parse(cell())).value());
    SerializableCell second;
    // An id far beyond 32 bits. It is also above 2^53, but as a power of two it still fits a
    // double exactly, so the comparison after loading can demand equality.
    second.children = {1ull << 60};
    second.width = LengthValue(lyr::layouts::LU_Percents, 0.25);
    cells.push_back(second);

    picojson::value saved = lyr::db::Save<lyr::Vector<SerializableCell>>::perform(&cells);
    lyr::Vector<SerializableCell> loaded;
    // The size and element checks below index into loaded, so a failed load or a wrong count must
    // end the test here.
    ASSERT_TRUE(lyr::db::Load<lyr::Vector<SerializableCell>>::perform(&loaded, saved));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].children, cells[0].children);
    EXPECT_EQ(loaded[0].width, cells[0].width);
    EXPECT_EQ(loaded[0].paddingRight, 4.0);
    EXPECT_EQ(loaded[0].col, 4u);
    EXPECT_TRUE(lyr::equal(loaded[0].assignedArea, cells[0].assignedArea));
    EXPECT_EQ(loaded[1].children, second.children);
    EXPECT_EQ(loaded[1].width, second.width);

    // A refused value leaves the target as it was.
    EXPECT_FALSE(lyr::db::Load<lyr::Vector<SerializableCell>>::perform(&loaded, parse(R"([{"width": 1}])")));
    EXPECT_EQ(loaded.size(), 2u);
    // A null pointer is a caller's mistake and throws, unlike bad JSON, which is reported by the
    // return value.
    EXPECT_THROW(lyr::db::Save<SerializableCell>::perform(nullptr), lyr::db::InvalidPointer);
    EXPECT_THROW(lyr::db::Load<LengthValue>::perform(nullptr, parse("{}")), lyr::db::InvalidPointer);
}

TEST(ValueEncodings, Phrases)
{
    // Used both as a complete record on its own and as an array element in the Load cases further
    // down.
    const char* good = R"({"name": "Ann", "portrait": "ann.png", "phrase": "Hi", "duration": 2, "viewhint": "left"})";
    struct Case
    {
        const char* name;
        std::string json;
        bool ok;
    } cases[] = {
        {"complete", good, true},
        {"no viewhint", R"({"name": "", "portrait": "", "phrase": "", "duration": 1})", false},
        {"duration as text", R"({"name": "", "portrait": "", "phrase": "", "duration": "1", "viewhint": ""})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(picojson::ValueToType<lyr::dialogue::Phrase>::get(parse(c.json)).exists(), c.ok);
    }

    // The second element fails: nothing stays allocated (the leak checker watches), target kept.
    lyr::Vector<lyr::dialogue::Phrase*> phrases;
    EXPECT_FALSE(lyr::db::Load<lyr::Vector<lyr::dialogue::Phrase*>>::perform(
        &phrases, parse(std::string("[") + good + R"(, {"portrait": ""}])")));
    EXPECT_TRUE(phrases.empty());

    // The loaded phrases are allocated by Load and belong to the caller, which deletes them at the
    // end of the test.
    ASSERT_TRUE(lyr::db::Load<lyr::Vector<lyr::dialogue::Phrase*>>::perform(
        &phrases, parse(std::string("[") + good + "," + good + "]")));
    ASSERT_EQ(phrases.size(), 2u);
    EXPECT_EQ(phrases[1]->actorPortrait(), lyr::String("ann.png"));
    EXPECT_EQ(phrases[1]->duration(), 2.0);
    picojson::value saved = lyr::db::Save<lyr::Vector<lyr::dialogue::Phrase*>>::perform(&phrases);
    // Compares parsed values, not text, so spacing and key order in the literal don't matter.
    EXPECT_EQ(saved.get<picojson::array>()[0], parse(good));

    // A null element inside the vector makes Save throw, just as a null pointer to the vector
    // would.
    phrases.push_back(nullptr);
    EXPECT_THROW(lyr::db::Save<lyr::Vector<lyr::dialogue::Phrase*>>::perform(&phrases), lyr::db::InvalidPointer);
    phrases.pop_back();
    for (lyr::dialogue::Phrase* phrase : phrases) {
        delete phrase;
    }
}

namespace
{

// Stands in for an easing function: an object made by its own process-wide factory.
class Easing : public lyr::Object
{
public:
    LYR_CLASS_METADATA("storetest::Easing", lyr::Object)

    static lyr::db::schema::Schema* basicSchema()
    {
        // Built on the first call and then shared by the whole process. It extends the schema of
        // db::Object with the one field period.
        static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
            lyr::db::Object::basicSchema(), {{"period", lyr::db::define_field(&Easing::period)}});
        return schema;
    }
    lyr::db::schema::Schema* schema() const override { return basicSchema(); }

    static lyr::db::ObjectFactory* factory()
    {
        // The initializer runs once, on the first call, so the type is registered a single time
        // however often factory() is asked for. The name given to add is the one Save writes under
        // "type" and Load must find again; the "unknown type" case below shows a name without an
        // entry being refused.
        static lyr::db::ObjectFactory* const instance = [] {
            static lyr::db::ObjectFactory made(true);
            made.add("storetest::Easing", basicSchema(), false, new lyr::db::ObjectFactory::Delegate<Easing>());
            return &made;
        }();
        return instance;
    }

    double period = 0.0;
};

} // namespace

LYR_DB_TYPENAME("storetest::Easing", true, Easing);

namespace lyr::db
{
// Declared inside lyr::db, while the defining macro that follows is used at global scope and takes
// the class name without the star.
LYR_DB_DECLARE_LOAD_SAVE(Easing*);
}
LYR_DB_DEFINE_FACTORY_MADE_POINTER_LOAD_SAVE(Easing)

TEST(ValueEncodings, FactoryMadePointer)
{
    Easing original;
    original.period = 0.3;
    Easing* pointer = &original;
    // Save takes the address of the pointer, not the pointer itself, because the saved type is
    // Easing*.
    picojson::value saved = lyr::db::Save<Easing*>::perform(&pointer);
    EXPECT_EQ(saved.get("type").get<std::string>(), "storetest::Easing");

    Easing* loaded = nullptr;
    ASSERT_TRUE(lyr::db::Load<Easing*>::perform(&loaded, saved));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->period, 0.3);
    // Load made this object on the heap and handed it over, so the test has to delete it.
    delete loaded;

    struct Case
    {
        const char* name;
        const char* json;
    } refused[] = {
        {"unknown type", R"({"type": "storetest::Other"})"},
        {"entry the object refuses", R"({"type": "storetest::Easing", "period": 1})"},
        {"not an object", "[]"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // Starts as a live pointer, not null, so a refused Load that cleared or overwrote its
        // target would be noticed. The object is on the stack and must not be deleted by Load
        // either.
        Easing* kept = &original;
        EXPECT_FALSE(lyr::db::Load<Easing*>::perform(&kept, parse(c.json)));
        EXPECT_EQ(kept, &original);
    }
    // Two kinds of null are told apart: an Easing* that is null saves as JSON null, while a null
    // address of the target throws.
    Easing* none = nullptr;
    EXPECT_TRUE(lyr::db::Save<Easing*>::perform(&none).is<picojson::null>());
    EXPECT_THROW(lyr::db::Load<Easing*>::perform(nullptr, saved), lyr::db::InvalidPointer);
}
