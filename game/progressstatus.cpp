#include "game/progressstatus.h"

#include "game/book.h"
#include "game/config.h"
#include "game/jsonwriter.h"

#include "db/jsonreaders.h"
#include "io/files.h"

#include <algorithm>
#include <cmath>
#include <string>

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

const picojson::value* member(const picojson::value* value, const char* key)
{
    return value ? picojson::get_property(*value, key) : nullptr;
}

bool readFlag(const picojson::value* value, bool fallback)
{
    return picojson::to_type<bool>(value).valueOr(fallback);
}

double readReal(const picojson::value* value, double fallback)
{
    return picojson::to_type<double>(value).valueOr(fallback);
}

lyr::Point2D readPoint(const picojson::value* value)
{
    return picojson::to_type<lyr::Point2D>(value).valueOr(lyr::Point2D());
}

// A bullet type is a registry number: one outside the signed 32-bit range names no type (-1 is none).
int32_t readType(const picojson::value* value)
{
    const double real = std::trunc(readReal(value, 0.0));
    if (!std::isfinite(real) || real < -2147483648.0 || real > 2147483647.0) {
        return -1;
    }
    return static_cast<int32_t>(real);
}

picojson::value arrayOrEmpty(const picojson::value* value)
{
    return value && value->is<picojson::array>() ? *value : picojson::value(picojson::array());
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

template <typename V, typename Read>
lyr::Hash<lyr::String, V> loadTable(const picojson::value* value, Read read)
{
    lyr::Hash<lyr::String, V> table;
    if (!value || !value->is<picojson::array>()) {
        return table;
    }
    for (const picojson::value& entry : value->get<picojson::array>()) {
        // A later entry of the same name replaces an earlier one.
        table.insert(picojson::get_property_or_default<lyr::String>(entry, "name", lyr::String()), read(&entry));
    }
    return table;
}

template <typename R, typename Read>
lyr::Vector<R> loadRecords(const picojson::value* value, Read read)
{
    lyr::Vector<R> records;
    if (!value || !value->is<picojson::array>()) {
        return records;
    }
    const picojson::array& elements = value->get<picojson::array>();
    records.reserve(elements.size());
    for (const picojson::value& element : elements) {
        records.push_back(read(&element));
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
    if (!value || !value->is<picojson::array>()) {
        return list;
    }
    for (const picojson::value& element : value->get<picojson::array>()) {
        // Elements that are no count are skipped; the fallback cannot come from a number.
        if (element.is<double>() && element.get<double>() >= -0.000001 && element.get<double>() < 9223372036854775808.0) {
            list.push_back(readUnsigned(&element, 0));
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
    state.applied_once = readFlag(member(value, "applied_once"), false);
    state.elapsed_start_time = readReal(member(value, "elapsed_start_time"), 0.0);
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
    object["active_effects"] = state.active_effects;
    return picojson::value(std::move(object));
}

BallState ProgressStatus::loadBallState(const picojson::value* value)
{
    BallState state;
    if (!value || !value->is<picojson::object>()) {
        return state;
    }
    state.angle = readReal(member(value, "angle"), 0.0);
    state.angle_speed = readReal(member(value, "angle_speed"), 0.0);
    state.speed = readPoint(member(value, "speed"));
    state.position = readPoint(member(value, "position"));
    const picojson::value* effects = member(value, "active_effects");
    state.active_effects = effects ? *effects : picojson::value(picojson::array());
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
    state.position = readPoint(member(value, "position"));
    state.speed = readPoint(member(value, "speed"));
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
    state.position = readPoint(member(value, "position"));
    state.constant_part = readPoint(member(value, "constant_part"));
    state.amplitude = readPoint(member(value, "amplitude"));
    state.period_part = readPoint(member(value, "period_part"));
    state.initial_phase_part = readPoint(member(value, "initial_phase_part"));
    state.initial_time = readReal(member(value, "initial_time"), 0.0);
    state.angle = readReal(member(value, "angle"), 0.0);
    state.type = readType(member(value, "type"));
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
    state.first = picojson::to_type<lyr::String>(member(value, "definition")).valueOr(lyr::String());
    state.second = readUnsigned(member(value, "bounce_count"), 0);
    state.third = readPoint(member(value, "position"));
    state.fourth = readPoint(member(value, "speed"));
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
        card.time = readReal(member(entry, "time"), 0.0);
        card.damage_taken = readUnsigned(member(entry, "damage_taken"), 0);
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
        pad.is_invincible = readFlag(member(entry, "is_invincible"), true);
        pad.lives = readUnsigned(member(entry, "lives"), 1);
        pad.damage_taken = readUnsigned(member(entry, "damage_taken"), 0);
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
        turret.initial_time = readReal(member(entry, "initial_time"), 0.0);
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
    object["active_artifacts"] = saveList(m_active_artifacts);
    object["passive_artifacts"] = saveList(m_passive_artifacts);
    object["artifact_states"] = saveArtifactSerializedStates(m_artifact_states);
    picojson::object resolution;
    resolution["width"] = number(m_save_resolution.width, "save_resolution", "width");
    resolution["height"] = number(m_save_resolution.height, "save_resolution", "height");
    object["save_resolution"] = picojson::value(std::move(resolution));
    object["player_position"] = point(m_player_position, top, "player_position");
    object["ball"] = saveBallState(m_ball);
    object["omamori"] = saveOmamoriStates(m_omamori);
    picojson::object snow;
    snow["field1"] = picojson::value(m_snow.first);
    snow["field2"] = number(m_snow.second, "snow", "field2");
    object["snow"] = picojson::value(std::move(snow));
    object["bullets"] = saveBulletStates(m_bullets);
    object["bonuses"] = saveBonusStates(m_bonuses);
    object["cards"] = saveCardStates(m_cards);
    object["pads"] = savePadStates(m_pads);
    object["portals"] = savePortalStates(m_portals);
    object["turrets"] = saveTurretStates(m_turrets);
    object["bosses"] = m_bosses;
    object["artifact_rockets"] = m_artifact_rockets;
    object["tasks"] = m_tasks;
    return picojson::value(std::move(object));
}

bool ProgressStatus::save(const lyr::String& path) const
{
    return saveFile(path, writeCompactJson(toJson(), path));
}

bool ProgressStatus::fromJson(const picojson::value& document, unsigned int bookLevelCount)
{
    if (!document.is<picojson::object>()) {
        return false;
    }
    const auto get = [&document](const char* key) { return picojson::get_property(document, key); };

    m_level = readUnsigned(get("level"), 0);
    if (m_level >= bookLevelCount) {
        m_level = 0;
    }
    m_life_count = std::min<uint32_t>(readUnsigned(get("life_count"), 5), 1000);
    m_has_repel_ball_field = readFlag(get("has_repel_ball_field"), false);
    m_initial_life_count = readUnsigned(get("initial_life_count"), 5);
    if (m_initial_life_count > 99) {
        m_initial_life_count = 5;
    }
    m_bomb_count = std::min<uint32_t>(readUnsigned(get("bomb_count"), 3), 1000);
    m_combo_count = readUnsigned(get("combo_count"), 0);
    m_current_artifact = readUnsigned(get("current_artifact"), 0);
    m_score = readUnsigned(get("score"), 0);
    m_valid = readFlag(get("valid"), false);
    m_has_played_story = readFlag(get("has_played_story"), false);
    m_continues = readUnsigned(get("continues"), 0);
    m_active_artifacts = loadList(get("active_artifacts"));
    m_passive_artifacts = loadList(get("passive_artifacts"));
    m_artifact_states = loadArtifactSerializedStates(get("artifact_states"));
    m_artifact_states.resize(m_active_artifacts.size());
    m_save_resolution = picojson::to_type<lyr::Size2D>(get("save_resolution")).valueOr(lyr::Size2D());
    m_player_position = readPoint(get("player_position"));
    m_snow = picojson::to_type<lyr::Pair<bool, double>>(get("snow")).valueOr(lyr::Pair<bool, double>{false, 0.0});
    m_ball = loadBallState(get("ball"));
    m_omamori = loadOmamoriStates(get("omamori"));
    m_bullets = loadBulletStates(get("bullets"));
    m_bonuses = loadBonusStates(get("bonuses"));
    m_cards = loadCardStates(get("cards"));
    m_pads = loadPadStates(get("pads"));
    m_portals = loadPortalStates(get("portals"));
    m_turrets = loadTurretStates(get("turrets"));
    m_bosses = arrayOrEmpty(get("bosses"));
    m_artifact_rockets = arrayOrEmpty(get("artifact_rockets"));
    m_tasks = arrayOrEmpty(get("tasks"));
    return true;
}

bool ProgressStatus::load(const lyr::String& path, const Book& book)
{
    const lyr::Maybe<picojson::value> document = lyr::slurpJson(path);
    if (!document.exists()) {
        return false;
    }
    return fromJson(document.value(), book.levelCount());
}

} // namespace game
