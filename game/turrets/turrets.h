// Stand-in until subsystem 13: the turret manager with its script registration (nothing to register); it places no turret and saves none.
#pragma once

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
class World;
}
} // namespace lyr

namespace game
{
class ProgressStatus;
}

namespace game::turrets
{

/// The turrets of the running level.
class Turrets
{
public:
    Turrets();
    Turrets(const Turrets&) = delete;
    Turrets& operator=(const Turrets&) = delete;
    ~Turrets();

    void setGame(Game* game) { m_game = game; }
    void init(lyr::db::Database* database, lyr::Scene* scene, lyr::p2d::World* world, game::ProgressStatus* status);
    void process();
    void start();
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    void reset();
    void renderDebugShapes();
    /// Replaces the saved game's turret table.
    void save(game::ProgressStatus& status) const;
    /// Registers the turrets' natives; false with a text in error on failure.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);

private:
    Game* m_game = nullptr;
    bool m_paused = false;
};

} // namespace game::turrets
