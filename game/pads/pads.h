// Stand-in until subsystem 13: the pads' settings (kinds kept as given) and restitution coefficient (read from "game.GameplayProcess.padRestitutionCoefficient" by init()) and their script callables; it places no pad and saves none.
#pragma once

#include "game/pads/pad.h"

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "jsglue/callables.h"

class Game;

namespace lyr
{
class Scene;
namespace db
{
class Database;
}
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

/// The pads of the running level.
class Pads
{
public:
    /// The settings of one kind of pad, as given.
    struct Kind
    {
        lyr::Vector<lyr::Vector<lyr::String>> frame_lists;
        lyr::Vector<double> frame_times;
        lyr::Rect2D area;
        lyr::Point2D centre;
        double radius = 0.0;
        bool radial = false;
        bool destructible = false;
        bool flag = false;
        unsigned int count = 0;
    };

    Pads();
    Pads(const Pads&) = delete;
    Pads& operator=(const Pads&) = delete;
    ~Pads();

    void setGame(Game* game) { m_game = game; }
    /// Reads the pads' tuning from the scripts: the restitution coefficient, 0 when missing or not a number.
    void init();
    /// Places the level's pads; with a saved game, as saved.
    void init(lyr::db::Database* database, lyr::Scene* scene, lyr::p2d::World* world, game::ProgressStatus* status);
    void process();
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    void reset();
    void renderDebugShapes();
    /// Replaces the saved game's pad table with the pads that are not dying.
    void save(game::ProgressStatus& status) const;
    Pad* getByBody(lyr::p2d::Body* body) const;
    double restitutionCoefficient() const { return m_restitution; }

    /// A rectangular kind whose look runs the frames in a loop; an empty frame list adds nothing.
    void addSettingsForRectangularPads(const lyr::Vector<lyr::String>& frames, double frameTime,
                                       const lyr::Rect2D& area);
    void addSettingsForDestructibleRectanglePads(const lyr::Vector<lyr::Vector<lyr::String>>& frameLists,
                                                 const lyr::Vector<double>& frameTimes, const lyr::Rect2D& area,
                                                 bool flag, unsigned int count);
    void addSettingsForDestructibleRadialPads(const lyr::Vector<lyr::Vector<lyr::String>>& frameLists,
                                              const lyr::Vector<double>& frameTimes, const lyr::Point2D& centre,
                                              double radius, bool flag, unsigned int count);
    /// The time after a hit during which a pad takes no further damage.
    void setDamageCooldown(double time) { m_damage_cooldown = time; }
    double damageCooldown() const { return m_damage_cooldown; }
    unsigned int kindCount() const { return static_cast<unsigned int>(m_kinds.size()); }
    const lyr::Vector<Kind>& kinds() const { return m_kinds; }

    /// A script callable bound to this object that calls the method with the script's arguments.
    template <typename... A>
    jsglue::Callable* makeCallable(void (Pads::*method)(A...))
    {
        return new jsglue::VoidLambda<A...>([this, method](A... arguments) { (this->*method)(arguments...); });
    }

private:
    Game* m_game = nullptr;
    bool m_paused = false;
    double m_restitution = 0.0;
    double m_damage_cooldown = 0.0;
    lyr::Vector<Kind> m_kinds;
};

} // namespace game::pads
