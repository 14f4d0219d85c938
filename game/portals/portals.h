// Stand-in until subsystem 13: the portal manager with its script registration (nothing to register); it places no portal and saves none.
#pragma once

#include "game/portals/portal.h"

#include <string>

class Game;

namespace lyr
{
class Scene;
namespace db
{
class Database;
}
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

/// The portals of the running level.
class Portals
{
public:
    Portals();
    Portals(const Portals&) = delete;
    Portals& operator=(const Portals&) = delete;
    ~Portals();

    void setGame(Game* game) { m_game = game; }
    void init(lyr::db::Database* database, lyr::Scene* scene, lyr::p2d::World* world, game::ProgressStatus* status);
    /// Links each portal to its partner after placement.
    void fetchLinkedPortals();
    void process();
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    void reset();
    void renderDebugShapes();
    /// Replaces the saved game's portal table.
    void save(game::ProgressStatus& status) const;
    Portal* portalByBody(lyr::p2d::Body* body) const;
    /// The ball's teleport cool-down, ms.
    double unteleportabilityTime() const;
    /// Starts moving the ball through the portal.
    void tryStartTeleporting(Portal* portal, game::Ball* ball);
    /// Registers the portal natives and builds game.Portals; false with a text in error on failure.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);

private:
    Game* m_game = nullptr;
    bool m_paused = false;
};

} // namespace game::portals
