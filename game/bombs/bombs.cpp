/*
 * Drives a bomb along two linked tracks, the picture and the rocket volley. tryInvokeBomb()
 * prepares both and starts the first picture stage; the end callbacks set up in the constructor
 * then carry the picture from stage to stage, and the end of the slide sets m_launching_allowed.
 * Each call of process() launches at most one rocket and steps those already launched, until
 * onRocketDeath() has counted the whole volley and clears m_pending. The setters hold the settings
 * that the rockets read back through their parent, and a rocket left without parts keeps a bomb
 * from starting.
 */
#include "game/bombs/bombs.h"

#include "game/bombs/bombrocket.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/randomdraws.h"

#include "animations/animationsanimations.h"
#include "animations/animationscolor.h"
#include "animations/animationscomposite.h"
#include "animations/animationsgeometry.h"
#include "animations/animationsinstance.h"
#include "animations/animationsmovement.h"
#include "animations/callback.h"
#include "animations/easingfunction.h"
#include "animations/easingtypes.h"
#include "log/log.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2doptions.h"

#include <algorithm>
#include <cmath>

namespace game::bombs
{

namespace
{

// Alpha 0 is opaque here: the fade runs from this colour to alpha 255, where the picture can no
// longer be seen.
const lyr::AColor OpaqueWhite(255, 255, 255, 0);

// Null without a game or a renderer, so callers test the result before add() or remove().
lyr::animations::Animations* animationsOf(const Game* game)
{
    lyr::Renderer* renderer = game ? game->renderer() : nullptr;
    return renderer ? renderer->animations() : nullptr;
}

// The easing starts fast and slows towards the end, so the picture settles into its size and
// place.
void useOutQuad(lyr::animations::Animation* animation)
{
    animation->setEasing(new lyr::animations::easing::Function(lyr::animations::easing::ATTT_OutQuad, 0.0, 0.0));
}

// Takes the manager's own reference on a new object. The destructor gives each one back with a
// single delRef(), so a member added through this needs its own line there.
template <typename T>
T* held(T* object)
{
    object->addRef();
    return object;
}

/// Largest minus smallest x and y over the rectangle's four corners.
lyr::Point2D extent(const lyr::Rect2D& rect)
{
    // The corners may come in any order: (10,5), (60,5), (60,35), (10,35) give 50 by 30 whichever
    // is first.
    double x0 = rect[0].x(), x1 = x0, y0 = rect[0].y(), y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, rect[i].x());
        x1 = std::max(x1, rect[i].x());
        y0 = std::min(y0, rect[i].y());
        y1 = std::max(y1, rect[i].y());
    }
    return lyr::Point2D(x1 - x0, y1 - y0);
}

// A sprite can name a scene without being one of its nodes, because setScene() and addNode() are
// separate steps. The layer lookup tells the two cases apart, so a sprite that is not a node is
// left alone.
void takeOutOfScene(lyr::Sprite2D* sprite)
{
    lyr::Scene* scene = sprite->scene();
    if (scene && scene->findLayer(sprite) >= 0) {
        scene->removeNode(sprite);
    }
}

} // namespace

