/*
 * Stateless helpers for the walking screens: they store and look up positions by screen size,
 * convert and pick texts, and bind database links. A missing entry falls back to the defaults,
 * null or an empty string.
 */
#include "game/story/walking.h"

#include "game/gamehelpers.h"
#include "utils/cp1251.h"

#include "db/dbdatabase.h"
#include "db/dblink.h"
#include "render/renderer.h"

#include <cmath>
#include <limits>

namespace game::story::walking
{

namespace
{

/// The whole part; a value no int holds (NaN among them) gives none.
bool truncatedInt(double value, int& result)
{
    // Casting a double outside int's range is undefined, so the bounds are tested first. They lie
    // one beyond the limits because the cast truncates: with a 32-bit int, 2147483647.5 passes and
    // gives 2147483647, while 2147483648.0 is refused.
    if (!std::isfinite(value) || value <= std::numeric_limits<int>::min() - 1.0 ||
        value >= std::numeric_limits<int>::max() + 1.0) {
        return false;
    }
    result = static_cast<int>(value);
    return true;
}

} // namespace

void storePositions(PositionsForResolutions& positions, int width, int height, const lyr::Vector<double>& list)
{
    auto found = positions.find(width);
    if (found == positions.end()) {
        positions.insert(width, lyr::Hash<int, lyr::Vector<double>>());
        // The iterator still stands at the end, so the new width is looked up again.
        found = positions.find(width);
    }
    found->second.insert(height, list);
}

const lyr::Vector<double>* positionsFor(const PositionsForResolutions& positions, int width, int height)
{
    const auto byWidth = positions.find(width);
    if (byWidth == positions.end()) {
        return nullptr;
    }
    const auto byHeight = byWidth->second.find(height);
    // The pointer leads into the caller's table and must not be kept across changes to it.
    return byHeight == byWidth->second.end() ? nullptr : &byHeight->second;
}

lyr::Vector<double> currentPositions(const lyr::Vector<double>& defaults, const PositionsForResolutions& positions)
{
    const lyr::Pair<double, double>& actual = ScreenResolution::actualResolution();
    int width = 0;
    int height = 0;
    // A size of 1919.9 by 1080.0 looks for the list stored under 1919 and 1080; there is no
    // nearest match.
    if (truncatedInt(actual.first, width) && truncatedInt(actual.second, height)) {
        if (const lyr::Vector<double>* list = positionsFor(positions, width, height)) {
            return *list;
        }
    }
    return defaults;
}

lyr::Vector<lyr::Vector<lyr::String>> converted(lyr::Vector<lyr::Vector<lyr::String>> texts)
{
    for (lyr::Vector<lyr::String>& entry : texts) {
        // An entry with a single text has nothing to convert. The input must still be UTF-8, so a
        // converted list must not be passed in again.
        if (entry.size() > 1) {
            entry[1] = utf8_to_cp1251(entry[1]);
        }
    }
    return texts;
}

lyr::String textOf(const lyr::Vector<lyr::Vector<lyr::String>>& texts, size_t index, unsigned int language)
{
    if (index >= texts.size() || language >= texts[index].size()) {
        return lyr::String();
    }
    return texts[index][language];
}

void bind(lyr::db::Link& link, lyr::Renderer* renderer, const char* database, const char* table, const char* name)
{
    link.setDatabase(renderer ? renderer->database(database) : nullptr);
    link.setTableName(table);
    // Setting the name forgets the object found before.
    link.setName(name);
}

} // namespace game::story::walking
