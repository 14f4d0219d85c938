/*
 * Composes the names of pointer types and template instances and caches them, returning references
 * that stay valid while other names are added. A template name is looked up through nested maps,
 * keyed by the template name and then by each argument in turn, and is composed only on a miss.
 * Each nesting depth has its own cache and mutex, so pointer lookups do not contend with template
 * lookups.
 */
#include "db/dbtypename.h"

#include <mutex>
#include <unordered_map>

namespace lyr::db::internal
{

namespace
{

// One level of a name cache. unordered_map nodes never move, so references to stored names
// stay valid while other entries are added; entries are never removed.
template <typename V>
using NameLevel = std::unordered_map<lyr::String, V>;

// Depth counts the keys on the way to a name: NestedNames<3> maps a template name to a first
// argument, then to a second argument, then to the composed name.
template <int Depth>
struct NestedNames
{
    using type = NameLevel<typename NestedNames<Depth - 1>::type>;
};

template <>
struct NestedNames<1>
{
    using type = NameLevel<lyr::String>;
};

// Each cache with its lock, built on first use so that a composer called from another unit's
// static initialiser finds it ready.
template <int Depth>
struct NameCache
{
    std::mutex lock;
    typename NestedNames<Depth>::type names;

    static NameCache& instance()
    {
        static NameCache cache;
        return cache;
    }
};

// Joins without blanks: "lyr::Hash" with "int" and "lyr::String" gives
// "lyr::Hash<int,lyr::String>".
lyr::String composeTemplateName(const lyr::String& templateName,
                                std::initializer_list<const lyr::String*> arguments)
{
    lyr::String composed(templateName);
    composed += "<";
    bool first = true;
    for (const lyr::String* argument : arguments) {
        if (!first) {
            composed += ",";
        }
        composed += *argument;
        first = false;
    }
    composed += ">";
    return composed;
}

// Walks the nest by every key but the last and returns the innermost level.
template <typename Level>
Level& descend(Level& level)
{
    return level;
}

template <typename Level, typename... Rest>
auto& descend(Level& level, const lyr::String& key, const Rest&... rest)
{
    // operator[] creates a missing inner level, so even a lookup can modify the maps and must run
    // under the cache's lock.
    return descend(level[key], rest...);
}

// Depth must be the number of arguments plus one, and outerKeys must repeat all arguments but the
// last, in order. The last argument is the key within the innermost level.
template <int Depth, typename... Keys>
const lyr::String& fetchTemplate(const lyr::String& templateName,
                                 std::initializer_list<const lyr::String*> arguments,
                                 const Keys&... outerKeys)
{
    NameCache<Depth>& cache = NameCache<Depth>::instance();
    // The mutex is not recursive. Nested names do not take it twice, because the argument names
    // arrive here already composed.
    std::lock_guard<std::mutex> guard(cache.lock);
    auto& innermost = descend(cache.names, templateName, outerKeys...);
    // Needs at least one argument, since the element before end() is dereferenced.
    const lyr::String& last = **(arguments.end() - 1);
    auto found = innermost.find(last);
    if (found == innermost.end()) {
        found = innermost.emplace(last, composeTemplateName(templateName, arguments)).first;
    }
    return found->second;
}

} // namespace

const lyr::String& fetchTypeNameForPointer(const lyr::String& name)
{
    NameCache<1>& cache = NameCache<1>::instance();
    std::lock_guard<std::mutex> guard(cache.lock);
    auto found = cache.names.find(name);
    if (found == cache.names.end()) {
        // Stars add up one level at a time: "int" gives "int *", and passing that in gives "int *
        // *".
        found = cache.names.emplace(name, name + " *").first;
    }
    return found->second;
}

const lyr::String& fetchTypeNameForTemplate1(const lyr::String& templateName, const lyr::String& a1)
{
    return fetchTemplate<2>(templateName, {&a1});
}

const lyr::String& fetchTypeNameForTemplate2(const lyr::String& templateName, const lyr::String& a1,
                                             const lyr::String& a2)
{
    return fetchTemplate<3>(templateName, {&a1, &a2}, a1);
}

const lyr::String& fetchTypeNameForTemplate3(const lyr::String& templateName, const lyr::String& a1,
                                             const lyr::String& a2, const lyr::String& a3)
{
    return fetchTemplate<4>(templateName, {&a1, &a2, &a3}, a1, a2);
}

const lyr::String& fetchTypeNameForTemplate4(const lyr::String& templateName, const lyr::String& a1,
                                             const lyr::String& a2, const lyr::String& a3,
                                             const lyr::String& a4)
{
    return fetchTemplate<5>(templateName, {&a1, &a2, &a3, &a4}, a1, a2, a3);
}

} // namespace lyr::db::internal
