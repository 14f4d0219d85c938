#include "game/gameplayprocess.h"

#include "game/game.h"

#include "p2d/body.h"
#include "p2d/walls.h"
#include "p2d/world.h"
#include "p2d/worldsteptask.h"
#include "render/renderer.h"
#include "render/settings.h"

void GameplayProcess::createWorld()
{
    m_world = new lyr::p2d::World();
    m_world->addRef();
    m_world->addGroup("boss");
    m_world->addGroup("artifact_rocket");
    m_world_step = new lyr::p2d::WorldStepTask(m_world, m_game->renderer());
}

void GameplayProcess::freeWorld()
{
    delete m_world_step;
    m_world_step = nullptr;
    // The walls belong to the level of this world; otherwise each level build would leave its walls behind.
    if (m_walls != nullptr) {
        m_walls->delRef();
        m_walls = nullptr;
    }
    if (m_world != nullptr) {
        m_world->delRef();
        m_world = nullptr;
    }
}

void GameplayProcess::recreateWorld()
{
    freeWorld();
    createWorld();
}

void GameplayProcess::createWalls()
{
    const double offset = m_game->evalAndGet<double>("game.GameplayProcess.topWallOffset").valueOr(0.0);
    const lyr::Settings* settings = m_game->renderer()->settings();
    auto* walls = new lyr::p2d::Walls(settings->width(), settings->height() - offset, 0);
    walls->addRef();
    m_world->addGroup("walls");
    for (lyr::p2d::Body* body : walls->bodies()) {
        m_world->addBodyToGroup("walls", body);
    }
    if (m_walls != nullptr) {
        m_walls->delRef();
    }
    m_walls = walls;
}
