#include "game/progressstatus.h"

#include "game/book.h"
#include "game/config.h"
#include "game/jsonwriter.h"

#include "db/jsonreaders.h"
#include "io/paths.h"
#include "log/log.h"
#include "os/executablepath.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

namespace game
{

namespace
{

const lyr::String FileName = "progressstatus.json";

lyr::String at(const lyr::String& where, const char* member)
{
    return where + "." + member;
}

picojson::value number(double value, const lyr::String& where, const char* member)
{
    return std::isfinite(value) ? picojson::value(value) : jsonNumber(value, at(where, member));
}

picojson::value count(uint32_t value)
{
    return picojson::value(static_cast<double>(value));
}

picojson::value point(const lyr::Point2D& p, const lyr::String& where, const char* member)
{
    // The place is spelt out only for a number that cannot be written.
    const auto coordinate = [&](double value, const char* name) {
        return std::isfinite(value) ? picojson::value(value) : jsonNumber(value, at(at(where, member), name));
    };
    picojson::object object;
    object["x"] = coordinate(p.x(), "x");
    object["y"] = coordinate(p.y(), "y");
    return picojson::value(std::move(object));
}

lyr::String element(const char* list, size_t index)
{
    return lyr::String(list) + "[" + std::to_string(index) + "]";
}

/// The member of an object (const or not); null when value is null or no object, or the member is missing.
template <typename Value>
Value* member(Value* value, const char* key)
{
    if (!value || !value->template is<picojson::object>()) {
        return nullptr;
    }
    auto& members = value->template get<picojson::object>();
    const auto found = members.find(key);
    return found == members.end() ? nullptr : &found->second;
}

/// What fromJson replaced while it reads on this thread: the place being read and the fields found of the wrong
/// kind or out of range. The record readers are public and may run alone: then nothing is noted.
struct Replacements
{
    static constexpr size_t Listed = 10;

