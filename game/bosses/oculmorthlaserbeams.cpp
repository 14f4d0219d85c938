/*
 * Carries the work that laser attacks share: putting a fixed set of beams into a scene, testing
 * them against the player, looping the firing sound and running magic-circle charges. The beams
 * need giveStatics() before show(); hide() and drawCollisionAreas() then work on the scene that
 * show() stored. Charges run in the renderer's animations and can outlast this object, so their
 * callbacks check a shared token, and a list of armed instances tells what to withdraw on
 * destruction. The free functions at the end supply floor angles, positions, charge lengths and
 * eye movement.
 */
#include "game/bosses/oculmorthlaserbeams.h"

#include "game/bosses/oculmorth.h"
#include "game/bosses/oculmorthbeam.h"
#include "game/game.h"
#include "game/player/player.h"

#include "animations/animationsanimation.h"
#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/callback.h"
#include "gl/primitiverenderer.h"
#include "p2d/body.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace game::bosses
{

OculMorthLaserBeams::OculMorthLaserBeams(unsigned int count)
{
    m_beams.reserve(count);
    for (unsigned int i = 0; i < count; ++i) {
        m_beams.push_back(lyr::Ref<OculMorthBeam>(new OculMorthBeam()));
    }
    // Filled here, not at the first hit test during the fight.
    m_test.prepare();
}

OculMorthLaserBeams::~OculMorthLaserBeams()
{
    dropCharges();
    hide();
}

void OculMorthLaserBeams::giveStatics(OculMorthStatics* statics)
{
    // setStatics() resets a beam's width to that of its first body frame, so a repeat would undo a
    // width set in between.
    if (m_have_statics) {
        return;
    }
    for (const lyr::Ref<OculMorthBeam>& beam : m_beams) {
        beam->setStatics(statics);
    }
    m_have_statics = true;
}

void OculMorthLaserBeams::show(lyr::Scene* scene, unsigned int n)
{
    if (scene == nullptr) {
        return;
    }
    // The stored scene is replaced only after hide() has used it; the other way round the beams
    // would be left behind in the old one.
    if (m_scene.get() != scene) {
        hide();
        m_scene.reset(scene);
    }
    n = std::min<unsigned int>(n, count());
    for (unsigned int i = 0; i < n; ++i) {
        // A negative layer means the beam is not in this scene yet, so a repeated show() adds only
        // the missing ones.
        if (scene->findLayer(m_beams[i].get()) < 0) {
            scene->addNode(m_beams[i].get());
        }
    }
    m_shown = std::max(m_shown, n);
}

void OculMorthLaserBeams::hide()
{
    if (!m_scene) {
        return;
    }
    // Goes over all beams and not just the first n, since the show() calls before may have asked
    // for different numbers.
    for (const lyr::Ref<OculMorthBeam>& beam : m_beams) {
        m_scene->removeNode(beam.get());
    }
    m_scene = nullptr;
    m_shown = 0;
}

void OculMorthLaserBeams::pause(unsigned int n)
{
    n = std::min<unsigned int>(n, count());
    for (unsigned int i = 0; i < n; ++i) {
        m_beams[i]->pause();
    }
}

void OculMorthLaserBeams::resume(unsigned int n)
{
    n = std::min<unsigned int>(n, count());
    for (unsigned int i = 0; i < n; ++i) {
        m_beams[i]->resume();
    }
}

void OculMorthLaserBeams::hitPlayer(Game* game, unsigned int n)
{
    player::Player* player = game != nullptr ? game->player() : nullptr;
    // Invincibility is read once, before the loop: two beams touching in the same call make two
    // damage requests, and it is left to the player what the second one does.
    if (player == nullptr || player->isInvincible()) {
        return;
    }
    // A level built without the player's bodies has no hurt body to test.
    lyr::p2d::Body* body = player->hurtCollisionBody();
    lyr::p2d::CollisionShape* shape = body != nullptr ? body->currentShape() : nullptr;
    if (shape == nullptr) {
        return;
    }
    n = std::min<unsigned int>(n, count());
    for (unsigned int i = 0; i < n; ++i) {
        // The area is computed from the beam's present pivot and angle, so both must be set for
        // this step before the test.
        m_rectangle.setRect(m_beams[i]->collisionArea());
        ++m_tests_run;
        if (m_test.invoke(shape, &m_rectangle)) {
            player->tryTakeAbstractDamage();
        }
    }
}

void OculMorthLaserBeams::drawCollisionAreas(unsigned int n) const
{
    lyr::Scene* scene = m_scene.get();
    lyr::Renderer* renderer = scene != nullptr ? scene->renderer() : nullptr;
    if (renderer == nullptr || renderer->render() == nullptr) {
        return;
    }
    n = std::min<unsigned int>(n, count());
    for (unsigned int i = 0; i < n; ++i) {
        renderer->render()->rectangle(scene, m_beams[i]->collisionArea(), lyr::AColor(255, 0, 255, 0));
    }
}

void OculMorthLaserBeams::startFiringSound(Game* game)
{
    // The sound held before stops first: a second start while firing keeps one loop playing.
    m_firing.stop();
    m_firing.hold(playSound(game, "sounds/lightning_sound_3", true));
}

void OculMorthLaserBeams::armCharge(lyr::Renderer* renderer, lyr::animations::Instance* instance,
                                   lyr::Sprite2D* circle, double startTime, bool paused, std::function<void()> onEnd)
{
    // onEnd does not run in this case, so a caller that waits for it has to check both pointers
    // first.
    if (renderer == nullptr || instance == nullptr) {
        return;
    }
    // The callbacks hold a weak reference and not this object: the token expires with the object,
    // and a late callback then returns before it touches the circle or onEnd.
    const std::weak_ptr<const void> alive = m_alive;
    // The same instance serves charge after charge. Without this it would still count as finished
    // and would run the callbacks of the earlier charge as well.
    instance->clearFinished();
    instance->clearCallbacks();
    instance->addCallbackOnStart(lyr::animations::makeFunctionCall([alive, circle] {
        if (!alive.expired() && circle != nullptr) {
            circle->setVisible(true);
        }
    }));
    instance->addCallbackOnEnd(lyr::animations::makeFunctionCall([alive, circle, onEnd = std::move(onEnd)] {
        if (alive.expired()) {
            return;
        }
        if (circle != nullptr) {
            circle->setVisible(false);
        }
        if (onEnd) {
            onEnd();
        }
    }));
    instance->setStartTime(startTime);
    renderer->animations()->add(instance);
    if (paused) {
        instance->pause();
    }
    // An instance armed again keeps its one entry, because cancelCharge() removes a single entry
    // and a second would stay behind.
    for (const Armed& armed : m_armed) {
        if (armed.instance.get() == instance) {
            return;
        }
    }
    m_armed.push_back(Armed{lyr::Ref<lyr::animations::Instance>(instance), renderer});
}

void OculMorthLaserBeams::cancelCharge(lyr::Renderer* renderer, lyr::animations::Instance* instance,
                                      lyr::Sprite2D* circle)
{
    if (renderer == nullptr || instance == nullptr) {
        return;
    }
    instance->cancel(renderer->animations());
    renderer->animations()->remove(instance);
    for (size_t i = 0; i < m_armed.size(); ++i) {
        // The callbacks are dropped only if this object armed the instance; those that someone
        // else put on it stay.
        if (m_armed[i].instance.get() == instance) {
            instance->clearCallbacks();
            m_armed.removeAt(i);
            break;
        }
    }
    if (circle != nullptr) {
        circle->setVisible(false);
    }
}

void OculMorthLaserBeams::forgetCharges()
{
    // Only the references go; the instances are not touched. If another attack arms one of them
    // later, dropCharges() here no longer clears that attack's callbacks.
    m_armed.clear();
}

void OculMorthLaserBeams::dropCharges()
{
    // Charges still running for this attack leave the animations with their callbacks; ended ones keep theirs, which
    // do nothing once this object is gone.
    for (const Armed& armed : m_armed) {
        if (!armed.instance->finished()) {
            armed.instance->clearCallbacks();
            if (armed.renderer != nullptr) {
                armed.renderer->animations()->remove(armed.instance.get());
            }
        }
    }
    m_armed.clear();
}

double floorAngle(const lyr::Point2D& from, double x)
{
    if (lyr::is_fuzzy_zero(from.y())) {
        return 0.0;
    }
    // The arguments are swapped against the usual atan2(y, x) so that 0 means straight down: from
    // (500, 500) to x = 1000 this is atan2(500, 500), a quarter of pi, and to x = 0 it is the same
    // with a minus sign.
    return std::atan2(x - from.x(), from.y());
}

lyr::Point2D middleOf(const lyr::Sprite2D* sprite)
{
    return sprite != nullptr ? sprite->middle() : lyr::Point2D(0, 0);
}

double chargeTime(lyr::animations::Instance* instance)
{
    lyr::animations::Animation* animation = instance != nullptr ? instance->animation() : nullptr;
    return animation != nullptr ? animation->time() : 0.0;
}

void lookAlong(OculMorth* boss, EyeStateIndex index, double angle)
{
    if (boss == nullptr) {
        return;
    }
    EyeBehaviourStates& states = boss->eyeBehaviourStates();
    auto found = states.find(index);
    if (found == states.end()) {
        states.insert(index, EyeBehaviourState());
        found = states.find(index);
    }
    // Tracking goes off in the stored state, and that same entry is passed on for drawing, so the
    // kept look and the drawn one agree.
    found->second = EyeBehaviourState{false, static_cast<float>(angle), false};
    boss->updateEyeAnimated(index, found->second, false, nullptr);
}

} // namespace game::bosses
