/*
 * Turns a JSON value into indented text by recursion: objects and arrays are laid out here, while
 * keys and finite scalars go through picojson's serializer, which does the escaping and number
 * formatting. Both public forms start at depth 0 and only append, so text already in the string
 * stays in front.
 */
#include "db/jsonlayout.h"

#include <cmath>

namespace lyr::db
{

namespace
{

void indent(std::string& out, int depth)
{
    out.append(static_cast<size_t>(depth) * 4, ' ');
}

void writeScalar(const picojson::value& value, std::string& out)
{
    if (value.is<double>() && !std::isfinite(value.get<double>())) {
        // picojson refuses to write these; a database file holds null in their place.
        out += "null";
        return;
    }
    value.serialize(std::back_inserter(out));
}

void writeValue(const picojson::value& value, int depth, std::string& out)
{
    if (value.is<picojson::object>()) {
        const picojson::object& members = value.get<picojson::object>();
        out += "{\n";
        // With no members neither the loop nor the break after it writes anything, so the second
        // line break of the empty form comes from here.
        if (members.empty()) {
            out += '\n';
        }
        bool first = true;
        for (const auto& [key, member] : members) {
            if (!first) {
                out += ",\n";
            }
            first = false;
            indent(out, depth + 1);
            // Serialized as a JSON string so that quotes and control characters in a key come out
            // escaped.
            picojson::value(key).serialize(std::back_inserter(out));
            out += ':';
            writeValue(member, depth + 1, out);
        }
        if (!members.empty()) {
            out += '\n';
        }
        indent(out, depth);
        out += '}';
    } else if (value.is<picojson::array>()) {
        const picojson::array& elements = value.get<picojson::array>();
        out += '[';
        bool first = true;
        for (const picojson::value& element : elements) {
            if (!first) {
                out += ',';
            }
            first = false;
            out += '\n';
            indent(out, depth + 1);
            writeValue(element, depth + 1, out);
        }
        // Unconditional, unlike the break that closes an object, so an empty array needs no branch
        // of its own.
        out += '\n';
        indent(out, depth);
        out += ']';
    } else {
        writeScalar(value, out);
    }
}

} // namespace

void writeIndentedJson(const picojson::value& value, std::string& out)
{
    writeValue(value, 0, out);
}

std::string writeIndentedJson(const picojson::value& value)
{
    std::string out;
    writeValue(value, 0, out);
    return out;
}

} // namespace lyr::db