    std::vector<std::string> place;
    std::vector<std::string> fields;
    size_t count = 0;
};

thread_local Replacements* t_replacements = nullptr;

/// Notes into the replacements for the time of a scope.
class Recording
{
public:
    explicit Recording(Replacements* replacements) { t_replacements = replacements; }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
    ~Recording() { t_replacements = nullptr; }
};

/// A part of the place being read ("bullets", "[3]"), for the time of a scope.
class Place
{
public:
    explicit Place(const char* name)
    {
        if (t_replacements) {
            t_replacements->place.emplace_back(name);
        }
    }
    explicit Place(size_t index)
    {
        if (t_replacements) {
            // Built in place, as below.
            std::string text = "[";
            text += std::to_string(index);
            text += ']';
            t_replacements->place.push_back(std::move(text));
        }
    }
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place()
    {
        if (t_replacements) {
            t_replacements->place.pop_back();
        }
    }
};

/// The field at the place (and key, when given) was replaced.
void noteReplaced(const char* key = nullptr)
{
    Replacements* replaced = t_replacements;
    if (!replaced) {
        return;
    }
    if (++replaced->count > Replacements::Listed) {
        return;
    }
    std::string field;
    // Appended piece by piece: a literal + string temporary trips a false -Wrestrict of g++ 12 in optimised builds.
    for (const std::string& part : replaced->place) {
        if (!field.empty() && part.front() != '[') {
            field += '.';
        }
        field += part;
    }
    if (key) {
        if (!field.empty()) {
            field += '.';
        }
        field += key;
    }
    replaced->fields.push_back(field);
}

/// A count as the unsigned reader takes it whole: a number from -0.000001 to below 2^32 once truncated.
bool isCount(const picojson::value& value)
{
    if (!value.is<double>()) {
        return false;
    }
    const double number = value.get<double>();
    return std::isfinite(number) && number >= -0.000001 && number < 4294967296.0;
}

uint32_t readCount(const picojson::value* value, const char* key, uint32_t fallback)
{
    const picojson::value* read = member(value, key);
    if (read && !isCount(*read)) {
        noteReplaced(key);
    }
    return readUnsigned(read, fallback);
}

/// A count above the limit reads as the replacement.
uint32_t readCountUpTo(const picojson::value* value, const char* key, uint32_t fallback, uint32_t limit,
                       uint32_t replacement)
{
    const picojson::value* read = member(value, key);
    const uint32_t count = readUnsigned(read, fallback);
    if (read && (!isCount(*read) || count > limit)) {
        noteReplaced(key);
    }
    return count <= limit ? count : replacement;
}

template <typename T>
T readAs(const picojson::value* value, const char* key, const T& fallback)
{
    const picojson::value* read = member(value, key);
    const lyr::Maybe<T> converted = picojson::to_type<T>(read);
    if (read && !converted.exists()) {
        noteReplaced(key);
    }
    return converted.valueOr(fallback);
}

bool readFlag(const picojson::value* value, const char* key, bool fallback)
{
    return readAs<bool>(value, key, fallback);
}

double readReal(const picojson::value* value, const char* key, double fallback)
{
    return readAs<double>(value, key, fallback);
}

lyr::Point2D readPoint(const picojson::value* value, const char* key)
{
    return readAs<lyr::Point2D>(value, key, lyr::Point2D());
}

// A bullet type is a registry number: one outside the signed 32-bit range names no type (-1 is none).
int32_t readType(const picojson::value* value)
{
    const double real = std::trunc(readReal(value, "type", 0.0));
    if (!std::isfinite(real) || real < -2147483648.0 || real > 2147483647.0) {
        noteReplaced("type");
        return -1;
    }
    return static_cast<int32_t>(real);
}

/// Present and not an array: noted.
bool isArray(const picojson::value* value)
{
    if (value && !value->is<picojson::array>()) {
        noteReplaced();
    }
    return value && value->is<picojson::array>();
}

/// A null list, which older saves wrote for a level never saved, reads as empty without a note.
picojson::value arrayOrEmpty(const picojson::value* value)
{
    if (value && value->is<picojson::null>()) {
        return picojson::value(picojson::array());
    }
    return isArray(value) ? *value : picojson::value(picojson::array());
}

/// A list held as null (nothing stored since construction) is written as an empty list, which reads back as one.
picojson::value listOrEmpty(const picojson::value& value)
{
    return value.is<picojson::null>() ? picojson::value(picojson::array()) : value;
}

/// A list of the document, with the most records a level can hold.
struct SavedList
{
    const char* member;
    size_t most;
};

const SavedList SavedLists[] = {
    {"active_artifacts", ProgressStatus::MaxArtifacts},
    {"passive_artifacts", ProgressStatus::MaxArtifacts},
    {"artifact_states", ProgressStatus::MaxArtifacts},
    {"omamori", ProgressStatus::MaxShots},
    {"bullets", ProgressStatus::MaxBullets},
    {"bonuses", ProgressStatus::MaxBonuses},
    {"cards", ProgressStatus::MaxLevelObjects},
    {"pads", ProgressStatus::MaxLevelObjects},
    {"portals", ProgressStatus::MaxLevelObjects},
    {"turrets", ProgressStatus::MaxLevelObjects},
    {"bosses", ProgressStatus::MaxBosses},
    {"artifact_rockets", ProgressStatus::MaxRockets},
    {"tasks", ProgressStatus::MaxTasks},
};

/// The array cut to the most records a level can hold, with a WARNING when records are left out: a longer file
/// would not be read back.
picojson::value atMost(picojson::value value, size_t most, const char* list)
{
    if (!value.is<picojson::array>() || value.get<picojson::array>().size() <= most) {
        return value;
    }
    picojson::array& records = value.get<picojson::array>();
    lyr::log::Log::ref()->warning(fmt::format("{0}: {1} holds {2} records; only the first {3} are saved",
                                              std::string(FileName), list, records.size(), most));
    records.resize(most);
    return value;
}

/// A saved game's file at exactly a path: only a regular file, and never more than a saved game can hold, is read.
GameFile readSavedFile(const lyr::String& path)
{
    return readGameFile(path, ProgressStatus::MaxFileSize, "a saved game");
}

// Tables are written in name order, so that a file does not change with the table's hashing.
template <typename V>
std::vector<const typename lyr::Hash<lyr::String, V>::value_type*> byName(const lyr::Hash<lyr::String, V>& table)
{
    std::vector<const typename lyr::Hash<lyr::String, V>::value_type*> entries;
    entries.reserve(table.size());
    for (const auto& entry : table) {
        entries.push_back(&entry);
    }
    std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    return entries;
}

template <typename V, typename Fill>
picojson::value saveTable(const lyr::Hash<lyr::String, V>& table, const char* list, Fill fill)
{
    picojson::array array;
    array.reserve(table.size());
    size_t index = 0;
    for (const auto* entry : byName(table)) {
        picojson::object object;
        object["name"] = picojson::value(static_cast<const std::string&>(entry->first));
        fill(object, entry->second, element(list, index++));
        array.push_back(picojson::value(std::move(object)));
    }
    return picojson::value(std::move(array));
}

/// Present and not an object: noted as the record at that place.
void noteIfNoObject(const picojson::value& element)
{
    if (!element.is<picojson::object>()) {
        noteReplaced();
    }
}

template <typename V, typename Read>
lyr::Hash<lyr::String, V> loadTable(const picojson::value* value, Read read)
{
    lyr::Hash<lyr::String, V> table;
    if (!isArray(value)) {
        return table;
    }
    const picojson::array& entries = value->get<picojson::array>();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Place place(i);
        noteIfNoObject(entries[i]);
        // A later entry of the same name replaces an earlier one.
        table.insert(readAs<lyr::String>(&entries[i], "name", lyr::String()), read(&entries[i]));
    }
    return table;
}

template <typename R, typename Read>
lyr::Vector<R> loadRecords(const picojson::value* value, Read read)
{
    lyr::Vector<R> records;
    if (!isArray(value)) {
        return records;
    }
    const picojson::array& elements = value->get<picojson::array>();
    records.reserve(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        const Place place(i);
        noteIfNoObject(elements[i]);
        records.push_back(read(&elements[i]));
    }
    return records;
}

template <typename R, typename Save>
picojson::value saveRecords(const lyr::Vector<R>& records, const char* list, Save save)
{
    picojson::array array;
    array.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        array.push_back(save(records[i], element(list, i)));
    }
    return picojson::value(std::move(array));
}