// The picture's objects are made once and reused for each bomb. Their times come later from
// setSpriteParameters(), their sizes and points from updateSpriteAndAnimations().
Bombs::Bombs() : m_generator(std::random_device()())
{
    m_sprite = held(new lyr::Sprite2D());
    m_grow = held(new lyr::animations::Resize());
    m_slide_movement = held(new lyr::animations::SimpleMovement());
    m_shrink = held(new lyr::animations::Resize());
    m_slide = held(new lyr::animations::Parallel());
    m_fade = held(new lyr::animations::Color());
    for (lyr::animations::Animation* animation :
         {static_cast<lyr::animations::Animation*>(m_grow), static_cast<lyr::animations::Animation*>(m_slide_movement),
          static_cast<lyr::animations::Animation*>(m_shrink), static_cast<lyr::animations::Animation*>(m_slide),
          static_cast<lyr::animations::Animation*>(m_fade)}) {
        animation->setLooped(false);
    }
    useOutQuad(m_grow);
    useOutQuad(m_slide_movement);
    useOutQuad(m_shrink);
    // Both children run at once, which is what makes the picture shrink while it moves.
    m_slide->add(m_slide_movement);
    m_slide->add(m_shrink);
    m_fade->setMinColor(OpaqueWhite);
    m_fade->setMaxColor(lyr::AColor(255, 255, 255, 255));

    const auto makeInstance = [this](lyr::animations::Animation* animation) {
        auto* instance = held(new lyr::animations::Instance());
        instance->setAnimation(animation);
        instance->setObject(m_sprite);
        instance->setStartTime(0);
        // A stage has to leave the sprite as it ended, because the next one goes on from there:
        // the slide starts at the grown size in the middle of the screen.
        instance->disableStateRestoringOnFinish();
        // A pause before an instance's first walk cannot reach it: it holds itself when it starts in a paused game.
        instance->addCallbackOnStart(lyr::animations::makeFunctionCall([this, instance] {
            if (isPaused()) {
                instance->pause();
            }
        }));
        return instance;
    };
    m_grow_instance = makeInstance(m_grow);
    m_slide_instance = makeInstance(m_slide);
    m_fade_instance = makeInstance(m_fade);
    // The end callbacks form the chain grow, slide, fade. Only the first stage is started from
    // tryInvokeBomb().
    m_grow_instance->addCallbackOnEnd(lyr::animations::makeFunctionCall([this] { runStage(m_slide_instance); }));
    m_slide_instance->addCallbackOnEnd(lyr::animations::makeFunctionCall([this] {
        // Launching opens before the fade begins, so rockets can leave while the picture is still
        // fading.
        m_launching_allowed = true;
        runStage(m_fade_instance);
    }));
    m_fade_instance->addCallbackOnEnd(lyr::animations::makeFunctionCall([this] {
        // With no current stage left, pause() and resume() skip the picture.
        takeOutOfScene(m_sprite);
        m_current = nullptr;
    }));
}

Bombs::~Bombs()
{
    // The rockets point back to this manager, so they go while its members still exist.
    for (BombRocket* rocket : m_rockets) {
        delete rocket;
    }
    m_rockets.clear();
    lyr::animations::Animations* animations = animationsOf(m_game);
    for (lyr::animations::Instance* instance : {m_grow_instance, m_slide_instance, m_fade_instance}) {
        // An instance left in the renderer's animations must not call back into a deleted manager.
        instance->clearCallbacks();
        if (animations && animations->find(instance) >= 0) {
            animations->remove(instance);
        }
    }
    takeOutOfScene(m_sprite);
    m_sprite->delRef();
    m_grow->delRef();
    m_slide_movement->delRef();
    m_shrink->delRef();
    m_slide->delRef();
    m_fade->delRef();
    m_grow_instance->delRef();
    m_slide_instance->delRef();
    m_fade_instance->delRef();
}

// Neither the rockets nor the counters are touched: process() returns early while nothing is
// pending, and tryInvokeBomb() zeroes the counters for the next volley. A volley dropped here does
// not reach the decrementBomb() call in onRocketDeath().
void Bombs::reset()
{
    m_pending = false;
    m_launching_allowed = true;
}

bool Bombs::isPendingBomb() const
{
    return m_pending;
}

bool Bombs::isPaused() const
{
    return m_game && m_game->isPaused();
}

lyr::Scene* Bombs::playerScene() const
{
    GameplayProcess* process = m_game ? m_game->gameplayProcess() : nullptr;
    lyr::Sprite2D* player = process ? process->playerSprite() : nullptr;
    return player ? player->scene() : nullptr;
}

// The instance becomes current before it is added, so pause() and resume() already address the
// right stage when its callbacks run.
void Bombs::runStage(lyr::animations::Instance* instance)
{
    m_current = instance;
    if (lyr::animations::Animations* animations = animationsOf(m_game)) {
        animations->add(instance);
    }
}

bool Bombs::rocketsHaveParts() const
{
    return std::all_of(m_rockets.begin(), m_rockets.end(),
                       [](const BombRocket* rocket) { return !rocket->parts().empty(); });
}

