/*
 * Runs one falling bonus, from its creation at a position to the moment its effect fires. init()
 * builds a sprite, a physics body and two animation instances, and process() then moves the sprite
 * to wherever the body has got. die() takes the body out of the world and swaps the kind's
 * animation for the destruction animation, whose end calls fireOnDeath() to apply the effect and
 * remove the sprite. kill() is the short way out, with no destruction animation. m_dying separates
 * the two phases and decides which instance is in play.
 */
#include "game/bonus/bonus.h"

#include "game/bonus/bonusdefinition.h"
#include "game/bonus/bonusglobaloptions.h"
#include "game/findindefaulttree.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/callback.h"
#include "gl/primitiverenderer.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/forces.h"
#include "p2d/world.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

#include <algorithm>

namespace game::bonus
{

namespace
{

const lyr::String& bonusGroup()
{
    static const lyr::String name("bonus");
    return name;
}

// Taking the pointer by reference lets it null the caller's field, so a repeated free() finds
// nothing to release.
template <typename T>
void release(T*& object)
{
    if (object) {
        object->delRef();
        object = nullptr;
    }
}

void takeOutOfScene(lyr::Sprite2D* sprite)
{
    if (lyr::Scene* scene = sprite ? sprite->scene() : nullptr) {
        scene->removeNode(sprite);
    }
}

} // namespace

Bonus::Bonus() = default;

Bonus::~Bonus()
{
    free();
}

// Gives up the references and returns the fields to their empty state. Leaving the scene and the
// renderer's animations is the work of kill() or of die() and fireOnDeath(), not of this method.
void Bonus::free()
{
    release(m_sprite);
    release(m_body);
    release(m_kind_instance);
    release(m_dying_instance);
    m_game = nullptr;
    m_definition.reset();
    m_bounce_count = 0;
    m_dying = false;
}

bool Bonus::init(Game* game, lyr::Sprite2D* playerSprite, std::shared_ptr<BonusDefinition> kind,
                 const lyr::Point2D& position)
{
    // Drops what an earlier init() left, so the same object can be set up again.
    free();
    m_game = game;
    m_definition = std::move(kind);
    m_bounce_count = 0;
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    const lyr::Sprite2D::Options* options =
        m_definition ? findInDefaultTree<lyr::Sprite2D::Options>(renderer, m_definition->options()) : nullptr;
    // Failing here leaves the bonus without sprite, body or instances; the other methods check for
    // that.
    if (!options) {
        return false;
    }

    lyr::Scene* scene = playerSprite ? playerSprite->scene() : nullptr;
    m_sprite = new lyr::Sprite2D();
    m_sprite->addRef();
    m_sprite->setTreeName(renderer, "");
    if (scene) {
        m_sprite->setScene(scene);
    }
    m_sprite->set(m_definition->options());
    m_sprite->setColor(lyr::AColor(255, 255, 255, 0));
    m_sprite->setArea(options->Rectangle);
    // The area comes from the options at their own coordinates, so the move to the spawn position
    // has to follow it.
    m_sprite->moveTo(position);
    if (scene) {
        // The player's index is read before the bonus is added, and the bonus is then given that
        // index.
        const int playerLayer = scene->findLayer(playerSprite);
        scene->addNode(m_sprite);
        // Drawn just beneath the player; at the end when the player is not in the scene.
        if (playerLayer >= 0 && scene->findLayer(m_sprite) >= 0) {
            scene->setLayer(m_sprite, static_cast<unsigned int>(playerLayer));
        }
    }

    lyr::animations::Animations* animations = renderer ? renderer->animations() : nullptr;
    m_kind_instance = new lyr::animations::Instance();
    m_kind_instance->addRef();
    m_kind_instance->setObject(m_sprite);
    m_kind_instance->setAnimation(m_definition->animation());
    m_kind_instance->setStartTime(0);
    m_kind_instance->disableStateRestoringOnFinish();
    if (animations) {
        animations->add(m_kind_instance);
    }

    m_dying_instance = new lyr::animations::Instance();
    m_dying_instance->addRef();
    // This is what links the destruction animation to the bonus's effect. It is registered before
    // init() returns, ahead of whatever addCallbackOnDeath() adds.
    m_dying_instance->addCallbackOnEnd(lyr::animations::makeMethodCall(this, &Bonus::fireOnDeath));
    // An instance pauses only once it has started: one that starts while the game is paused pauses then.
    m_dying_instance->addCallbackOnStart(lyr::animations::makeFunctionCall([this] {
        if (m_game && m_game->isPaused() && m_dying_instance) {
            m_dying_instance->pause();
        }
    }));
    m_dying_instance->setObject(m_sprite);
    GameplayProcess* process = m_game->gameplayProcess();
    m_dying_instance->setAnimation(process ? process->bonusGlobalOptions()->destructionAnimation() : nullptr);
    m_dying_instance->setStartTime(0);
    m_dying_instance->disableStateRestoringOnFinish();

    const lyr::Rect2D& rect = options->Rectangle;
    double minX = rect[0].x();
    double maxX = minX;
    double minY = rect[0].y();
    double maxY = minY;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, rect[i].x());
        maxX = std::max(maxX, rect[i].x());
        minY = std::min(minY, rect[i].y());
        maxY = std::max(maxY, rect[i].y());
    }
    // The body's rectangle is centred on its own origin, whatever the coordinates in the options:
    // corners spanning 40 by 20 give half sizes 20 and 10, so it runs from (-20,-10) to (20,10).
    const double hw = (maxX - minX) / 2.0;
    const double hh = (maxY - minY) / 2.0;
    m_body = new lyr::p2d::Body();
    m_body->addRef();
    m_body->setShape(new lyr::p2d::Rectangle(
        lyr::Rect2D(lyr::Point2D(-hw, -hh), lyr::Point2D(hw, -hh), lyr::Point2D(hw, hh), lyr::Point2D(-hw, hh))));
    m_body->setCurrentPosition(position);
    if (process) {
        // The force belongs to the gameplay process and is only attached here; it is what makes
        // the bonus fall.
        if (lyr::p2d::Force<lyr::Point2D>* gravity = process->gravityForce()) {
            m_body->addForce(gravity);
        }
        if (process->world()) {
            process->addBodyToWorldGroup(bonusGroup(), m_body);
        }
    }
    return true;
}