/// The size of one record of an actor's own piece, counted up to a bound.
struct RecordSize
{
    size_t values = 0;
    size_t depth = 0;
};

/// Counts the values under value (itself at depth) into size; stops once either bound is passed.
void measureRecord(const picojson::value& value, size_t depth, size_t most, RecordSize& size)
{
    ++size.values;
    size.depth = std::max(size.depth, depth);
    if (size.values > most || depth > ProgressStatus::MaxRecordDepth) {
        return;
    }
    const auto within = [&] { return size.values <= most && size.depth <= ProgressStatus::MaxRecordDepth; };
    if (value.is<picojson::array>()) {
        for (const picojson::value& element : value.get<picojson::array>()) {
            measureRecord(element, depth + 1, most, size);
            if (!within()) {
                return;
            }
        }
    } else if (value.is<picojson::object>()) {
        for (const auto& member : value.get<picojson::object>()) {
            measureRecord(member.second, depth + 1, most, size);
            if (!within()) {
                return;
            }
        }
    }
}

/// Why the record at place is larger than the game ever writes one there; empty when it is not. The values counted
/// are added to total when given.
lyr::String whyRecordTooLarge(const picojson::value& record, const std::string& place, size_t most,
                              size_t* total = nullptr)
{
    RecordSize size;
    measureRecord(record, 1, most, size);
    if (total) {
        *total += size.values;
    }
    if (size.values > most) {
        return fmt::format("its {0} holds more than the {1} values such a record can hold", place, most);
    }
    if (size.depth > ProgressStatus::MaxRecordDepth) {
        return fmt::format("its {0} nests more than {1} deep", place, ProgressStatus::MaxRecordDepth);
    }
    return lyr::String();
}

/// Calls visit(record, place, most, refused) for every record of the actors' own pieces in a saved game, in the one
/// order and by the one rule by which a read and a write count them: the records of the bosses, the rockets, the tasks
/// and the ball's effects, then each bullet's behaviour. A list that is no array holds none (it reads as empty), and
/// nor does a bullet whose behaviour is missing or null (it is saved as null). On a document that can change, a
/// record for which visit returns false is left out of its list, or, a bullet's behaviour, saved as null: refused
/// says which.
template <typename Value, typename Visit>
void forEachActorRecord(Value& document, Visit visit)
{
    constexpr bool changes = !std::is_const_v<Value>;
    const auto list = [&](Value* records, const char* name, size_t most) {
        if (!records || !records->template is<picojson::array>()) {
            return;
        }
        auto& array = records->template get<picojson::array>();
        picojson::array kept;
        for (size_t i = 0; i < array.size(); ++i) {
            const bool keep = visit(array[i], element(name, i), most, "left out");
            if constexpr (changes) {
                if (keep) {
                    kept.push_back(std::move(array[i]));
                }
            }
        }
        if constexpr (changes) {
            array = std::move(kept);
        }
    };
    list(member(&document, "bosses"), "bosses", ProgressStatus::MaxBossValues);
    list(member(&document, "artifact_rockets"), "artifact_rockets", ProgressStatus::MaxRocketValues);
    list(member(&document, "tasks"), "tasks", ProgressStatus::MaxTaskValues);
    list(member(member(&document, "ball"), "active_effects"), "ball.active_effects",
         ProgressStatus::MaxBallEffectValues);
    Value* bullets = member(&document, "bullets");
    if (!bullets || !bullets->template is<picojson::array>()) {
        return;
    }
    auto& records = bullets->template get<picojson::array>();
    for (size_t i = 0; i < records.size(); ++i) {
        Value* state = member(&records[i], "state");
        if (!state || state->template is<picojson::null>()) {
            continue;
        }
        const bool keep =
            visit(*state, element("bullets", i) + ".state", ProgressStatus::MaxBulletStateValues, "saved as null");
        if constexpr (changes) {
            if (!keep) {
                *state = picojson::value();
            }
        }
    }
}