// With no frames this returns before changing anything, and tryInvokeBomb() then runs the volley
// without adding the picture to the scene.
bool Bombs::updateSpriteAndAnimations()
{
    const unsigned int language = m_game ? m_game->currentLanguage() : 0;
    if (m_frames.empty()) {
        return false;
    }
    // A language without a frame of its own shows the first.
    const size_t index = language < m_frames.size() ? language : 0;
    lyr::Sprite2D::Options* frame = m_frames[index];
    if (frame->Texture.size() > 0) {
        m_sprite->setTexureName(frame->Texture);
    }
    m_sprite->setTexture(m_frame_textures[index]);
    m_sprite->setTextureCoordinates(frame->TextureRectangle);
    m_sprite->setArea(frame->Rectangle);

    const lyr::Point2D size = extent(frame->Rectangle);
    // Whole pixels: a 101 by 60 frame at scale 1.5 grows to 152 by 90. The shrink below uses the
    // same two sizes in reverse, so the picture ends the slide at its normal size.
    const lyr::Point2D grown(std::round(m_grow_scale * size.x()), std::round(m_grow_scale * size.y()));
    m_grow->setStartSize(size);
    m_grow->setEndSize(grown);
    m_shrink->setStartSize(grown);
    m_shrink->setEndSize(size);

    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    const double W = renderer && renderer->settings() ? renderer->settings()->width() : 0.0;
    const double H = renderer && renderer->settings() ? renderer->settings()->height() : 0.0;
    m_slide_movement->setStartingPoint(lyr::Point2D(W / 2, H / 2));
    // The points are for the picture's middle, while m_slide_end_x is its left edge once shrunk:
    // an end x of 20 with a frame 100 wide puts the middle at 70.
    m_slide_movement->setEndingPoint(lyr::Point2D(m_slide_end_x + size.x() / 2, H / 2));
    return true;
}

void Bombs::tryInvokeBomb()
{
    GameplayProcess* process = m_game ? m_game->gameplayProcess() : nullptr;
    // A process exists only with a game, so past this check m_game is used without another test.
    if (m_pending || process == nullptr || process->bombCount() == 0) {
        return;
    }
    if (!rocketsHaveParts()) {
        lyr::log::Log::ref()->warning("Bomb rockets have no parts", __FILE__, __LINE__);
        return;
    }
    lyr::animations::Animations* animations = animationsOf(m_game);
    // A picture still fading from the last bomb starts over.
    if (m_current) {
        if (animations) {
            animations->remove(m_current);
        }
        m_current = nullptr;
    }
    takeOutOfScene(m_sprite);

    const bool shown = updateSpriteAndAnimations();
    lyr::Renderer* renderer = m_game->renderer();
    const double W = renderer && renderer->settings() ? renderer->settings()->width() : 0.0;
    const double H = renderer && renderer->settings() ? renderer->settings()->height() : 0.0;
    // The last run left the picture shrunk, moved aside and faded, as its stages do not restore
    // it. Size, colour and middle are therefore put back before it enters the scene.
    m_sprite->setSize(lyr::Size2D(m_grow->startSize().x(), m_grow->startSize().y()));
    m_sprite->setVisible(true);
    m_sprite->setColor(OpaqueWhite);
    m_sprite->setMiddle(lyr::Point2D(W / 2, H / 2));
    lyr::Scene* scene = playerScene();
    if (shown && scene) {
        m_sprite->setScene(scene);
        scene->addNode(m_sprite);
    }
    m_grow_instance->restart(animations);
    m_slide_instance->restart(animations);
    m_fade_instance->restart(animations);
    runStage(m_grow_instance);
    m_game->playSound("sounds/bomb_start", false, false);

    const lyr::Vector<lyr::Point2D> targets = process->getRandomTargets(static_cast<unsigned int>(m_rockets.size()));
    // Colours are drawn without repeats until the bag is empty, then freely from the full list.
    // With 3 colours and 5 rockets, the first three use up the bag and the last two may repeat
    // one. With no colours at all, each rocket keeps the one it had.
    m_bag = m_colors;
    for (size_t i = 0; i < m_rockets.size(); ++i) {
        if (!m_bag.empty()) {
            const uint32_t pick = game::pickUniform(m_generator, static_cast<uint32_t>(m_bag.size()));
            m_rockets[i]->setColor(m_bag[pick]);
            m_bag.erase(m_bag.begin() + pick);
        } else if (!m_colors.empty()) {
            m_rockets[i]->setColor(m_colors[game::pickUniform(m_generator, static_cast<uint32_t>(m_colors.size()))]);
        }
        // There can be fewer targets than rockets; the rest keep the target they already had.
        if (i < targets.size()) {
            m_rockets[i]->setTarget(targets[i]);
        }
    }

    m_launched = 0;
    m_dead = 0;
    // Launching waits for the end of the slide, but the timer runs from now. With an interval of
    // 200 ms and 700 ms of growing and sliding, the first rocket is due as soon as launching
    // opens.
    m_launching_allowed = false;
    m_launch_timer.start();
    // A pause() that came before this bomb did not reach the timer, so it is held here.
    if (isPaused()) {
        m_launch_timer.pause();
    }
    // Set before onBombApplied(), so code reached from that call already sees a pending bomb.
    m_pending = true;
    process->onBombApplied();
}