void Bonus::removeFromAnimations(lyr::animations::Instance* instance) const
{
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    lyr::animations::Animations* animations = renderer ? renderer->animations() : nullptr;
    if (instance && animations) {
        animations->remove(instance);
    }
}

// Once dying, the sprite no longer follows the body and is left to the destruction animation.
void Bonus::process()
{
    if (!m_dying && m_sprite && m_body) {
        m_sprite->moveTo(m_body->position());
    }
}

// Only the destruction animation is held here. One that has not started yet is caught by the start
// callback from init().
void Bonus::pause()
{
    if (m_dying && m_dying_instance) {
        m_dying_instance->pause();
    }
}

void Bonus::resume()
{
    if (m_dying && m_dying_instance) {
        m_dying_instance->resume();
    }
}

void Bonus::die()
{
    // A second call, such as another contact with the player, must not play the sound or start the
    // animation again.
    if (m_dying) {
        return;
    }
    if (m_body && m_body->world()) {
        m_body->world()->removeBody(m_body);
    }
    if (m_game) {
        m_game->playSound("sounds/got_bonus", false, false);
    }
    if (!m_sprite) {
        return;
    }
    // The kind's animation leaves first, so that two animations do not work on the same sprite.
    removeFromAnimations(m_kind_instance);
    m_dying = true;
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    if (renderer && renderer->animations()) {
        renderer->animations()->add(m_dying_instance);
        if (m_game->isPaused()) {
            m_dying_instance->pause();
        }
    }
}

void Bonus::kill()
{
    if (!m_game) {
        return;
    }
    // Just one of the two instances is in play at a time, and m_dying tells which.
    removeFromAnimations(m_dying ? m_dying_instance : m_kind_instance);
    takeOutOfScene(m_sprite);
}

// The effect needs a definition and a game context, but the sprite leaves the scene either way.
void Bonus::fireOnDeath()
{
    if (m_definition && m_game && m_game->context()) {
        m_definition->fireOnDeath(*m_game->context());
    }
    takeOutOfScene(m_sprite);
}

// Takes over the callback: before a successful init() there is no instance to hold it and it is
// deleted at once, so the caller must not use it afterwards.
void Bonus::addCallbackOnDeath(lyr::animations::Callback* callback)
{
    if (m_dying_instance) {
        m_dying_instance->addCallbackOnEnd(callback);
    } else {
        delete callback;
    }
}

lyr::Scene* Bonus::scene() const
{
    return m_sprite ? m_sprite->scene() : nullptr;
}

unsigned int Bonus::scorePrize() const
{
    return m_definition ? m_definition->scorePrize() : 0;
}

bool Bonus::useCombo() const
{
    return m_definition && m_definition->useCombo();
}

// Corners 0 and 2 are opposite ones: (10,20) and (50,60) give a height of 40 and a center of
// (30,40). Without a sprite both are (0,0), and so is the center.
double Bonus::height() const
{
    return p2().y() - p0().y();
}

lyr::Point2D Bonus::p0() const
{
    return m_sprite ? m_sprite->area()[0] : lyr::Point2D(0, 0);
}

lyr::Point2D Bonus::p2() const
{
    return m_sprite ? m_sprite->area()[2] : lyr::Point2D(0, 0);
}

lyr::Point2D Bonus::center() const
{
    return (p0() + p2()) * 0.5;
}

// A snapshot by value; without a body, position and velocity are reported as zero.
game::BonusState Bonus::currentState() const
{
    return game::BonusState{m_definition_name, m_bounce_count, m_body ? m_body->position() : lyr::Point2D(0, 0),
                            m_body ? m_body->tangentialVelocity() : lyr::Point2D(0, 0)};
}

void Bonus::renderDebugShape() const
{
    lyr::Scene* scene = this->scene();
    if (m_dying || !scene || scene->findLayer(m_sprite) < 0 || !m_body) {
        return;
    }
    lyr::Renderer* renderer = scene->renderer();
    // Draws the body's shape and not the sprite's area, so a mismatch between the two shows up. A
    // shape other than a rectangle draws nothing.
    const auto* shape = dynamic_cast<const lyr::p2d::Rectangle*>(m_body->currentShape());
    if (renderer && renderer->render() && shape) {
        renderer->render()->rectangle(scene, shape->rect(), lyr::AColor(0, 0, 255, 0));
    }
}

} // namespace game::bonus