/// Leaves out, each with a WARNING, the actors' own records that a read would refuse: one larger than the game writes
/// in its list, and those past the total, counted as a read counts them (forEachActorRecord).
void withinRecordBounds(picojson::value& document)
{
    size_t total = 0;
    forEachActorRecord(document, [&total](const picojson::value& record, const std::string& place, size_t most,
                                          const char* refused) {
        size_t values = 0;
        lyr::String why = whyRecordTooLarge(record, place, most, &values);
        if (why.empty()) {
            if (total + values <= ProgressStatus::MaxRecordValuesInAll) {
                total += values;
                return true;
            }
            why = fmt::format("{0} would take the actors' own records past the {1} values a saved game holds", place,
                              ProgressStatus::MaxRecordValuesInAll);
        } else {
            why = why.substr(std::string("its ").size());
        }
        lyr::log::Log::ref()->warning(fmt::format("{0}: {1}: {2}", std::string(FileName), std::string(why), refused));
        return false;
    });
}

} // namespace

ProgressStatus::ProgressStatus() = default;

picojson::value ProgressStatus::saveList(const lyr::Vector<uint32_t>& list)
{
    picojson::array array;
    array.reserve(list.size());
    for (uint32_t value : list) {
        array.push_back(count(value));
    }
    return picojson::value(std::move(array));
}

lyr::Vector<uint32_t> ProgressStatus::loadList(const picojson::value* value)
{
    lyr::Vector<uint32_t> list;
    if (!isArray(value)) {
        return list;
    }
    const picojson::array& elements = value->get<picojson::array>();
    for (size_t i = 0; i < elements.size(); ++i) {
        // Elements that are no count are skipped; the fallback cannot come from a number.
        const picojson::value& element = elements[i];
        if (element.is<double>() && element.get<double>() >= -0.000001 && element.get<double>() < 9223372036854775808.0) {
            list.push_back(readUnsigned(&element, 0));
        }
        if (!isCount(element)) {
            const Place place(i);
            noteReplaced();
        }
    }
    return list;
}

picojson::value ProgressStatus::saveArtifactSerializedState(const ArtifactSerializedState& state,
                                                            const lyr::String& where)
{
    picojson::object object;
    object["applied_once"] = picojson::value(state.applied_once);
    object["elapsed_start_time"] = number(state.elapsed_start_time, where, "elapsed_start_time");
    return picojson::value(std::move(object));
}

picojson::value ProgressStatus::saveArtifactSerializedStates(const lyr::Vector<ArtifactSerializedState>& states)
{
    return saveRecords(states, "artifact_states", &saveArtifactSerializedState);
}

ArtifactSerializedState ProgressStatus::loadArtifactSerializedState(const picojson::value* value)
{
    ArtifactSerializedState state;
    state.applied_once = readFlag(value, "applied_once", false);
    state.elapsed_start_time = readReal(value, "elapsed_start_time", 0.0);
    return state;
}

lyr::Vector<ArtifactSerializedState> ProgressStatus::loadArtifactSerializedStates(const picojson::value* value)
{
    return loadRecords<ArtifactSerializedState>(value, &loadArtifactSerializedState);
}

picojson::value ProgressStatus::saveBallState(const BallState& state)
{
    const lyr::String where = "ball";
    picojson::object object;
    object["position"] = point(state.position, where, "position");
    object["speed"] = point(state.speed, where, "speed");
    object["angle"] = number(state.angle, where, "angle");
    object["angle_speed"] = number(state.angle_speed, where, "angle_speed");
    object["active_effects"] = atMost(listOrEmpty(state.active_effects), MaxBallEffects, "ball.active_effects");
    return picojson::value(std::move(object));
}

BallState ProgressStatus::loadBallState(const picojson::value* value)
{
    BallState state;
    if (!value || !value->is<picojson::object>()) {
        if (value) {
            noteReplaced();
        }
        return state;
    }
    state.angle = readReal(value, "angle", 0.0);
    state.angle_speed = readReal(value, "angle_speed", 0.0);
    state.speed = readPoint(value, "speed");
    state.position = readPoint(value, "position");
    const picojson::value* effects = member(value, "active_effects");
    state.active_effects = effects && !effects->is<picojson::null>() ? *effects : picojson::value(picojson::array());
    return state;
}