void Bombs::process()
{
    if (!m_pending) {
        return;
    }
    GameplayProcess* process = m_game ? m_game->gameplayProcess() : nullptr;
    // An undefined interval does not hold the volley back.
    if (m_launching_allowed && m_launched < m_rockets.size() && !(m_launch_timer.elapsed() <= m_interval)) {
        const unsigned int k = m_launched;
        BombRocket* rocket = m_rockets[k];
        // Even launches bow out to one side and odd ones to the other, so the volley fans out
        // around the player.
        const lyr::Point2D direction = k % 2 == 0 ? lyr::Point2D(-1, 0) : lyr::Point2D(1, 0);
        // Tracing replaces the target given in tryInvokeBomb() with one drawn at the moment of
        // launch. An empty draw keeps the earlier target.
        if (m_tracing && process) {
            const lyr::Vector<lyr::Point2D> target = process->getRandomTargets(1);
            if (!target.empty()) {
                rocket->setTarget(target[0]);
            }
        }
        lyr::Sprite2D* player = process ? process->playerSprite() : nullptr;
        rocket->spawn(player ? player->scene() : nullptr, process ? process->world() : nullptr,
                      player ? player->middle() : lyr::Point2D(0, 0), direction);
        ++m_launched;
        m_game->playSound("sounds/bomb_whoosh", false, false);
        // The next interval counts from this launch, so a long frame delays the following rockets
        // and does not release several at once.
        m_launch_timer.start();
    }
    // A rocket's death may end the volley; the launched ones still take their step in order.
    const size_t launched = std::min<size_t>(m_launched, m_rockets.size());
    for (size_t i = 0; i < launched; ++i) {
        m_rockets[i]->process();
    }
}

void Bombs::pause()
{
    // The picture is handled apart from the pending flag because it can still be fading when the
    // volley is over, or the other way round.
    if (m_current) {
        m_current->pause();
    }
    if (m_pending) {
        m_launch_timer.pause();
        for (BombRocket* rocket : m_rockets) {
            rocket->pause();
        }
    }
}

void Bombs::resume()
{
    if (m_current) {
        m_current->resume();
    }
    if (m_pending) {
        m_launch_timer.resume();
        for (BombRocket* rocket : m_rockets) {
            rocket->resume();
        }
    }
}

void Bombs::renderDebugShapes()
{
    if (!m_pending) {
        return;
    }
    for (BombRocket* rocket : m_rockets) {
        rocket->renderDebugShape();
    }
}

void Bombs::killByBody(lyr::p2d::Body* body)
{
    for (BombRocket* rocket : m_rockets) {
        if (rocket->body() == body) {
            rocket->kill();
        }
    }
}

// A rocket stopped in flight reports no death, so m_dead falls short of the volley and reset() is
// what clears the pending flag.
void Bombs::markAllRocketsAsDead()
{
    for (BombRocket* rocket : m_rockets) {
        rocket->markAsDead();
    }
}

