#pragma once

#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"

namespace lyr
{
class Renderer;
namespace db
{
class Link;
}
} // namespace lyr

namespace game::story::walking
{

/// x positions by screen width, then by screen height.
using PositionsForResolutions = lyr::Hash<int, lyr::Hash<int, lyr::Vector<double>>>;

/// Stores the list under that width and height, replacing only that pair's list.
void storePositions(PositionsForResolutions& positions, int width, int height, const lyr::Vector<double>& list);
/// The list stored for that pair, or null.
const lyr::Vector<double>* positionsFor(const PositionsForResolutions& positions, int width, int height);
/// The list for the actual resolution (width and height truncated) when one is stored, else the defaults.
lyr::Vector<double> currentPositions(const lyr::Vector<double>& defaults, const PositionsForResolutions& positions);
/// The texts with the second (Russian) text of every entry converted to code page 1251.
lyr::Vector<lyr::Vector<lyr::String>> converted(lyr::Vector<lyr::Vector<lyr::String>> texts);
/// texts[index] in the language; empty when either is missing.
lyr::String textOf(const lyr::Vector<lyr::Vector<lyr::String>>& texts, size_t index, unsigned int language);
/// Points the link at the named object of the renderer's database of that name, forgetting the object found before.
void bind(lyr::db::Link& link, lyr::Renderer* renderer, const char* database, const char* table, const char* name);

} // namespace game::story::walking