picojson::value ProgressStatus::saveOmamoriState(const OmamoriState& state, const lyr::String& where)
{
    picojson::object object;
    object["position"] = point(state.position, where, "position");
    object["speed"] = point(state.speed, where, "speed");
    return picojson::value(std::move(object));
}

picojson::value ProgressStatus::saveOmamoriStates(const lyr::Vector<OmamoriState>& states)
{
    return saveRecords(states, "omamori", &saveOmamoriState);
}

OmamoriState ProgressStatus::loadOmamoriState(const picojson::value* value)
{
    OmamoriState state;
    state.position = readPoint(value, "position");
    state.speed = readPoint(value, "speed");
    return state;
}

lyr::Vector<OmamoriState> ProgressStatus::loadOmamoriStates(const picojson::value* value)
{
    return loadRecords<OmamoriState>(value, &loadOmamoriState);
}

picojson::value ProgressStatus::saveBulletState(const BulletState& state, const lyr::String& where)
{
    picojson::object object;
    object["position"] = point(state.position, where, "position");
    object["initial_time"] = number(state.initial_time, where, "initial_time");
    object["constant_part"] = point(state.constant_part, where, "constant_part");
    object["amplitude"] = point(state.amplitude, where, "amplitude");
    object["period_part"] = point(state.period_part, where, "period_part");
    object["initial_phase_part"] = point(state.initial_phase_part, where, "initial_phase_part");
    object["type"] = picojson::value(static_cast<double>(state.type));
    object["state"] = state.state;
    object["angle"] = number(state.angle, where, "angle");
    return picojson::value(std::move(object));
}

picojson::value ProgressStatus::saveBulletStates(const lyr::Vector<BulletState>& states)
{
    return saveRecords(states, "bullets", &saveBulletState);
}

BulletState ProgressStatus::loadBulletState(const picojson::value* value)
{
    BulletState state;
    state.position = readPoint(value, "position");
    state.constant_part = readPoint(value, "constant_part");
    state.amplitude = readPoint(value, "amplitude");
    state.period_part = readPoint(value, "period_part");
    state.initial_phase_part = readPoint(value, "initial_phase_part");
    state.initial_time = readReal(value, "initial_time", 0.0);
    state.angle = readReal(value, "angle", 0.0);
    state.type = readType(value);
    if (const picojson::value* inner = member(value, "state")) {
        state.state = *inner;
    }
    return state;
}

lyr::Vector<BulletState> ProgressStatus::loadBulletStates(const picojson::value* value)
{
    return loadRecords<BulletState>(value, &loadBulletState);
}

picojson::value ProgressStatus::saveBonusState(const BonusState& state, const lyr::String& where)
{
    picojson::object object;
    object["definition"] = picojson::value(static_cast<const std::string&>(state.first));
    object["bounce_count"] = count(state.second);
    object["position"] = point(state.third, where, "position");
    object["speed"] = point(state.fourth, where, "speed");
    return picojson::value(std::move(object));
}

picojson::value ProgressStatus::saveBonusStates(const lyr::Vector<BonusState>& states)
{
    return saveRecords(states, "bonuses", &saveBonusState);
}

BonusState ProgressStatus::loadBonusState(const picojson::value* value)
{
    BonusState state;
    state.first = readAs<lyr::String>(value, "definition", lyr::String());
    state.second = readCount(value, "bounce_count", 0);
    state.third = readPoint(value, "position");
    state.fourth = readPoint(value, "speed");
    return state;
}

lyr::Vector<BonusState> ProgressStatus::loadBonusStates(const picojson::value* value)
{
    return loadRecords<BonusState>(value, &loadBonusState);
}

picojson::value ProgressStatus::saveCardStates(const lyr::Hash<lyr::String, CardState>& cards)
{
    return saveTable(cards, "cards", [](picojson::object& object, const CardState& card, const lyr::String& where) {
        object["time"] = number(card.time, where, "time");
        object["damage_taken"] = count(card.damage_taken);
    });
}

lyr::Hash<lyr::String, CardState> ProgressStatus::loadCardStates(const picojson::value* value)
{
    return loadTable<CardState>(value, [](const picojson::value* entry) {
        CardState card;
        card.time = readReal(entry, "time", 0.0);
        card.damage_taken = readCount(entry, "damage_taken", 0);
        return card;
    });
}

picojson::value ProgressStatus::savePadStates(const lyr::Hash<lyr::String, PadState>& pads)
{
    return saveTable(pads, "pads", [](picojson::object& object, const PadState& pad, const lyr::String&) {
        object["is_invincible"] = picojson::value(pad.is_invincible);
        object["lives"] = count(pad.lives);
        object["damage_taken"] = count(pad.damage_taken);
    });
}

