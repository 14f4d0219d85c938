/*
 * Converts layout lengths, cells and dialogue phrases between C++ values and JSON. The first half
 * reads: small helpers check one member each, and the ValueToType readers build a whole value or
 * return an empty Maybe. The second half serves the database: the Load functions pass through
 * loadWithReader to those readers, and the Save functions use the matching JSON builders. Keys
 * must be the same on both sides, because the readers refuse an object that lacks one of them.
 * Null addresses throw InvalidPointer, while unsuitable JSON makes a load return false.
 */
#include "db/valueencodings.h"

#include <cmath>
#include <string>

namespace picojson
{

namespace
{

// Callers can pass the result on unchecked, since readClampedIndex, readNumber and readString test
// for null themselves.
const picojson::value* member(const picojson::value& value, const char* key)
{
    return get_property(value, lyr::String(key));
}

// A number of at least -0.000001 clamped to 0..2: the enumerations' and the unit's rule.
bool readClampedIndex(const picojson::value* value, unsigned int& out)
{
    if (!value || !value->is<double>()) {
        return false;
    }
    const double x = value->get<double>();
    // Written as a negation so that NaN, which fails every ordering comparison, is refused as
    // well. The small margin lets rounding errors below zero through: -0.0000005 reads as 0, -0.5
    // is refused, 1.9 gives 1 and 7 gives 2.
    if (!(x >= -0.000001)) {
        return false;
    }
    // Compared before converting, so that huge numbers never reach an integer conversion.
    out = x >= 3.0 ? 2u : static_cast<unsigned int>(std::trunc(x < 0.0 ? 0.0 : x));
    if (out > 2) {
        out = 2;
    }
    return true;
}

bool readNumber(const picojson::value* value, double& out)
{
    // out is written only on success, so the caller's initial value survives a missing or wrong
    // member.
    if (!value || !value->is<double>()) {
        return false;
    }
    out = value->get<double>();
    return true;
}

bool readString(const picojson::value* value, lyr::String& out)
{
    if (!value || !value->is<std::string>()) {
        return false;
    }
    out = lyr::String(value->get<std::string>());
    return true;
}

template <typename T>
bool read(const picojson::value* value, T& out)
{
    // When the conversion for T gives nothing, the false returned here makes the enclosing cell
    // fail too.
    lyr::Maybe<T> read = to_type<T>(value);
    if (!read.exists()) {
        return false;
    }
    out = read.value();
    return true;
}

} // namespace

lyr::Maybe<lyr::layouts::LengthValue> ValueToType<lyr::layouts::LengthValue>::get(const picojson::value& value)
{
    lyr::Maybe<lyr::layouts::LengthValue> result;
    unsigned int unit = 0;
    double length = 0.0;
    // Both members are required, and the chain stops at the first that fails. A unit of 5 with a
    // value of 12.5 becomes unit 2 and 12.5; a unit alone gives an empty result.
    if (!value.is<picojson::object>() || !readClampedIndex(member(value, "unit"), unit) ||
        !readNumber(member(value, "value"), length)) {
        return result;
    }
    result.setValue(lyr::layouts::LengthValue(static_cast<lyr::layouts::Unit>(unit), length));
    return result;
}

lyr::Maybe<lyr::layouts::SerializableCell> ValueToType<lyr::layouts::SerializableCell>::get(
    const picojson::value& value)
{
    lyr::Maybe<lyr::layouts::SerializableCell> result;
    if (!value.is<picojson::object>()) {
        return result;
    }
    lyr::layouts::SerializableCell cell;
    unsigned int valign = 0;
    unsigned int halign = 0;
    unsigned int stacking = 0;
    // All fifteen members must be present and readable. The cell is local, so one that is only
    // partly filled when the chain stops is dropped and not returned.
    const bool ok = read(member(value, "width"), cell.width) && read(member(value, "height"), cell.height) &&
                    read(member(value, "row_span"), cell.rowSpan) && read(member(value, "col_span"), cell.colSpan) &&
                    readClampedIndex(member(value, "valign"), valign) &&
                    readClampedIndex(member(value, "halign"), halign) &&
                    read(member(value, "children"), cell.children) &&
                    readClampedIndex(member(value, "stacking_type"), stacking) &&
                    readNumber(member(value, "padding_top"), cell.paddingTop) &&
                    readNumber(member(value, "padding_bottom"), cell.paddingBottom) &&
                    readNumber(member(value, "padding_left"), cell.paddingLeft) &&
                    readNumber(member(value, "padding_right"), cell.paddingRight) &&
                    read(member(value, "assigned_area"), cell.assignedArea) && read(member(value, "row"), cell.row) &&
                    read(member(value, "col"), cell.col);
    if (!ok) {
        return result;
    }
    // A span of 0 is accepted and raised to 1, so a cell read here covers at least one row and one
    // column.
    if (cell.rowSpan == 0) {
        cell.rowSpan = 1;
    }
    if (cell.colSpan == 0) {
        cell.colSpan = 1;
    }
    cell.verticalAlignment = static_cast<lyr::layouts::VerticalAlignment>(valign);
    cell.horizontalAlignment = static_cast<lyr::layouts::HorizontalAlignment>(halign);
    cell.stackingType = static_cast<lyr::layouts::StackingType>(stacking);
    result.setValue(cell);
    return result;
}

lyr::Maybe<lyr::Vector<lyr::layouts::SerializableCell>> ValueToType<lyr::Vector<lyr::layouts::SerializableCell>>::get(
    const picojson::value& value)
{
    lyr::Maybe<lyr::Vector<lyr::layouts::SerializableCell>> result;
    // An empty array gives an existing, empty list. Anything that is not an array gives no result
    // at all.
    if (!value.is<picojson::array>()) {
        return result;
    }
    lyr::Vector<lyr::layouts::SerializableCell> cells;
    for (const picojson::value& element : value.get<picojson::array>()) {
        lyr::Maybe<lyr::layouts::SerializableCell> cell = ValueToType<lyr::layouts::SerializableCell>::get(element);
        // One unreadable cell refuses the whole list; the cells read so far go with the local
        // vector.
        if (!cell.exists()) {
            return result;
        }
        cells.push_back(cell.value());
    }
    result.setValue(cells);
    return result;
}

lyr::Maybe<lyr::dialogue::Phrase> ValueToType<lyr::dialogue::Phrase>::get(const picojson::value& value)
{
    lyr::Maybe<lyr::dialogue::Phrase> result;
    lyr::String name;
    lyr::String portrait;
    lyr::String text;
    lyr::String hint;
    double duration = 0.0;
    // The text is stored under "phrase" and the hint under "viewhint". All five members are
    // required, though strings may be empty and the duration may be any number.
    if (!value.is<picojson::object>() || !readString(member(value, "name"), name) ||
        !readString(member(value, "portrait"), portrait) || !readString(member(value, "phrase"), text) ||
        !readString(member(value, "viewhint"), hint) || !readNumber(member(value, "duration"), duration)) {
        return result;
    }
    lyr::dialogue::Phrase phrase;
    phrase.setActorName(name);
    phrase.setActorPortrait(portrait);
    phrase.setPhrase(text);
    phrase.setViewHint(hint);
    phrase.setDuration(duration);
    result.setValue(phrase);
    return result;
}

lyr::Maybe<lyr::Vector<lyr::dialogue::Phrase*>> ValueToType<lyr::Vector<lyr::dialogue::Phrase*>>::get(
    const picojson::value& value)
{
    // The phrases in the result are allocated with new, one per element, and belong to whoever
    // takes the list.
    lyr::Maybe<lyr::Vector<lyr::dialogue::Phrase*>> result;
    if (!value.is<picojson::array>()) {
        return result;
    }
    lyr::Vector<lyr::dialogue::Phrase*> phrases;
    for (const picojson::value& element : value.get<picojson::array>()) {
        lyr::Maybe<lyr::dialogue::Phrase> phrase = ValueToType<lyr::dialogue::Phrase>::get(element);
        if (!phrase.exists()) {
            // The vector holds bare pointers and does not free them, so the phrases made before
            // the unreadable element are deleted by hand.
            for (lyr::dialogue::Phrase* made : phrases) {
                delete made;
            }
            return result;
        }
        phrases.push_back(new lyr::dialogue::Phrase(phrase.value()));
    }
    result.setValue(phrases);
    return result;
}

} // namespace picojson

