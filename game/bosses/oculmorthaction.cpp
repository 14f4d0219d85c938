/*
 * Keeps what the boss's actions share: the boss, the on-finish function, the damage counted so
 * far, and the way through the boss's statics to the scene they draw in. The hooks with empty
 * bodies let a derived action override just the ones it needs.
 */
#include "game/bosses/oculmorthaction.h"

#include "game/bosses/oculmorth.h"
#include "game/bosses/oculmorthstatics.h"
#include "game/gameplayprocess.h"

#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <utility>

namespace game::bosses
{

// A function that does nothing, so there is something to call before the first start or load.
OculMorthAction::OculMorthAction() : m_on_finish([](OculMorth*) {})
{
}

OculMorthAction::~OculMorthAction() = default;

void OculMorthAction::pause()
{
}

void OculMorthAction::resume()
{
}

void OculMorthAction::start(OculMorth* boss, const OnFinish& onFinish)
{
    m_boss = boss;
    OnFinish copy = onFinish;
    // The old function ends up in copy and is destroyed on return, when the member already holds
    // the new one.
    std::swap(m_on_finish, copy);
}

picojson::value OculMorthAction::save() const
{
    return picojson::value(picojson::object());
}

void OculMorthAction::load(OculMorth* boss, const picojson::value&, const lyr::Size2D&, const OnFinish& onFinish)
{
    m_boss = boss;
    OnFinish copy = onFinish;
    std::swap(m_on_finish, copy);
}

void OculMorthAction::process()
{
}

void OculMorthAction::cancel(OculMorth*)
{
}

void OculMorthAction::onIntermediateActionFinished()
{
}

void OculMorthAction::onDamageTaken(unsigned int amount)
{
    // The base start leaves this sum alone, so a derived action that counts per run has to set it
    // to 0 itself.
    m_damage_taken += amount;
}

void OculMorthAction::renderDebugShapes()
{
}

void OculMorthAction::callOnFinish()
{
    // A copy: the function may start this action again, which replaces the stored one.
    const OnFinish done = m_on_finish;
    OculMorth* boss = m_boss;
    if (done) {
        done(boss);
    }
}

Game* OculMorthAction::game() const
{
    return m_process ? m_process->game() : nullptr;
}

lyr::Scene* OculMorthAction::scene() const
{
    const OculMorthStatics* statics = m_boss != nullptr ? m_boss->statics() : nullptr;
    if (statics == nullptr || statics->eyes().empty() || statics->eyes().front() == nullptr) {
        return nullptr;
    }
    return statics->eyes().front()->scene();
}

lyr::Renderer* OculMorthAction::sceneRenderer() const
{
    lyr::Scene* scene = this->scene();
    return scene != nullptr ? scene->renderer() : nullptr;
}

} // namespace game::bosses