lyr::Hash<lyr::String, PadState> ProgressStatus::loadPadStates(const picojson::value* value)
{
    return loadTable<PadState>(value, [](const picojson::value* entry) {
        PadState pad;
        pad.is_invincible = readFlag(entry, "is_invincible", true);
        pad.lives = readCount(entry, "lives", 1);
        pad.damage_taken = readCount(entry, "damage_taken", 0);
        return pad;
    });
}

picojson::value ProgressStatus::savePortalStates(const lyr::Hash<lyr::String, PortalState>& portals)
{
    return saveTable(portals, "portals", [](picojson::object&, const PortalState&, const lyr::String&) {});
}

lyr::Hash<lyr::String, PortalState> ProgressStatus::loadPortalStates(const picojson::value* value)
{
    return loadTable<PortalState>(value, [](const picojson::value*) { return PortalState(); });
}

picojson::value ProgressStatus::saveTurretStates(const lyr::Hash<lyr::String, TurretState>& turrets)
{
    return saveTable(turrets, "turrets",
                     [](picojson::object& object, const TurretState& turret, const lyr::String& where) {
                         object["initial_time"] = number(turret.initial_time, where, "initial_time");
                     });
}

lyr::Hash<lyr::String, TurretState> ProgressStatus::loadTurretStates(const picojson::value* value)
{
    return loadTable<TurretState>(value, [](const picojson::value* entry) {
        TurretState turret;
        turret.initial_time = readReal(entry, "initial_time", 0.0);
        return turret;
    });
}

picojson::value ProgressStatus::toJson() const
{
    const lyr::String top = FileName;
    picojson::object object;
    object["current_artifact"] = count(m_current_artifact);
    object["level"] = count(m_level);
    object["life_count"] = count(m_life_count);
    object["initial_life_count"] = count(m_initial_life_count);
    object["bomb_count"] = count(m_bomb_count);
    object["score"] = count(m_score);
    object["combo_count"] = count(m_combo_count);
    object["has_repel_ball_field"] = picojson::value(m_has_repel_ball_field);
    object["continues"] = count(m_continues);
    object["valid"] = picojson::value(m_valid);
    object["has_played_story"] = picojson::value(m_has_played_story);
    object["active_artifacts"] = atMost(saveList(m_active_artifacts), MaxArtifacts, "active_artifacts");
    object["passive_artifacts"] = atMost(saveList(m_passive_artifacts), MaxArtifacts, "passive_artifacts");
    object["artifact_states"] =
        atMost(saveArtifactSerializedStates(m_artifact_states), MaxArtifacts, "artifact_states");
    picojson::object resolution;
    resolution["width"] = number(m_save_resolution.width, "save_resolution", "width");
    resolution["height"] = number(m_save_resolution.height, "save_resolution", "height");
    object["save_resolution"] = picojson::value(std::move(resolution));
    object["player_position"] = point(m_player_position, top, "player_position");
    object["ball"] = saveBallState(m_ball);
    object["omamori"] = atMost(saveOmamoriStates(m_omamori), MaxShots, "omamori");
    picojson::object snow;
    snow["field1"] = picojson::value(m_snow.first);
    snow["field2"] = number(m_snow.second, "snow", "field2");
    object["snow"] = picojson::value(std::move(snow));
    object["bullets"] = atMost(saveBulletStates(m_bullets), MaxBullets, "bullets");
    object["bonuses"] = atMost(saveBonusStates(m_bonuses), MaxBonuses, "bonuses");
    object["cards"] = atMost(saveCardStates(m_cards), MaxLevelObjects, "cards");
    object["pads"] = atMost(savePadStates(m_pads), MaxLevelObjects, "pads");
    object["portals"] = atMost(savePortalStates(m_portals), MaxLevelObjects, "portals");
    object["turrets"] = atMost(saveTurretStates(m_turrets), MaxLevelObjects, "turrets");
    object["bosses"] = atMost(listOrEmpty(m_bosses), MaxBosses, "bosses");
    object["artifact_rockets"] = atMost(listOrEmpty(m_artifact_rockets), MaxRockets, "artifact_rockets");
    object["tasks"] = atMost(listOrEmpty(m_tasks), MaxTasks, "tasks");
    picojson::value document(std::move(object));
    withinRecordBounds(document);
    return document;
}

bool ProgressStatus::save(const lyr::String& path) const
{
    const lyr::String text = writeCompactJson(toJson(), path);
    // Written larger, the file would be refused at the next start: the last save stays instead.
    if (text.size() > MaxFileSize) {
        lyr::log::Log::ref()->warning(
            fmt::format("{0}: not saved: it would take {1} bytes, more than the {2} a saved game can; the file is "
                        "left as it is",
                        std::string(FileName), text.size(), MaxFileSize));
        return false;
    }
    return saveFile(path, text);
}

