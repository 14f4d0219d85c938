#pragma once

#include "game/jsonwriter.h"

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "db/json.h"

#include <cstddef>
#include <cstdint>

namespace game
{

class Book;

/// The cool-down state of one active artifact.
struct ArtifactSerializedState
{
    /// The effect has been applied and its cool-down runs.
    bool applied_once = false;
    /// Cool-down time already elapsed, ms.
    double elapsed_start_time = 0.0;

    friend bool operator==(const ArtifactSerializedState&, const ArtifactSerializedState&) = default;
};

struct BallState
{
    lyr::Point2D position;
    lyr::Point2D speed;
    double angle = 0.0;
    double angle_speed = 0.0;
    /// The ball's own piece, stored as it came.
    picojson::value active_effects;
};

/// One player shot in flight.
struct OmamoriState
{
    lyr::Point2D position;
    lyr::Point2D speed;
};

struct BulletState
{
    lyr::Point2D constant_part;
    lyr::Point2D amplitude;
    lyr::Point2D period_part;
    lyr::Point2D initial_phase_part;
    double initial_time = 0.0;
    lyr::Point2D position;
    /// The bullet type's number in the bullet registry.
    int32_t type = 0;
    /// The behaviour's own piece, stored as it came.
    picojson::value state;
    double angle = 0.0;
};

/// A falling bonus: definition name, bounce count, position, speed.
using BonusState = lyr::Quadruplet<lyr::String, uint32_t, lyr::Point2D, lyr::Point2D>;

struct CardState
{
    double time = 0.0;
    uint32_t damage_taken = 0;
};

struct PadState
{
    bool is_invincible = true;
    uint32_t lives = 1;
    uint32_t damage_taken = 0;
};

/// Present portals only.
struct PortalState
{
};

struct TurretState
{
    double initial_time = 0.0;
};

/// The saved game: the player's standing in the book and a snapshot of the actors of the level being played.
/// Data only; reads and writes "progressstatus.json".
class ProgressStatus
{
public:
    ProgressStatus();

    /// Writes the status as one JSON object on one line (members in byte order, numbers "%f"); a number that is
    /// not finite is written as 0 with a WARNING naming it. False when the file could not be written, or would take
    /// more than MaxFileSize bytes (with a WARNING); the old file then stays as it was.
    bool save(const lyr::String& path) const;
    /// Reads the first copy that is a saved game of those at the path's places (gameFilePlaces: a relative path in
    /// the working folder, then next to the executable): every member on its own with its default and checks, as
    /// fromJson does, and true is returned. False, the status untouched, when none is (see whyUnreadable; also not
    /// a regular file, larger than MaxFileSize, no JSON). reading, when given, tells the copy read and the copies
    /// that were not, with why.
    bool load(const lyr::String& path, const Book& book, GameFileReading* reading = nullptr);

    /// The status as the JSON object save writes (non-finite numbers already 0, each with its WARNING). A list
    /// longer than its bound below is cut to it, with a WARNING, so that the file reads back.
    picojson::value toJson() const;
    /// Reads every member from a JSON object; false, untouched, with why set, when whyUnreadable finds a reason.
    /// A member of the wrong kind or out of range reads as its default or limit, and one WARNING lists them.
    bool fromJson(const picojson::value& document, unsigned int bookLevelCount, lyr::String* why = nullptr);
    /// Why the document is no saved game for a book of that many levels: not an object, a "level" that is not a
    /// level of the book, marked "valid" without a "level" or with one that is not a whole number (neither checked
    /// against a book without levels), a list longer than its bound, a record of an actor's own piece beyond its
    /// bounds, or a status that save would write in more than MaxFileSize bytes (what is read must read again
    /// once written). Empty when it reads.
    static lyr::String whyUnreadable(const picojson::value& document, unsigned int bookLevelCount);
    /// The same for the file at exactly this path, also not a regular file, larger than MaxFileSize or no JSON;
    /// empty without a file.
    static lyr::String whyUnreadableFile(const lyr::String& path, unsigned int bookLevelCount);

    /// The most records each saved list holds: what a level can have at once, with a wide margin (the pools grow
    /// on demand, so none of them sets a bound).
    static constexpr size_t MaxArtifacts = 256;
    static constexpr size_t MaxBallEffects = 64;
    static constexpr size_t MaxShots = 1000;
    static constexpr size_t MaxBullets = 10000;
    static constexpr size_t MaxBonuses = 1000;
    /// Each of the cards, pads, portals and turrets.
    static constexpr size_t MaxLevelObjects = 1000;
    static constexpr size_t MaxBosses = 8;
    static constexpr size_t MaxRockets = 1000;
    static constexpr size_t MaxTasks = 1000;
    /// The most values (numbers, texts, flags, nulls, lists and objects alike) one record of an actor's own piece
    /// holds, by list, and how deep one nests (the record itself is 1): what the game writes there, with a wide
    /// margin. A larger record makes the file unreadable.
    static constexpr size_t MaxBossValues = 4096;
    static constexpr size_t MaxRocketValues = 64;
    static constexpr size_t MaxTaskValues = 256;
    static constexpr size_t MaxBulletStateValues = 64;
    static constexpr size_t MaxBallEffectValues = 4096;
    static constexpr size_t MaxRecordDepth = 8;
    /// The most values all those records hold together, counted alike when read and written (a bullet without a
    /// behaviour's piece, missing or null, holds none): every list full with the records the game writes holds
    /// about 115,000 (a bullet's behaviour holds up to 10, and 10,000 bullets make most of them).
    static constexpr size_t MaxRecordValuesInAll = 262144;
    /// A file larger than this is not read: every list full, with records as large as the game writes them, makes
    /// about 5.3 MB (6 to 7 MB with numbers of more digits). Nor is one that save would write larger than this.
    static constexpr uintmax_t MaxFileSize = 8u * 1024u * 1024u;