void Bombs::onRocketDeath()
{
    ++m_dead;
    // In a volley of 5 the fifth death ends the bomb. The flag is cleared before decrementBomb(),
    // so one volley takes one bomb, and a death reported after reset() only raises the counter.
    if (m_pending && m_dead >= m_rockets.size()) {
        m_pending = false;
        if (GameplayProcess* process = m_game ? m_game->gameplayProcess() : nullptr) {
            process->decrementBomb(1);
        }
    }
}

void Bombs::playImpactSound()
{
    if (m_game) {
        m_game->playSound("sounds/bomb_impact", false, false);
    }
}

void Bombs::updateRocketSprites()
{
    for (BombRocket* rocket : m_rockets) {
        rocket->updateSprites();
    }
}

void Bombs::setSpriteParameters(const lyr::Vector<lyr::String>& frames, double slideEndX, double growScale,
                                double growTime, double slideTime, double fadeTime)
{
    // These two are stored even when a name below does not resolve.
    m_slide_end_x = slideEndX;
    m_grow_scale = growScale;
    // Options and textures are gathered in locals and moved in together, so m_frames and
    // m_frame_textures keep the same length and one index serves both.
    lyr::Vector<lyr::Sprite2D::Options*> options;
    lyr::Vector<lyr::Texture*> textures;
    for (const lyr::String& name : frames) {
        const Game::SpriteOptionsAndTexture found =
            m_game ? m_game->fetchSpriteOptionsByName(name) : Game::SpriteOptionsAndTexture();
        if (found.first == nullptr || found.second == nullptr) {
            return;
        }
        options.push_back(found.first);
        textures.push_back(found.second);
    }
    m_frames = std::move(options);
    m_frame_textures = std::move(textures);
    m_grow->setTime(growTime);
    // The movement, the shrink and the group holding them share one time, so the picture arrives
    // just as it reaches its normal size.
    m_slide_movement->setTime(slideTime);
    m_shrink->setTime(slideTime);
    m_slide->setTime(slideTime);
    m_fade->setTime(fadeTime);
}

void Bombs::setRocketEmitProperties(double speed, double interval)
{
    m_speed = speed;
    m_interval = interval;
}

void Bombs::setRocketCount(unsigned int count)
{
    while (m_rockets.size() > count) {
        delete m_rockets.back();
        m_rockets.pop_back();
    }
    while (m_rockets.size() < count) {
        auto* rocket = new BombRocket();
        // The parent must be set before updateSprites(), which reads the looks and counts through
        // it.
        rocket->setParent(this);
        // Without both settings the rocket stays without parts for now; the setter that supplies
        // the missing one rebuilds it.
        if (!m_part_looks.empty() && !m_part_counts.empty()) {
            rocket->updateSprites();
        }
        m_rockets.push_back(rocket);
    }
}

void Bombs::setRocketPartOptions(const lyr::Vector<lyr::String>& options)
{
    m_part_looks.clear();
    for (const lyr::String& name : options) {
        const Game::SpriteOptionsAndTexture found =
            m_game ? m_game->fetchSpriteOptionsByName(name) : Game::SpriteOptionsAndTexture();
        // A name that does not resolve is skipped and later looks move down: if the second of
        // three fails, the third gets index 1.
        if (found.first != nullptr && found.second != nullptr) {
            m_part_looks.push_back(Look{found.first, found.second});
        }
    }
    // Looks and counts can be set in either order; whichever comes second triggers the rebuild.
    if (!m_part_looks.empty() && !m_part_counts.empty()) {
        updateRocketSprites();
    }
}

void Bombs::setRocketPartsCount(const lyr::Vector<unsigned int>& counts)
{
    m_part_counts = counts;
    if (!m_part_looks.empty() && !m_part_counts.empty()) {
        updateRocketSprites();
    }
}

void Bombs::setRocketExplosionProperties(double time, unsigned int transitions)
{
    m_explosion_time = time;
    m_explosion_transitions = transitions;
}

void Bombs::setBezierPivotVectors(const lyr::Point2D& start, const lyr::Point2D& end)
{
    m_start_pivot = start;
    m_end_pivot = end;
}

} // namespace game::bombs