namespace
{

/// The actors' own pieces, held as they came and written again as they are: each record within what the game
/// itself stores there, and all of them together too, so that a save never holds more than the game wrote.
lyr::String whyRecordsTooLarge(const picojson::value& document)
{
    size_t total = 0;
    lyr::String why;
    forEachActorRecord(document, [&](const picojson::value& record, const std::string& place, size_t most,
                                     const char*) {
        if (why.empty()) {
            why = whyRecordTooLarge(record, place, most, &total);
        }
        return why.empty();
    });
    if (why.empty() && total > ProgressStatus::MaxRecordValuesInAll) {
        return fmt::format("its actors' own records hold {0} values, more than the {1} a level's records can hold",
                           total, ProgressStatus::MaxRecordValuesInAll);
    }
    return why;
}

/// Why the document is no saved game, before its members are read.
lyr::String whyMalformed(const picojson::value& document, unsigned int bookLevelCount)
{
    if (!document.is<picojson::object>()) {
        return "it is not a JSON object";
    }
    // A book without levels plays nothing: every level reads as 0 there.
    const picojson::value* level = picojson::get_property(document, "level");
    if (level && bookLevelCount > 0) {
        if (!level->is<double>()) {
            return "its level is not a number";
        }
        const double number = level->get<double>();
        if (!(number >= -0.000001) || std::trunc(number) >= static_cast<double>(bookLevelCount)) {
            return fmt::format("its level {0} is not in the book of {1} levels", number, bookLevelCount);
        }
    }
    // A save to continue names its level exactly: any other would be built with the saved level's actors.
    const picojson::value* valid = picojson::get_property(document, "valid");
    if (bookLevelCount > 0 && valid && picojson::to_type<bool>(valid).valueOr(false)) {
        if (!level) {
            return "it is marked valid without a level";
        }
        if (level->get<double>() != std::trunc(level->get<double>())) {
            return fmt::format("its level {0} is not a whole number", level->get<double>());
        }
    }
    for (const SavedList& list : SavedLists) {
        const picojson::value* records = picojson::get_property(document, list.member);
        if (records && records->is<picojson::array>() && records->get<picojson::array>().size() > list.most) {
            return fmt::format("its {0} hold {1} records, more than the {2} a level can hold", list.member,
                               records->get<picojson::array>().size(), list.most);
        }
    }
    const picojson::value* effects = member(picojson::get_property(document, "ball"), "active_effects");
    if (effects && effects->is<picojson::array>() &&
        effects->get<picojson::array>().size() > ProgressStatus::MaxBallEffects) {
        return fmt::format("its ball.active_effects hold {0} records, more than the {1} a ball can hold",
                           effects->get<picojson::array>().size(), ProgressStatus::MaxBallEffects);
    }
    return whyRecordsTooLarge(document);
}

/// Reads every member of a document whyMalformed accepts into the status; what was replaced is returned.
Replacements readInto(ProgressStatus& status, const picojson::value& document, unsigned int bookLevelCount)
{
    Replacements replaced;
    {
        Recording recording(&replaced);
        const auto get = [&document](const char* key) { return picojson::get_property(document, key); };
        const picojson::value* top = &document;

        // Checked above: a level outside the book never reaches here.
        status.m_level = bookLevelCount > 0 ? readUnsigned(get("level"), 0) : 0;
        status.m_life_count = readCountUpTo(top, "life_count", 5, 1000, 1000);
        status.m_has_repel_ball_field = readFlag(top, "has_repel_ball_field", false);
        status.m_initial_life_count = readCountUpTo(top, "initial_life_count", 5, 99, 5);
        status.m_bomb_count = readCountUpTo(top, "bomb_count", 3, 1000, 1000);
        status.m_combo_count = readCount(top, "combo_count", 0);
        status.m_current_artifact = readCount(top, "current_artifact", 0);
        status.m_score = readCount(top, "score", 0);
        status.m_valid = readFlag(top, "valid", false);
        status.m_has_played_story = readFlag(top, "has_played_story", false);
        status.m_continues = readCount(top, "continues", 0);
        const auto inPlace = [](const char* name, auto read) {
            const Place place(name);
            return read();
        };
        status.m_active_artifacts =
            inPlace("active_artifacts", [&] { return ProgressStatus::loadList(get("active_artifacts")); });
        status.m_passive_artifacts =
            inPlace("passive_artifacts", [&] { return ProgressStatus::loadList(get("passive_artifacts")); });
        status.m_artifact_states = inPlace("artifact_states", [&] {
            return ProgressStatus::loadArtifactSerializedStates(get("artifact_states"));
        });
        if (get("artifact_states") && status.m_artifact_states.size() != status.m_active_artifacts.size()) {
            noteReplaced("artifact_states");
        }
        status.m_artifact_states.resize(status.m_active_artifacts.size());
        status.m_save_resolution = readAs<lyr::Size2D>(top, "save_resolution", lyr::Size2D());
        status.m_player_position = readPoint(top, "player_position");
        status.m_snow = readAs<lyr::Pair<bool, double>>(top, "snow", lyr::Pair<bool, double>{false, 0.0});
        status.m_ball = inPlace("ball", [&] { return ProgressStatus::loadBallState(get("ball")); });
        status.m_omamori = inPlace("omamori", [&] { return ProgressStatus::loadOmamoriStates(get("omamori")); });
        status.m_bullets = inPlace("bullets", [&] { return ProgressStatus::loadBulletStates(get("bullets")); });
        status.m_bonuses = inPlace("bonuses", [&] { return ProgressStatus::loadBonusStates(get("bonuses")); });
        status.m_cards = inPlace("cards", [&] { return ProgressStatus::loadCardStates(get("cards")); });
        status.m_pads = inPlace("pads", [&] { return ProgressStatus::loadPadStates(get("pads")); });
        status.m_portals = inPlace("portals", [&] { return ProgressStatus::loadPortalStates(get("portals")); });
        status.m_turrets = inPlace("turrets", [&] { return ProgressStatus::loadTurretStates(get("turrets")); });
        status.m_bosses = inPlace("bosses", [&] { return arrayOrEmpty(get("bosses")); });
        status.m_artifact_rockets =
            inPlace("artifact_rockets", [&] { return arrayOrEmpty(get("artifact_rockets")); });
        status.m_tasks = inPlace("tasks", [&] { return arrayOrEmpty(get("tasks")); });
    }
    return replaced;
}

/// Why the status, as save would write it, is larger than a saved game that is read: what the game accepts, it
/// must read again after writing it (numbers take six decimals, a text's control characters six bytes each).
lyr::String whyWrittenTooLarge(const ProgressStatus& status)
{
    const size_t written = writeCompactJson(status.toJson(), FileName).size();
    if (written > ProgressStatus::MaxFileSize) {
        return fmt::format("it would be written back at {0} bytes, more than the {1} a saved game can", written,
                           ProgressStatus::MaxFileSize);
    }
    return lyr::String();
}

} // namespace