    static picojson::value saveList(const lyr::Vector<uint32_t>& list);
    static lyr::Vector<uint32_t> loadList(const picojson::value* value);

    static picojson::value saveArtifactSerializedState(const ArtifactSerializedState& state,
                                                       const lyr::String& where = "artifact_states");
    static picojson::value saveArtifactSerializedStates(const lyr::Vector<ArtifactSerializedState>& states);
    static ArtifactSerializedState loadArtifactSerializedState(const picojson::value* value);
    static lyr::Vector<ArtifactSerializedState> loadArtifactSerializedStates(const picojson::value* value);

    static picojson::value saveBallState(const BallState& state);
    static BallState loadBallState(const picojson::value* value);

    static picojson::value saveOmamoriState(const OmamoriState& state, const lyr::String& where = "omamori");
    static picojson::value saveOmamoriStates(const lyr::Vector<OmamoriState>& states);
    static OmamoriState loadOmamoriState(const picojson::value* value);
    static lyr::Vector<OmamoriState> loadOmamoriStates(const picojson::value* value);

    static picojson::value saveBulletState(const BulletState& state, const lyr::String& where = "bullets");
    static picojson::value saveBulletStates(const lyr::Vector<BulletState>& states);
    static BulletState loadBulletState(const picojson::value* value);
    static lyr::Vector<BulletState> loadBulletStates(const picojson::value* value);

    static picojson::value saveBonusState(const BonusState& state, const lyr::String& where = "bonuses");
    static picojson::value saveBonusStates(const lyr::Vector<BonusState>& states);
    static BonusState loadBonusState(const picojson::value* value);
    static lyr::Vector<BonusState> loadBonusStates(const picojson::value* value);

    static picojson::value saveCardStates(const lyr::Hash<lyr::String, CardState>& cards);
    static lyr::Hash<lyr::String, CardState> loadCardStates(const picojson::value* value);
    static picojson::value savePadStates(const lyr::Hash<lyr::String, PadState>& pads);
    static lyr::Hash<lyr::String, PadState> loadPadStates(const picojson::value* value);
    static picojson::value savePortalStates(const lyr::Hash<lyr::String, PortalState>& portals);
    static lyr::Hash<lyr::String, PortalState> loadPortalStates(const picojson::value* value);
    static picojson::value saveTurretStates(const lyr::Hash<lyr::String, TurretState>& turrets);
    static lyr::Hash<lyr::String, TurretState> loadTurretStates(const picojson::value* value);

    /// Position of the level in the whole book, from 0.
    uint32_t m_level = 0;
    uint32_t m_life_count = 5;
    uint32_t m_initial_life_count = 5;
    uint32_t m_bomb_count = 3;
    uint32_t m_score = 0;
    uint32_t m_combo_count = 0;
    bool m_has_repel_ball_field = false;
    /// One per active artifact.
    lyr::Vector<ArtifactSerializedState> m_artifact_states;
    lyr::Vector<uint32_t> m_active_artifacts;
    lyr::Vector<uint32_t> m_passive_artifacts;
    /// Index into the active artifacts.
    uint32_t m_current_artifact = 0;
    /// Screen size when the status was saved.
    lyr::Size2D m_save_resolution;
    /// Centre of the player's sprite.
    lyr::Point2D m_player_position;
    BallState m_ball;
    lyr::Vector<OmamoriState> m_omamori;
    /// Emitting, elapsed time in ms.
    lyr::Pair<bool, double> m_snow;
    lyr::Vector<BulletState> m_bullets;
    lyr::Vector<BonusState> m_bonuses;
    lyr::Hash<lyr::String, CardState> m_cards;
    lyr::Hash<lyr::String, PadState> m_pads;
    lyr::Hash<lyr::String, PortalState> m_portals;
    lyr::Hash<lyr::String, TurretState> m_turrets;
    uint32_t m_continues = 0;
    /// A level has been saved and can be continued.
    bool m_valid = false;
    bool m_has_played_story = false;
    /// The actors' own pieces, stored as they came (null until something is stored).
    picojson::value m_bosses;
    picojson::value m_artifact_rockets;
    picojson::value m_tasks;
};

} // namespace game
