/*
 * Carries a card from its placement through hits to its death. init() builds it, takeDamage()
 * changes its state, and process() draws that state from the elapsed time of the matching timer.
 * m_spinning, m_dying and m_dead choose the branch. A hit goes through trySpin() or die() to
 * startHitAnimation(), after which drawFlip() turns the card around m_center, the point the idle
 * float moves. The card holds references to its sprite, body and frame animation across init()
 * calls, but only borrows the game and the options.
 */
#include "game/cards/card.h"

#include "game/cards/cardglobaloptions.h"
#include "game/cards/cardsettings.h"
#include "game/cards/cardspriteoptions.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/world.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <algorithm>
#include <cmath>

namespace game::cards
{

namespace
{

const lyr::String& cardsGroup()
{
    static const lyr::String name("cards");
    return name;
}

constexpr double pi = 3.14159265358979323846;

// The extents of a rectangle's four corners.
struct Extents
{
    double minX;
    double maxX;
    double minY;
    double maxY;
};

// Takes the corners in whatever order they come, so the result does not depend on how the
// rectangle is wound or flipped.
Extents extents(const lyr::Rect2D& rect)
{
    Extents e{rect[0].x(), rect[0].x(), rect[0].y(), rect[0].y()};
    for (int i = 1; i < 4; ++i) {
        e.minX = std::min(e.minX, rect[i].x());
        e.maxX = std::max(e.maxX, rect[i].x());
        e.minY = std::min(e.minY, rect[i].y());
        e.maxY = std::max(e.maxY, rect[i].y());
    }
    return e;
}

} // namespace

// The picture behind a face name. Both pointers are borrowed from the game; a face without a
// texture counts as not found, though its options can still be used for its size.
struct Card::Face
{
    lyr::Sprite2D::Options* options = nullptr;
    lyr::Texture* texture = nullptr;
    bool found() const { return options != nullptr && texture != nullptr; }
};

Card::Card() = default;

Card::~Card()
{
    clearReferences();
}

void Card::clearReferences()
{
    // Must come before the references go: it needs the instance to find it in the renderer's list.
    // It also reads m_game, so the game has to outlive a card that was placed.
    removeFrameAnimation();
    if (m_sprite) {
        m_sprite->delRef();
        m_sprite = nullptr;
    }
    if (m_body) {
        m_body->delRef();
        m_body = nullptr;
    }
    if (m_frame_animation) {
        m_frame_animation->delRef();
        m_frame_animation = nullptr;
    }
    m_dying = false;
}

Card::Face Card::findFace(const lyr::String& name) const
{
    Face face;
    if (m_game && !name.empty()) {
        const Game::SpriteOptionsAndTexture found = m_game->fetchSpriteOptionsByName(name);
        face.options = found.first;
        face.texture = found.second;
    }
    return face;
}

// Needs a found face and an existing sprite, as neither is tested here. The flip is cleared
// because the second half of a turn leaves it set. With the area the sprite also takes the
// rectangle's own position, so callers move it back to the centre afterwards.
void Card::applyFace(const Face& face, bool withArea)
{
    m_sprite->setFlipY(false);
    m_sprite->setTexture(face.texture);
    m_sprite->setTextureCoordinates(face.options->TextureRectangle);
    if (withArea) {
        m_sprite->setArea(face.options->Rectangle);
    }
}

void Card::moveSpriteTo(const lyr::Point2D& point)
{
    if (m_sprite) {
        m_sprite->moveTo(point);
    }
}

void Card::placeBody(const lyr::Point2D& point)
{
    if (m_body) {
        m_body->setCurrentPosition(point);
    }
}

void Card::removeFrameAnimation()
{
    if (!m_frame_animation || !m_game || !m_game->renderer()) {
        return;
    }
    if (lyr::animations::Animations* animations = m_game->renderer()->animations()) {
        // Looked up first, so this can be called whether or not the animation is playing.
        if (animations->find(m_frame_animation) >= 0) {
            animations->remove(m_frame_animation);
        }
    }
}

void Card::init(const CardSettings& settings, const CardGlobalOptions& options)
{
    // A card placed again leaves its earlier level first.
    removeFrameAnimation();
    if (m_sprite && m_sprite->scene() && m_sprite->scene()->findLayer(m_sprite) >= 0) {
        m_sprite->scene()->removeNode(m_sprite);
    }
    if (m_body && m_body->world()) {
        m_body->world()->removeBody(m_body);
    }

    m_game = settings.game();
    m_name = settings.name();
    m_max_life = settings.maxLife();
    m_damage_taken = settings.damageTaken();
    m_bullet_burst_template = settings.bulletBurstTemplate();
    m_emit_lightning = settings.emitLightningOnDeath();
    m_options = &options;
    m_dying = false;
    m_dead = false;
    m_spinning = false;
    m_initial_time = 0.0;
    m_idle_timer = lyr::PausableTimer();
    m_death_timer = lyr::PausableTimer();
    m_spin_timer = lyr::PausableTimer();
    m_on_death = nullptr;
    m_on_hit = nullptr;

    // An unknown kind gives null, which the lines below turn into empty face names; findFace()
    // then finds nothing and the card ends up dead.
    m_kind = options.spriteOptionsForCard(settings.options());
    static const lyr::String none;
    m_initial_front = m_kind ? m_kind->front(m_damage_taken) : none;
    m_initial_back = m_kind ? m_kind->back(m_damage_taken) : none;
    m_current_face = m_initial_front;

    // Each object is made and referenced once, on the first init(), which matches the single
    // delRef() in clearReferences().
    if (!m_frame_animation) {
        m_frame_animation = new lyr::animations::Instance();
        m_frame_animation->addRef();
    }
    if (!m_sprite) {
        m_sprite = new lyr::Sprite2D();
        m_sprite->addRef();
        // The card sets its own area; the frames only change the picture.
        m_sprite->setChangeSizeWhenOptionsAreChanged(false);
    }
    if (!m_body) {
        m_body = new lyr::p2d::Body();
        m_body->addRef();
        m_body->setWeight(lyr::p2d::Weight::infinite());
    }
    // The instance is used again, so callbacks, the finished mark and the start time of its
    // earlier run are wiped before it gets the new animation.
    m_frame_animation->clearCallbacks();
    m_frame_animation->clearFinished();
    m_frame_animation->setStartTime(0);
    m_frame_animation->setAnimation(m_kind ? m_kind->frontAnimation(m_damage_taken) : nullptr);
    m_frame_animation->setObject(m_sprite);

    m_original_center = settings.center();
    m_center = settings.center();
    const Face face = findFace(m_initial_front);
    // Leaves before the card joins a scene, a world or the renderer's animations, and before its
    // idle timer starts.
    if (!face.found()) {
        m_dead = true;
        return;
    }
    // The scene first: joining a scene with another renderer makes the sprite's links let go of what they hold,
    // the face's texture among them.
    lyr::Scene* scene = settings.scene();
    if (scene) {
        m_sprite->setScene(scene);
    }
    applyFace(face, true);
    // Alpha 0 is the look of a living card; the death fade raises it to 255, so a card placed
    // again needs it set back.
    m_sprite->setColor(lyr::AColor(255, 255, 255, 0));
    moveSpriteTo(m_center);
    if (scene) {
        scene->addNode(m_sprite);
    }
    if (m_game->renderer() && m_game->renderer()->animations()) {
        m_game->renderer()->animations()->add(m_frame_animation);
    }

    // The body's shape is shifted by half its size to lie around the origin, and placeBody() then
    // puts it at the centre. An area from (0, 0) to (64, 32) becomes (-32, -16) to (32, 16).
    const Extents e = extents(face.options->Rectangle);
    const double halfWidth = (e.maxX - e.minX) / 2.0;
    const double halfHeight = (e.maxY - e.minY) / 2.0;
    const lyr::Rect2D& area = face.options->Rectangle;
    lyr::Rect2D shape(area[0] - lyr::Point2D(halfWidth, halfHeight), area[1] - lyr::Point2D(halfWidth, halfHeight),
                      area[2] - lyr::Point2D(halfWidth, halfHeight), area[3] - lyr::Point2D(halfWidth, halfHeight));
    m_body->setShape(new lyr::p2d::Rectangle(shape));
    placeBody(m_center);
    if (lyr::p2d::World* world = settings.world()) {
        world->addBodyToGroup(cardsGroup(), m_body);
    }
    m_idle_timer.start();
}

void Card::reset() const
{
    if (m_sprite) {
        m_sprite->resetTextureAndOptions();
    }
}

double Card::time() const
{
    return m_initial_time + m_idle_timer.elapsed();
}

unsigned int Card::lives() const
{
    // The last test also guards the unsigned subtraction below from wrapping.
    if (m_dead || m_dying || m_damage_taken >= m_max_life) {
        return 0;
    }
    return m_max_life - m_damage_taken;
}

void Card::takeDamage(unsigned int amount)
{
    if (m_spinning || m_dying || m_dead) {
        return;
    }
    // Runs before the damage is counted, so the function still sees the old damageTaken().
    if (m_on_hit) {
        const Callback onHit = m_on_hit;  // the function may replace itself
        onHit(this);
    }
    // Damage is capped at the life left, and the second test catches a sum that wraps around. With
    // a maximum of 5, 3 taken and a hit of 4, the amount becomes 2 and the total 5, so the enemy
    // life drops by 2 and not by 4.
    if (m_damage_taken + amount > m_max_life || m_damage_taken + amount < m_damage_taken) {
        amount = m_max_life > m_damage_taken ? m_max_life - m_damage_taken : 0;
        m_damage_taken = m_max_life;
    } else {
        m_damage_taken += amount;
    }
    if (m_damage_taken == m_max_life) {
        die(amount);
    } else {
        trySpin(amount);
    }
}

void Card::trySpin(unsigned int amount)
{
    if (m_dying || m_dead || m_spinning) {
        return;
    }
    // From here until the spin ends takeDamage() ignores hits, so one spin cannot be restarted by
    // the next hit.
    m_spinning = true;
    startHitAnimation(amount, m_damage_taken - 1);
    m_spin_timer.start();
}

void Card::startHitAnimation(unsigned int amount, unsigned int stage)
{
    removeFrameAnimation();
    GameplayProcess* process = m_game ? m_game->gameplayProcess() : nullptr;
    if (process) {
        process->decrementEnemyLife(amount, true);
    }
    if (m_frame_animation && m_game && m_game->renderer()) {
        m_frame_animation->cancel(m_game->renderer()->animations());
    }
    // The stage passed in is one below the new damage, so the turn begins with an earlier face;
    // the face for the new damage appears when the spin is over.
    m_current_face = m_kind ? m_kind->front(stage) : m_current_face;
    const Face face = findFace(m_current_face);
    if (process) {
        process->tryPlayCardHitSound();
    }
    if (face.found()) {
        applyFace(face, true);
        moveSpriteTo(m_center);
    }
}

void Card::die(unsigned int amount)
{
    // The body leaves the group at the start of the death, so the fading card is no longer among
    // the "cards" bodies.
    if (m_body && m_body->world()) {
        m_body->world()->removeBodyFromGroup(cardsGroup(), m_body);
    }
    m_dying = true;
    // die() can be called directly on an undamaged card; stage 0 then stands in for a subtraction
    // that would wrap.
    startHitAnimation(amount, m_damage_taken > 0 ? m_damage_taken - 1 : 0);
    m_death_timer.start();
    m_idle_timer.stop();
}

// Touches the sprite only when the name changes, as it is called every frame of a turn. The area
// is left to drawFlip(), which sets it each time.
bool Card::showFrameFace(const lyr::String& name)
{
    const Face face = findFace(name);
    if (!face.options) {
        return false;
    }
    if (name != m_current_face) {
        if (face.texture) {
            m_sprite->setTexture(face.texture);
            m_sprite->setTextureCoordinates(face.options->TextureRectangle);
        }
        m_current_face = name;
    }
    return true;
}

// Draws one turn, phase 0 to 1, by narrowing the card and widening it again while it swings along
// y. For a width of 100 and an amplitude of 20, phase 0.25 gives a half width of 35 and a shift of
// -14; phase 0.5 gives 0 and -20; phase 0.75 gives 35 and -14 again, now flipped.
void Card::drawFlip(double phase, double amplitude)
{
    const Face face = findFace(m_current_face);
    if (!face.options) {
        return;
    }
    const Extents e = extents(face.options->Rectangle);
    const double angle = phase * pi;
    const double w = std::round(std::cos(angle) * (e.maxX - e.minX) / 2.0);
    const double d = std::round(-std::sin(angle) * amplitude);
    const double h = (e.maxY - e.minY) / 2.0;
    const double cx = m_center.x();
    const double cy = m_center.y();
    const double low = cy - h + d;
    const double high = cy + h + d;
    // The sprite keeps a middle and a size: the second half's corner order, top and bottom swapped, is its
    // picture flipped upside down. The rectangle is already around the centre; moving the sprite's middle there
    // would undo the swing.
    const double half = std::abs(w);
    m_sprite->setArea(lyr::Rect2D(cx - half, low, cx + half, high));
    m_sprite->setFlipY(std::floor(2.0 * phase) >= 1.0);
    // The body follows the centre alone: neither the narrowing nor the swing reaches its shape.
    placeBody(m_center);
}

void Card::processSpinAnimation()
{
    if (!m_spin_timer.running() || !m_options || !m_sprite) {
        return;
    }
    const double elapsed = m_spin_timer.elapsed();
    const double total = m_options->hitRotationTime();
    // Tested before the division below, so a rotation time of 0 ends the spin at once.
    if (elapsed >= total) {
        const lyr::String name = m_kind ? m_kind->front(m_damage_taken) : m_current_face;
        lyr::animations::OptionList* animation = m_kind ? m_kind->frontAnimation(m_damage_taken) : nullptr;
        const Face face = findFace(name);
        if (face.found()) {
            applyFace(face, true);
            moveSpriteTo(m_center);
            placeBody(m_center);
            // startHitAnimation() took the frame animation off the renderer; it starts over here
            // with the frames of the new damage stage.
            m_frame_animation->setStartTime(0);
            m_frame_animation->setAnimation(animation);
            if (m_game->renderer() && m_game->renderer()->animations()) {
                m_game->renderer()->animations()->add(m_frame_animation);
            }
        }
        // Outside the face test on purpose: a missing face must not leave the card spinning and
        // deaf to further hits.
        m_spinning = false;
        m_current_face = name;
        m_spin_timer.stop();
        return;
    }
    const double phase = elapsed / total;
    const unsigned int stage = m_damage_taken > 0 ? m_damage_taken - 1 : 0;
    if (!m_kind) {
        return;
    }
    // The front shows for the first half of the turn and the back for the second. After a hit that
    // brings the damage to 3, both come from stage 2, and the end of the spin shows the front of
    // stage 3.
    const lyr::String& name = std::floor(2.0 * phase) < 1.0 ? m_kind->front(stage) : m_kind->back(stage);
    if (!showFrameFace(name)) {
        return;
    }
    drawFlip(phase, m_options->hitRotationVerticalAmplitude());
}

void Card::processDeathAnimation()
{
    if (!m_death_timer.running() || !m_options || !m_sprite) {
        return;
    }
    const double elapsed = m_death_timer.elapsed();
    const double total = m_options->dieRotationTime();
    if (elapsed >= total) {
        if (lyr::Scene* scene = m_sprite->scene()) {
            if (scene->findLayer(m_sprite) >= 0) {
                scene->removeNode(m_sprite);
            }
        }
        GameplayProcess* process = m_game ? m_game->gameplayProcess() : nullptr;
        // The card's own reference keeps the sprite alive after it left the scene. Its middle
        // includes the swing, so bursts and lightning start where the card was last drawn.
        const lyr::Point2D middle = m_sprite->middle();
        if (process && !m_bullet_burst_template.empty()) {
            process->addBulletBurstTasksByTemplate(m_bullet_burst_template, middle);
        }
        if (process && m_emit_lightning) {
            process->spawnCardLightningStrike(middle);
        }
        // During this call the card still reports dying and not dead; the flags change only after
        // it returns.
        if (m_on_death) {
            const Callback onDeath = m_on_death;  // the function may replace itself
            onDeath(this);
        }
        m_death_timer.stop();
        m_dying = false;
        m_dead = true;
        return;
    }
    const double t = elapsed / total;
    // Alpha climbs with time as the card fades: halfway through it is 127.
    m_sprite->setColor(lyr::AColor(255, 255, 255, static_cast<int>(t * 255.0)));
    if (!m_kind) {
        return;
    }
    const double n = m_options->dieRotationCount();
    // Counts half turns; odd ones show the back. With 3 turns and t = 0.5, k is 3, so the back
    // shows, and the phase passed to drawFlip() is 1.5 - 1 = 0.5, the start of the flipped half. A
    // count of 0 leaves the front unturned while it fades.
    const long long k = static_cast<long long>(std::floor(2.0 * t * n));
    const unsigned int stage = m_damage_taken > 0 ? m_damage_taken - 1 : 0;
    const lyr::String& name = (k % 2 != 0) ? m_kind->back(stage) : m_kind->front(stage);
    if (!showFrameFace(name)) {
        return;
    }
    drawFlip(n * t - std::floor(n * t), m_options->dieRotationAmplitude());
}

void Card::processIdleAnimation()
{
    if (!m_idle_timer.running() || !m_options) {
        return;
    }
    const double full = m_options->fullRotationPeriodTime();
    const double inner = m_options->innerRotationPeriodTime();
    // Without a period the card rests at its place.
    double dx = 0.0;
    double dy = 0.0;
    if (full != 0.0 && inner != 0.0) {
        const double a = m_idle_timer.elapsed() + m_initial_time;
        // Goes from 0 to 1 and back once per inner period, scaling the ellipse drawn by the full
        // period, so the float starts at the card's place without a jump. With periods of 4000 and
        // 1000, amplitudes of 20 and 10 and a = 500, s is 1 and the angle 45 degrees, giving an
        // offset of (14, 7).
        const double s = (1.0 - std::sin(2.0 * pi * a / inner + pi / 2.0)) / 2.0;
        const double angle = a / full * 2.0 * pi;
        dx = std::round(m_options->horizontalRotationAmplitude() * std::cos(angle) * s);
        dy = std::round(m_options->verticalRotationAmplitude() * std::sin(angle) * s);
    }
    // Always computed from the original centre, so rounding does not add up over the frames.
    m_center = lyr::Point2D(m_original_center.x() + dx, m_original_center.y() + dy);
    moveSpriteTo(m_center);
    if (!m_dying) {
        placeBody(m_center);
    }
}

void Card::process()
{
    if (m_dead) {
        return;
    }
    // Returning here keeps the float from moving m_center, so the card turns on the spot.
    if (m_spinning) {
        if (m_dying) {
            processDeathAnimation();
        } else {
            processSpinAnimation();
        }
        return;
    }
    if (m_idle_timer.running()) {
        processIdleAnimation();
        if (m_dying) {
            processDeathAnimation();
        } else if (m_spinning) {
            processSpinAnimation();
        }
    } else if (m_dying) {
        processDeathAnimation();
    }
}

void Card::pause()
{
    if (m_dead) {
        return;
    }
    // Death is tested before the spin, as in process(). resume() picks its timer by the same
    // tests, so it finds the paused one only if the state has not changed in between.
    if (m_dying) {
        m_death_timer.pause();
    } else if (m_spinning) {
        m_spin_timer.pause();
    } else {
        m_idle_timer.pause();
        if (m_frame_animation) {
            m_frame_animation->pause();
        }
    }
}

void Card::resume()
{
    if (m_dead) {
        return;
    }
    if (m_dying) {
        m_death_timer.resume();
    } else if (m_spinning) {
        m_spin_timer.resume();
    } else {
        m_idle_timer.resume();
        if (m_frame_animation) {
            m_frame_animation->resume();
        }
    }
}

// Only the state changes: the sprite stays in its scene and the body in its world until the next
// init() takes them out.
void Card::markAsDead()
{
    if (m_dead) {
        return;
    }
    m_dying = false;
    m_dead = true;
    m_idle_timer.stop();
}

} // namespace game::cards