lyr::String ProgressStatus::whyUnreadable(const picojson::value& document, unsigned int bookLevelCount)
{
    const lyr::String problem = whyMalformed(document, bookLevelCount);
    if (!problem.empty()) {
        return problem;
    }
    ProgressStatus trial;
    readInto(trial, document, bookLevelCount);
    return whyWrittenTooLarge(trial);
}

lyr::String ProgressStatus::whyUnreadableFile(const lyr::String& path, unsigned int bookLevelCount)
{
    const GameFile file = readSavedFile(path);
    if (!file.found || !file.why.empty()) {
        return file.why;
    }
    return whyUnreadable(file.document, bookLevelCount);
}

bool ProgressStatus::fromJson(const picojson::value& document, unsigned int bookLevelCount, lyr::String* why)
{
    lyr::String problem = whyMalformed(document, bookLevelCount);
    ProgressStatus read;
    Replacements replaced;
    if (problem.empty()) {
        replaced = readInto(read, document, bookLevelCount);
        problem = whyWrittenTooLarge(read);
    }
    if (!problem.empty()) {
        if (why) {
            *why = problem;
        }
        return false;
    }
    if (replaced.count > 0) {
        std::string fields;
        for (const std::string& field : replaced.fields) {
            fields += (fields.empty() ? "" : ", ") + field;
        }
        if (replaced.count > replaced.fields.size()) {
            fields += fmt::format(" and {0} more", replaced.count - replaced.fields.size());
        }
        lyr::log::Log::ref()->warning(fmt::format(
            "{0}: {1} field(s) of the wrong kind or out of range read as their defaults or limits: {2}",
            std::string(FileName), replaced.count, fields));
    }
    *this = std::move(read);
    return true;
}

bool ProgressStatus::load(const lyr::String& path, const Book& book, GameFileReading* reading)
{
    GameFileReading found = readFromFirstPlace(path, [&](const lyr::String& place, lyr::String* why) {
        const GameFile file = readSavedFile(place);
        if (!file.found || !file.why.empty()) {
            *why = file.why;
            return false;
        }
        return fromJson(file.document, book.levelCount(), why);
    });
    const bool read = !found.read.empty();
    if (reading) {
        *reading = std::move(found);
    }
    return read;
}

} // namespace game