namespace lyr::db
{

namespace
{

// The common path of the Load functions here. The reader finishes before the target is assigned,
// so refused JSON returns false and leaves the old value at address untouched. T must be the type
// that really lies at address, since the cast cannot check it.
template <typename T>
bool loadWithReader(void* address, const picojson::value& value)
{
    if (!address) {
        throw InvalidPointer();
    }
    lyr::Maybe<T> read = picojson::ValueToType<T>::get(value);
    if (!read.exists()) {
        return false;
    }
    *static_cast<T*>(address) = read.value();
    return true;
}

// Uses the keys the length reader asks for. The unit goes out as its numeric value, so the
// enumerators' values are part of the stored format.
picojson::value lengthJson(const lyr::layouts::LengthValue& length)
{
    picojson::object out;
    out["unit"] = picojson::value(static_cast<double>(length.unit));
    out["value"] = picojson::value(length.value);
    return picojson::value(out);
}

picojson::value number(double x)
{
    // picojson cannot hold these; a cell never has them unless set by hand.
    return picojson::value(std::isfinite(x) ? x : 0.0);
}

// Writes the fifteen members the cell reader requires; leaving one out would make saved cells
// unreadable. A new required member needs a line in both places.
picojson::value cellJson(const lyr::layouts::SerializableCell& cell)
{
    picojson::object out;
    out["width"] = lengthJson(cell.width);
    out["height"] = lengthJson(cell.height);
    out["row_span"] = picojson::value(static_cast<double>(cell.rowSpan));
    out["col_span"] = picojson::value(static_cast<double>(cell.colSpan));
    out["valign"] = picojson::value(static_cast<double>(cell.verticalAlignment));
    out["halign"] = picojson::value(static_cast<double>(cell.horizontalAlignment));
    picojson::array children;
    for (unsigned long long child : cell.children) {
        children.push_back(picojson::value(static_cast<double>(child)));
    }
    out["children"] = picojson::value(children);
    out["stacking_type"] = picojson::value(static_cast<double>(cell.stackingType));
    out["padding_top"] = number(cell.paddingTop);
    out["padding_bottom"] = number(cell.paddingBottom);
    out["padding_left"] = number(cell.paddingLeft);
    out["padding_right"] = number(cell.paddingRight);
    // A copy, because perform takes a pointer to non-const and the cell is const.
    lyr::Rect2D area = cell.assignedArea;
    out["assigned_area"] = Save<lyr::Rect2D>::perform(&area);
    out["row"] = picojson::value(static_cast<double>(cell.row));
    out["col"] = picojson::value(static_cast<double>(cell.col));
    return picojson::value(out);
}

picojson::value phraseJson(const lyr::dialogue::Phrase& phrase)
{
    picojson::object out;
    out["name"] = picojson::value(static_cast<const std::string&>(phrase.actorName()));
    out["portrait"] = picojson::value(static_cast<const std::string&>(phrase.actorPortrait()));
    out["phrase"] = picojson::value(static_cast<const std::string&>(phrase.phrase()));
    out["duration"] = number(phrase.duration());
    out["viewhint"] = picojson::value(static_cast<const std::string&>(phrase.viewHint()));
    return picojson::value(out);
}

} // namespace

bool Load<lyr::layouts::LengthValue>::perform(void* address, const picojson::value& value)
{
    return loadWithReader<lyr::layouts::LengthValue>(address, value);
}

picojson::value Save<lyr::layouts::LengthValue>::perform(void* address)
{
    if (!address) {
        throw InvalidPointer();
    }
    return lengthJson(*static_cast<const lyr::layouts::LengthValue*>(address));
}

bool Load<lyr::layouts::SerializableCell>::perform(void* address, const picojson::value& value)
{
    return loadWithReader<lyr::layouts::SerializableCell>(address, value);
}

picojson::value Save<lyr::layouts::SerializableCell>::perform(void* address)
{
    if (!address) {
        throw InvalidPointer();
    }
    return cellJson(*static_cast<const lyr::layouts::SerializableCell*>(address));
}

bool Load<lyr::Vector<lyr::layouts::SerializableCell>>::perform(void* address, const picojson::value& value)
{
    return loadWithReader<lyr::Vector<lyr::layouts::SerializableCell>>(address, value);
}

picojson::value Save<lyr::Vector<lyr::layouts::SerializableCell>>::perform(void* address)
{
    if (!address) {
        throw InvalidPointer();
    }
    picojson::array out;
    // An empty list is saved as an empty array, which the reader accepts.
    for (const lyr::layouts::SerializableCell& cell :
         *static_cast<const lyr::Vector<lyr::layouts::SerializableCell>*>(address)) {
        out.push_back(cellJson(cell));
    }
    return picojson::value(out);
}

bool Load<lyr::dialogue::Phrase>::perform(void* address, const picojson::value& value)
{
    return loadWithReader<lyr::dialogue::Phrase>(address, value);
}

picojson::value Save<lyr::dialogue::Phrase>::perform(void* address)
{
    if (!address) {
        throw InvalidPointer();
    }
    return phraseJson(*static_cast<const lyr::dialogue::Phrase*>(address));
}

bool Load<lyr::Vector<lyr::dialogue::Phrase*>>::perform(void* address, const picojson::value& value)
{
    return loadWithReader<lyr::Vector<lyr::dialogue::Phrase*>>(address, value);
}

picojson::value Save<lyr::Vector<lyr::dialogue::Phrase*>>::perform(void* address)
{
    if (!address) {
        throw InvalidPointer();
    }
    picojson::array out;
    for (const lyr::dialogue::Phrase* phrase : *static_cast<const lyr::Vector<lyr::dialogue::Phrase*>*>(address)) {
        // A null phrase stops the save with an exception, so no shortened array is returned.
        if (!phrase) {
            throw InvalidPointer();
        }
        out.push_back(phraseJson(*phrase));
    }
    return picojson::value(out);
}

} // namespace lyr::db
