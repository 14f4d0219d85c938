// Stand-in until subsystem 13: what a level gives its cards (the game, the main scene, the world), filled and returned in one chain; it leaves out nothing of the real record.
#pragma once

class Game;

namespace lyr
{
class Scene;
namespace p2d
{
class World;
}
} // namespace lyr

namespace game::cards
{

/// The level's game, scene and world for Cards::init.
class CardSettings
{
public:
    CardSettings() = default;

    CardSettings& game(Game* game)
    {
        m_game = game;
        return *this;
    }
    CardSettings& scene(lyr::Scene* scene)
    {
        m_scene = scene;
        return *this;
    }
    CardSettings& world(lyr::p2d::World* world)
    {
        m_world = world;
        return *this;
    }

    Game* game() const { return m_game; }
    lyr::Scene* scene() const { return m_scene; }
    lyr::p2d::World* world() const { return m_world; }

private:
    Game* m_game = nullptr;
    lyr::Scene* m_scene = nullptr;
    lyr::p2d::World* m_world = nullptr;
};

} // namespace game::cards
