/*
 * Flies one ball of lightning by letting a physics body lead and a sprite follow. After construct
 * has set up the look and the shape, init or deserialize places body and sprite, and start adds
 * the sound and the animation. Then process copies the body's position to the sprite and, past the
 * top of the window, takes the flight apart and hands the object back to its manager. Body and
 * sprite stay apart by the manager's body offset, added when placing and subtracted when
 * following. The sprite's scene is also the way to the animations, so it has to be set before
 * start and kept until the animation is removed.
 */
#include "game/artifacts/balllightning.h"

#include "game/findindefaulttree.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/jsonwriter.h"
#include "game/savedresolution.h"

#include "animations/animationsanimation.h"
#include "db/jsonreaders.h"
#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "gl/primitiverenderer.h"
#include "os/irrklang/irrklang.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/world.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

namespace game::artifacts
{

namespace
{

const lyr::String& rocketGroup()
{
    // One shared name, so that adding and removing the body always address the same group.
    static const lyr::String name("artifact_rocket");
    return name;
}

lyr::Renderer* gameRenderer(ArtifactRockets* manager)
{
    // A missing manager, process or game gives null instead of a crash; callers have to expect a
    // null renderer.
    GameplayProcess* process = manager ? manager->parent() : nullptr;
    return process && process->game() ? process->game()->renderer() : nullptr;
}

double savedNumber(const picojson::value& record, const char* key)
{
    const picojson::value* found = picojson::get_property(record, key);
    // A missing key or a value that is not a number reads as 0.
    return found && found->is<double>() ? found->get<double>() : 0.0;
}

lyr::Point2D savedPoint(const picojson::value& record, const char* key)
{
    const picojson::value* found = picojson::get_property(record, key);
    // Each coordinate falls back on its own: a point saved with only an x of 5 reads as (5, 0).
    return found ? lyr::Point2D(savedNumber(*found, "x"), savedNumber(*found, "y")) : lyr::Point2D(0, 0);
}

picojson::value pointRecord(const lyr::Point2D& p, const char* what)
{
    picojson::object object;
    // The label tells jsonNumber which value it is given, for example "ball lightning point.x".
    object["x"] = game::jsonNumber(p.x(), lyr::String(what) + ".x");
    object["y"] = game::jsonNumber(p.y(), lyr::String(what) + ".y");
    return picojson::value(std::move(object));
}

} // namespace

BallLightning::BallLightning()
    : m_sprite(new lyr::Sprite2D()), m_instance(new lyr::animations::Instance()), m_body(new lyr::p2d::Body())
{
    // These references keep the three objects alive while the rocket idles in a pool, outside
    // scene and world. The destructor releases them.
    m_sprite->addRef();
    m_instance->addRef();
    m_body->addRef();
}

BallLightning::~BallLightning()
{
    dropSound();
    m_sprite->delRef();
    m_instance->delRef();
    m_body->delRef();
}

void BallLightning::construct(ArtifactRockets* manager)
{
    m_manager = manager;
    lyr::Renderer* renderer = gameRenderer(manager);
    const lyr::String& options = manager->ballLightningOptions();
    m_sprite->setTreeName(renderer, "");
    // Without the options the sprite keeps its own area; the body and the animation are still set
    // up.
    if (const auto* found = findInDefaultTree<lyr::Sprite2D::Options>(renderer, options)) {
        m_sprite->set(options);
        m_sprite->setArea(found->Rectangle);
    }
    m_sprite->setColor(lyr::AColor(255, 255, 255, 0));

    m_instance->setAnimation(manager->ballLightningAnimation());
    m_instance->setObject(m_sprite);
    m_instance->disableStateRestoringOnFinish();
    m_instance->setStartTime(0);

    // Centred on the body's position.
    const lyr::Rect2D& rect = manager->ballLightningBodyRect();
    // Corners 0 and 2 are opposite, so their mean is the centre. With (10, 20) and (50, 40) the
    // centre is (30, 30), and the corners become (-20, -10) and (20, 10).
    const lyr::Point2D middle = (rect[0] + rect[2]) * 0.5;
    lyr::Rect2D centred = rect;
    for (int i = 0; i < 4; ++i) {
        centred[i] = rect[i] - middle;
    }
    m_body->setShape(new lyr::p2d::Rectangle(centred));
}

void BallLightning::placeSprite(const ArtifactRocketSettings& settings, const lyr::Point2D& middle)
{
    // The scene's renderer comes first; without a scene the sprite is still prepared through the
    // manager's, but added nowhere.
    lyr::Renderer* renderer = settings.scene ? settings.scene->renderer() : gameRenderer(m_manager);
    m_sprite->setTreeName(renderer, "");
    if (findInDefaultTree<lyr::Sprite2D::Options>(renderer, m_manager->ballLightningOptions())) {
        m_sprite->set(m_manager->ballLightningOptions());
    }
    if (settings.scene) {
        m_sprite->setScene(settings.scene);
    }
    m_sprite->setMiddle(middle);
    if (settings.scene) {
        settings.scene->addNode(m_sprite);
    }
}

void BallLightning::init(ArtifactRockets* manager, const ArtifactRocketSettings& settings)
{
    m_manager = manager;
    // With a point of (100, 50) and an offset of (0, 10) the body starts at (100, 60); process
    // subtracts the offset, so the sprite stays at (100, 50).
    m_body->setCurrentPosition(settings.point + manager->ballLightningBodyOffset());
    m_body->setCurrentTangentialVelocity(manager->ballLightningSpeed());
    placeSprite(settings, settings.point);
    // A pooled rocket may carry a start time from an earlier deserialize, so it is set back to 0.
    m_instance->setStartTime(0);
    if (settings.world) {
        settings.world->addBodyToGroup(rocketGroup(), m_body);
    }
}

lyr::animations::Animations* BallLightning::sceneAnimations() const
{
    lyr::Scene* scene = m_sprite->scene();
    lyr::Renderer* renderer = scene ? scene->renderer() : nullptr;
    return renderer ? renderer->animations() : nullptr;
}

void BallLightning::start()
{
    GameplayProcess* process = m_manager ? m_manager->parent() : nullptr;
    if (process && process->game()) {
        // The manager's start also reaches rockets that spawn has already started. Without this,
        // the pointer to the running sound would be overwritten and that sound could no longer be
        // stopped from here.
        dropSound();
        m_sound = process->game()->playSound(m_manager->ballLightningSound(), true, false);
        if (m_sound) {
            // The rocket's own reference, given back by the drop in dropSound.
            m_sound->grab();
        }
    }
    // A pooled instance may have finished in an earlier flight, so the mark is cleared before it
    // is added again.
    m_instance->clearFinished();
    if (lyr::animations::Animations* animations = sceneAnimations()) {
        animations->add(m_instance);
    }
}

void BallLightning::pause()
{
    m_instance->pause();
    if (m_sound) {
        m_sound->setIsPaused(true);
    }
}

void BallLightning::resume()
{
    m_instance->resume();
    if (m_sound) {
        m_sound->setIsPaused(false);
    }
}

void BallLightning::process()
{
    if (!m_manager) {
        return;
    }
    m_sprite->setMiddle(m_body->position() - m_manager->ballLightningBodyOffset());
    lyr::Renderer* renderer = gameRenderer(m_manager);
    // Y grows upwards here. At a window height of 768 a first corner at 767.5 flies on, and one at
    // 768 ends the flight. Without a renderer or its settings there is no height to compare, so
    // the rocket stays live.
    if (renderer == nullptr || renderer->settings() == nullptr ||
        m_sprite->area()[0].y() < static_cast<double>(renderer->settings()->height())) {
        return;
    }
    // Past the top of the window.
    if (lyr::animations::Animations* animations = sceneAnimations()) {
        // Has to happen while the sprite is still in its scene, since sceneAnimations finds the
        // animations through it.
        animations->remove(m_instance);
    }
    if (lyr::p2d::World* world = m_body->world()) {
        world->removeBodyFromGroup(rocketGroup(), m_body);
    }
    dropSound();
    // Shrinks the list that ArtifactRockets::process is walking, which that loop allows for. The
    // rocket is pooled, not deleted, so its members can still be used on the next line.
    m_manager->removeArtifactRocket(this);
    takeSpriteOutOfScene();
}

void BallLightning::onDamageDealt()
{
}

void BallLightning::renderDebugShape()
{
    lyr::Scene* scene = m_sprite->scene();
    lyr::Renderer* renderer = scene ? scene->renderer() : nullptr;
    // Gives null for a shape that is not a rectangle, and then nothing is drawn.
    const auto* shape = dynamic_cast<const lyr::p2d::Rectangle*>(m_body->currentShape());
    if (renderer && renderer->render() && shape) {
        renderer->render()->rectangle(scene, shape->rect(), lyr::AColor(255, 0, 0, 0));
    }
}

picojson::value BallLightning::serialize()
{
    lyr::animations::Animations* animations = sceneAnimations();
    picojson::object record;
    record["time"] = game::jsonNumber(animations ? m_instance->elapsedTime(animations) : 0.0, "ball lightning time");
    // The sprite's middle is saved, not the body's position, so deserialize has to add the body
    // offset again.
    record["point"] = pointRecord(m_sprite->middle(), "ball lightning point");
    record["velocity"] = pointRecord(m_body->tangentialVelocity(), "ball lightning velocity");
    return picojson::value(std::move(record));
}

void BallLightning::deserialize(const picojson::value& record, ArtifactRockets* manager,
                                const lyr::Size2D& savedScreenSize, const ArtifactRocketSettings& settings)
{
    m_manager = manager;
    const lyr::Point2D p = game::rescaleSavedPosition(savedPoint(record, "point"), savedScreenSize);
    m_body->setCurrentPosition(p + manager->ballLightningBodyOffset());
    m_body->setCurrentTangentialVelocity(savedPoint(record, "velocity"));
    placeSprite(settings, p);
    // The elapsed time from serialize becomes the start time, so the animation does not begin
    // again at 0.
    m_instance->setStartTime(savedNumber(record, "time"));
    if (settings.world) {
        settings.world->addBodyToGroup(rocketGroup(), m_body);
    }
}

void BallLightning::resetState()
{
    dropSound();
    takeSpriteOutOfScene();
}

void BallLightning::dropSound()
{
    if (m_sound) {
        m_sound->stop();
        // Stopped first, because the object may be gone once this reference is dropped. Clearing
        // the pointer makes a repeated call harmless, such as the destructor's after process.
        m_sound->drop();
        m_sound = nullptr;
    }
}

void BallLightning::takeSpriteOutOfScene()
{
    // Out of the node list too: the next init adds the sprite again.
    if (lyr::Scene* scene = m_sprite->scene()) {
        scene->removeNode(m_sprite);
    }
    // Cleared last, since the scene is needed above to remove the node; afterwards sceneAnimations
    // returns null.
    m_sprite->setScene(nullptr);
}

} // namespace game::artifacts
