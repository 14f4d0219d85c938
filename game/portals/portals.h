#pragma once

#include "game/portals/portal.h"
#include "game/portals/portaloptions.h"

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "jsglue/callables.h"
#include "threads/timer.h"

#include <functional>
#include <random>
#include <string>
#include <type_traits>

class Game;

namespace lyr
{
class Scene;
class Texture;
namespace db
{
class Database;
class Table;
namespace custom
{
class Object;
}
} // namespace db
namespace jsglue
{
class Context;
}
namespace p2d
{
class Body;
class World;
} // namespace p2d
} // namespace lyr

namespace game
{
class Ball;
class ProgressStatus;
} // namespace game

namespace game::portals
{

/// The portals of the running level, the portal kinds by custom schema name, the running teleports of the ball with
/// their tuning and speed-change strategies, and the portals' saved table; registers game.Portals.
class Portals
{
public:
    /// One running teleport: the ball shrinks at the entry, then grows back at the destination.
    struct State
    {
        game::Ball* ball = nullptr;
        Portal* entry = nullptr;
        Portal* destination = nullptr;
        /// From the start, restarted when the second phase starts.
        lyr::PausableTimer timer;
        double starting_diameter = 0.0;
        /// False while shrinking at the entry, true while growing at the destination.
        bool expanding = false;
        lyr::Point2D starting_velocity{0.0, 0.0};
        double resize_time = 0.0;
        double resize_size = 0.0;
    };
    using Strategy = std::function<lyr::Point2D(const lyr::Point2D&)>;

    /// Seeds the generator and enters the five speed-change strategies.
    Portals();
    Portals(const Portals&) = delete;
    Portals& operator=(const Portals&) = delete;
    /// Deletes every portal, running teleport and kind.
    ~Portals();

    void setGame(Game* game) { m_game = game; }
    Game* game() const { return m_game; }
    /// Registers the eleven natives and builds game.Portals; false with the script's error text on failure.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);
    /// The script text tryInitContext evaluates.
    static const char* groupingSnippet();

    /// Places the level's portals: the "portal_" custom objects of the scene "main" whose schema is a kind with
    /// both looks found, by layer, each anchored to its nearest pivot point (only that point carried to the
    /// window). With a saved game only those its table names. Portals are reused by index; running teleports go.
    void init(lyr::db::Database* database, lyr::Scene* scene, lyr::p2d::World* world, game::ProgressStatus* status);
    /// The custom objects of the table in the scene whose names start with "portal_", lowest cached layer first.
    lyr::Vector<lyr::db::custom::Object*> fetchObjects(lyr::db::Table* table, unsigned long long sceneId) const;
    /// Resolves every active portal's links; call after placing.
    void fetchLinkedPortals();
    /// The kind of that schema, made (with the game's renderer) when there is none.
    PortalOptions* fetchOrCreateOptions(const lyr::String& schema);
    /// The kind of that schema, or null.
    PortalOptions* options(const lyr::String& schema) const { return m_kinds[schema]; }
    /// The active portal with that body / name, or null.
    Portal* portalByBody(lyr::p2d::Body* body) const;
    Portal* portalByName(const lyr::String& name) const;

    /// Starts a teleport of the ball at the entry, unless a running one holds the ball or the entry leads nowhere.
    void tryStartTeleporting(Portal* entry, game::Ball* ball);
    /// Advances every running teleport by at most one phase change; call every frame the game is not paused.
    void process();
    void pause();
    void resume();
    /// Between pause() and resume().
    bool isPaused() const { return m_paused; }
    /// Every pooled portal lets go of its looks, then every kind.
    void reset();
    void renderDebugShapes();
    /// Replaces the saved game's portal table with the active portals' names.
    void save(game::ProgressStatus& status) const;

    /// Unteleportability time (ms), minimum speed, slow-down coefficient, maximum speed, speed-up coefficient; the
    /// speeds at the default resolution.
    void setTeleportProperties(double unteleportabilityTime, double minSpeed, double slowDownCoefficient,
                               double maxSpeed, double speedUpCoefficient);
    /// The ball's teleport cool-down, ms.
    double unteleportabilityTime() const;
    double slowDownCoefficient() const { return m_slow_down; }
    double speedUpCoefficient() const { return m_speed_up; }
    /// The stored speeds carried to the actual resolution by height.
    double minSpeed() const;
    double maxSpeed() const;
    /// The velocity the strategy of that name gives; an unknown name keeps it.
    lyr::Point2D applyStrategy(const lyr::String& name, const lyr::Point2D& velocity);

    /// Sets both only when the sprite options of that name and their texture are found in the default tree.
    void setTextureAndOptionsFromName(lyr::Texture*& texture, lyr::Sprite2D::Options*& options,
                                      const lyr::String& name) const;

    const lyr::Vector<Portal*>& activePortals() const { return m_active; }
    const lyr::Vector<Portal*>& allPortals() const { return m_all; }
    const lyr::Vector<State*>& runningTeleports() const { return m_running; }
    std::mt19937& generator() { return m_generator; }

    /// Script callables: the kind setters take the schema name first, the teleport tuning does not.
    template <typename... A>
    jsglue::Callable* makeOptionsCallable(void (PortalOptions::*method)(A...))
    {
        return new jsglue::VoidLambda<lyr::String, std::decay_t<A>...>(
            [this, method](lyr::String schema, std::decay_t<A>... arguments) {
                (fetchOrCreateOptions(schema)->*method)(arguments...);
            });
    }
    jsglue::Callable* makeAnimationPropertySetter(void (PortalOptions::*method)(const lyr::Vector<lyr::String>&,
                                                                                double))
    {
        return makeOptionsCallable(method);
    }
    template <typename... A>
    jsglue::Callable* makeCallable(void (Portals::*method)(A...))
    {
        return new jsglue::VoidLambda<std::decay_t<A>...>(
            [this, method](std::decay_t<A>... arguments) { (this->*method)(arguments...); });
    }

private:
    void deleteRunningTeleports();

    Game* m_game = nullptr;
    double m_unteleportability_time = 0.0;
    double m_min_speed = 0.0;
    double m_max_speed = 0.0;
    double m_slow_down = 0.0;
    double m_speed_up = 0.0;
    lyr::Vector<Portal*> m_active;
    lyr::Vector<Portal*> m_all;
    lyr::Hash<lyr::p2d::Body*, Portal*> m_by_body;
    lyr::Hash<lyr::String, Portal*> m_by_name;
    lyr::Vector<State*> m_running;
    lyr::PtrHash<lyr::String, PortalOptions> m_kinds;
    std::mt19937 m_generator;
    lyr::Hash<lyr::String, Strategy> m_strategies;
    bool m_paused = false;
};

} // namespace game::portals
