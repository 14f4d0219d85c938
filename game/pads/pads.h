#pragma once

#include "game/pads/pad.h"

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "jsglue/callables.h"

class Game;

namespace lyr
{
class Scene;
class Sprite2D;
namespace animations
{
class OptionList;
}
namespace db
{
class Database;
class Table;
} // namespace db
namespace p2d
{
class Body;
class World;
} // namespace p2d
} // namespace lyr

namespace game
{
class ProgressStatus;
}

namespace game::pads
{

/// The pads of the running level, the pad kinds the scripts register, the shared tuning and the pads' saved table.
class Pads
{
public:
    /// A rectangular kind: one animation per damage stage (one reference held on each), the body rectangle in the
    /// sprite area's coordinates, the options that give the sprite its picture.
    struct RectangularPadSettings
    {
        lyr::Vector<lyr::animations::OptionList*> stages;
        lyr::Rect2D rectangle;
        lyr::String options_name;
        bool invincible = true;
        unsigned int life = 1;
    };
    /// A round kind: stage animations as above, the circle body's offset from the pad's position and its radius.
    struct RadialPadSettings
    {
        lyr::Vector<lyr::animations::OptionList*> stages;
        lyr::Point2D center_offset{0.0, 0.0};
        double radius = 0.0;
        bool invincible = true;
        unsigned int life = 1;
    };

    Pads();
    Pads(const Pads&) = delete;
    Pads& operator=(const Pads&) = delete;
    /// Deletes every pad and kind, releasing the animations they hold.
    ~Pads();

    void setGame(Game* game) { m_game = game; }
    Game* game() const { return m_game; }

    /// Reads the tuning from "game.GameplayProcess.*": the restitution starts at 0, a missing key keeps the value
    /// it had. The idle animation is taken once; it registers its round kind under its first frame.
    void init();
    /// Places the level's pads: the "pad_" sprites of the scene "main", by layer, each anchored to its nearest
    /// pivot point (only that point carried to the window). With a saved game only the pads its table names,
    /// with their damage. Pads are reused by index.
    void init(lyr::db::Database* database, lyr::Scene* scene, lyr::p2d::World* world, game::ProgressStatus* status);
    /// The sprites of the table in the scene whose names start with "pad_", lowest cached layer first.
    lyr::Vector<lyr::Sprite2D*> fetchPadSprites(lyr::db::Table* table, unsigned long long sceneId) const;

    void process();
    void pause();
    void resume();
    /// Between pause() and resume().
    bool isPaused() const { return m_paused; }
    void reset();
    void renderDebugShapes();
    /// Replaces the saved game's pad table with the pads that are not dying.
    void save(game::ProgressStatus& status) const;
    /// The active pad with that body, or null.
    Pad* getByBody(lyr::p2d::Body* body) const;
    /// Takes the pad out of the active list and the body hash; null is ignored.
    void remove(Pad* pad);
    const lyr::Vector<Pad*>& activePads() const { return m_active; }
    const lyr::Vector<Pad*>& allPads() const { return m_all; }

    /// A looping kind over the frames; an empty frame list registers nothing.
    void addSettingsForRectangularPads(const lyr::Vector<lyr::String>& names, double time,
                                       const lyr::Rect2D& rectangle);
    /// One stage per frame list, registered under the first stage's frames; nothing for no stage, or for fewer
    /// times than stages (a WARNING).
    void addSettingsForDestructibleRectanglePads(const lyr::Vector<lyr::Vector<lyr::String>>& stages,
                                                 const lyr::Vector<double>& times, const lyr::Rect2D& rectangle,
                                                 bool invincible, unsigned int life);
    /// As above for a round kind, registered only when its first frame resolves with its texture.
    void addSettingsForDestructibleRadialPads(const lyr::Vector<lyr::Vector<lyr::String>>& stages,
                                              const lyr::Vector<double>& times, const lyr::Point2D& centerOffset,
                                              double radius, bool invincible, unsigned int life);
    /// The time after a damaging hit during which a pad takes no further damage, ms.
    void setDamageCooldown(double time) { m_damage_cooldown = time; }
    double damageCooldown() const { return m_damage_cooldown; }
    RectangularPadSettings* settingsForRectangularPads(const lyr::String& name) const
    {
        return m_rectangular_by_name[name];
    }
    RadialPadSettings* settingsForRadialPads(const lyr::String& name) const { return m_radial_by_name[name]; }
    /// Every kind registered, in order, replaced ones included.
    const lyr::Vector<RectangularPadSettings*>& rectangularKinds() const { return m_rectangular; }
    const lyr::Vector<RadialPadSettings*>& radialKinds() const { return m_radial; }

    double restitutionCoefficient() const { return m_restitution; }
    double vibrationAmplitude() const { return m_amplitude; }
    double vibrationTime() const { return m_vibration_time; }
    double vibrationCount() const { return m_vibration_count; }
    const lyr::Point2D& defaultCenterOffset() const { return m_default_center_offset; }
    double defaultRadius() const { return m_default_radius; }
    lyr::animations::OptionList* idleAnimation() const { return m_idle_animation; }

    /// A script callable bound to this object that calls the method with the script's arguments in order.
    template <typename... A>
    jsglue::Callable* makeCallable(void (Pads::*method)(A...))
    {
        return new jsglue::VoidLambda<A...>([this, method](A... arguments) { (this->*method)(arguments...); });
    }

private:
    Game* m_game = nullptr;
    lyr::Vector<Pad*> m_active;
    lyr::Vector<Pad*> m_all;
    lyr::Hash<lyr::p2d::Body*, Pad*> m_by_body;
    double m_restitution = 0.0;
    double m_amplitude = 0.0;
    double m_vibration_count = 0.0;
    double m_vibration_time = 0.0;
    lyr::Point2D m_default_center_offset{0.0, 0.0};
    double m_default_radius = 0.0;
    lyr::animations::OptionList* m_idle_animation = nullptr;
    lyr::Vector<RectangularPadSettings*> m_rectangular;
    lyr::Hash<lyr::String, RectangularPadSettings*> m_rectangular_by_name;
    lyr::Vector<RadialPadSettings*> m_radial;
    lyr::Hash<lyr::String, RadialPadSettings*> m_radial_by_name;
    double m_damage_cooldown = 0.0;
    bool m_paused = false;
};

} // namespace game::pads
