// The registration shared by the game's and the gameplay's native tables: rows of a number, a script name and a
// builder bound to the table's owner (the Game, or the GameplayProcess).
#pragma once

#include "plugins/jsglue/context.h"

#include <algorithm>
#include <string>
#include <vector>

namespace game::natives
{

/// The row of that script name, or null.
template <typename Row>
const Row* findRow(const std::vector<Row>& rows, const std::string& name)
{
    auto it = std::find_if(rows.begin(), rows.end(), [&name](const Row& row) { return name == row.name; });
    return it == rows.end() ? nullptr : &*it;
}

/// Makes the row's callable the global function of its name on the context, which owns it.
template <typename Owner, typename Row>
void registerRow(Owner* owner, lyr::jsglue::Context* context, const Row& row)
{
    ::jsglue::AbstractContext::Entry entry(context, false, false);
    context->registerCallable(row.name, row.build(owner), true);
}

/// Registers the rows numbered first to last (both included), in the table's order.
template <typename Owner, typename Row>
void registerRows(const std::vector<Row>& rows, Owner* owner, lyr::jsglue::Context* context, int first, int last)
{
    for (const Row& row : rows) {
        if (row.number >= first && row.number <= last) {
            registerRow(owner, context, row);
        }
    }
}

/// Registers the rows of those names in the order given; false (nothing registered) when a name is not in the table.
template <typename Owner, typename Row>
bool registerRows(const std::vector<Row>& rows, Owner* owner, lyr::jsglue::Context* context,
                  const std::vector<std::string>& names)
{
    std::vector<const Row*> chosen;
    for (const std::string& name : names) {
        const Row* row = findRow(rows, name);
        if (!row) {
            return false;
        }
        chosen.push_back(row);
    }
    for (const Row* row : chosen) {
        registerRow(owner, context, *row);
    }
    return true;
}

} // namespace game::natives
