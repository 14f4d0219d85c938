/*
 * Runs the bonuses of a level from spawn to removal. Each spawned bonus enters both an ordered
 * list and a map keyed by its body, and the hit handlers find it through that map. A catch pays
 * the prize and starts the destruction, whose end callback deletes the bonus, while a bonus sunk
 * through a wall is deleted at once. Score labels are tracked separately until their own animation
 * ends. The game must be set before spawning, since nothing spawns without one.
 */
#include "game/bonus/bonuses.h"

#include "game/bonus/bonusdefinition.h"
#include "game/bonus/bonusglobaloptions.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/callback.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/forces.h"
#include "p2d/world.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace game::bonus
{

namespace
{

// Prizes are summed in 64 bits, so even two values at this cap (4294967294 together) add up
// without wrapping before the sum is clamped again.
constexpr int64_t LargestPrize = std::numeric_limits<int32_t>::max();

lyr::animations::Animations* animationsOf(Game* game)
{
    lyr::Renderer* renderer = game ? game->renderer() : nullptr;
    return renderer ? renderer->animations() : nullptr;
}

/// Out of the animations without its end callbacks (they refer to what is being destroyed).
void dropInstance(lyr::animations::Animations* animations, lyr::animations::Instance* instance)
{
    if (!instance) {
        return;
    }
    instance->clearCallbacks();
    // A negative index means the instance is not listed, so there is nothing to remove.
    if (animations && animations->find(instance) >= 0) {
        animations->remove(instance);
    }
}

} // namespace

Bonuses::Bonuses() = default;

Bonuses::~Bonuses()
{
    // The animations are reached through the game, so the game and its renderer must still exist
    // when this runs.
    lyr::animations::Animations* animations = animationsOf(m_game);
    for (Bonus* bonus : m_bonuses) {
        // Instances are dropped before the delete, since the bonus is what gives access to them.
        dropInstance(animations, bonus->isDying() ? bonus->dyingInstance() : bonus->kindInstance());
        if (bonus->dyingInstance()) {
            bonus->dyingInstance()->clearCallbacks();
        }
        delete bonus;
    }
    for (const ScoreLabel& label : m_score_labels) {
        dropInstance(animations, label.second);
        // Gives back the two references that onPlayerHit took for this entry.
        label.second->delRef();
        label.first->delRef();
    }
}

void Bonuses::process()
{
    for (Bonus* bonus : m_bonuses) {
        bonus->process();
    }
}

void Bonuses::pause()
{
    m_paused = true;
    for (Bonus* bonus : m_bonuses) {
        bonus->pause();
    }
    for (const ScoreLabel& label : m_score_labels) {
        label.second->pause();
    }
}

void Bonuses::resume()
{
    m_paused = false;
    for (Bonus* bonus : m_bonuses) {
        bonus->resume();
    }
    for (const ScoreLabel& label : m_score_labels) {
        label.second->resume();
    }
}

void Bonuses::renderDebugShapes()
{
    for (const Bonus* bonus : m_bonuses) {
        bonus->renderDebugShape();
    }
}

void Bonuses::spawnBonus(const game::BonusState& record)
{
    GameplayProcess* process = m_game ? m_game->gameplayProcess() : nullptr;
    BonusGlobalOptions* options = process ? process->bonusGlobalOptions() : nullptr;
    if (!options) {
        return;
    }
    // A copy, because the random draws write the drawn kind's name into it. A record named
    // "random" that draws "bomb" thus yields a bonus named "bomb".
    lyr::String name = record.first;
    BonusGlobalOptions::Definition kind;
    if (name == "random") {
        kind = options->randomDefinition(name);
    } else if (name == "life_or_bomb") {
        kind = options->randomLifeOrBomb(name);
    } else {
        kind = options->definition(name);
    }
    if (!kind) {
        return;
    }
    auto* bonus = new Bonus();
    // A bonus that fails to build is deleted before it reaches the list or the map, so both hold
    // only built ones with a body.
    if (!bonus->init(m_game, process->playerSprite(), std::move(kind), record.third)) {
        delete bonus;
        return;
    }
    // Restoring the count keeps a bonus from regaining bounces it has already used.
    bonus->setBounceCount(record.second);
    bonus->body()->setCurrentTangentialVelocity(record.fourth);
    bonus->setDefinitionName(name);
    m_by_body.insert(bonus->body(), bonus);
    m_bonuses.push_back(bonus);
}

void Bonuses::spawnBonus(const lyr::String& name, const lyr::Point2D& point)
{
    spawnBonus(game::BonusState{name, 0, point, lyr::Point2D(0, 0)});
}

void Bonuses::onWallHit(lyr::p2d::Body* body, lyr::p2d::Bound* bound)
{
    Bonus* bonus = m_by_body[body];
    if (!bonus || bonus->isDying() || !bound || !m_game) {
        return;
    }
    const lyr::p2d::BoundType side = bound->type();
    if (side != lyr::p2d::BT_DOWN && side != lyr::p2d::BT_UP) {
        return;
    }
    // Only the wall that gravity pulls towards acts; both without vertical gravity.
    const auto& forces = body->tangentialForcesList();
    const double g = forces.empty() || !forces[0] ? 0.0 : forces[0]->value(body).y();
    // Gravity is the y of the body's first tangential force, or 0 when there is none. With -10 a
    // hit on BT_UP is ignored and BT_DOWN acts; with 10 it is the reverse.
    if ((g < 0 && side == lyr::p2d::BT_UP) || (g > 0 && side == lyr::p2d::BT_DOWN)) {
        return;
    }
    const BonusGlobalOptions* options = m_game->gameplayProcess()->bonusGlobalOptions();
    const double wall = bound->position();
    const bool down = side == lyr::p2d::BT_DOWN;
    // With a bouncing count of 3, the hits that find counts 0, 1 and 2 bounce, and the next one
    // falls through to the sinking check.
    if (bonus->bounceCount() < options->bonusBouncingCount()) {
        // Half the height plus a gap of 2 puts the body clear of the wall. For a height of 20 and
        // a lower wall at 0, the middle goes to 12 and the lower edge to 2.
        const double offset = bonus->height() * 0.5 + 2;
        const double v = options->bonusBouncingSpeed();
        const lyr::Point2D position(body->position().x(), down ? wall + offset : wall - offset);
        const lyr::Point2D velocity(0, down ? v : -v);
        // Current and scheduled values are set alike, for the position here and the velocity
        // below, so that the two never disagree after a bounce.
        body->setCurrentPosition(position);
        body->shedulePosition(position);
        bonus->incrementBounceCount();
        body->setCurrentTangentialVelocity(velocity);
        body->sheduleTangentialVelocity(velocity);
        return;
    }
    // Depth is how far the leading edge has passed the wall. At a height of 20 the bonus is lost
    // once deeper than 12; a shallower hit changes nothing, and a later one checks again.
    const double depth = down ? wall - bonus->p0().y() : bonus->p2().y() - wall;
    if (depth > 0.6 * bonus->height()) {
        // Must come before the kill, which deletes the bonus. Losing a bonus that counts in the
        // combo resets it.
        if (bonus->useCombo()) {
            m_game->gameplayProcess()->clearComboCount();
        }
        killBonusByBody(body);
    }
}

void Bonuses::onPlayerHit(lyr::p2d::Body* body)
{
    Bonus* bonus = m_by_body[body];
    // The dying check keeps a second contact with the same bonus from paying its prize twice.
    if (!bonus || bonus->isDying() || !m_game) {
        return;
    }
    GameplayProcess* process = m_game->gameplayProcess();
    const BonusGlobalOptions* options = process->bonusGlobalOptions();
    // Clamped to the largest signed 32-bit number: a prize or a combo addition past it would wrap.
    int64_t prize = std::min<int64_t>(bonus->scorePrize(), LargestPrize);
    // The addition is the multiplier to the power of the combo count before this catch, with the
    // exponent capped at the life count. A prize of 10, multiplier 2 and count 3 give 10 + 8 = 18;
    // a count of 0 adds 1.
    if (bonus->useCombo()) {
        const unsigned int lifeCombo = options->lifeComboCount();
        const double power = std::pow(static_cast<double>(options->bonusComboMultiplier()),
                                      static_cast<double>(std::min(process->comboCount(), lifeCombo)));
        // Clamped while still a double, because converting one too large for the integer type is
        // undefined.
        const double addition = std::min(power, static_cast<double>(LargestPrize));
        prize = std::min(prize + static_cast<int64_t>(addition), LargestPrize);
        process->incrementComboCount(1);
        // Checked after counting this catch: with a life count of 5, a catch that finds 4 gives
        // the life and starts the combo over.
        if (process->comboCount() >= lifeCombo) {
            process->incrementLife(1);
            process->clearComboCount();
            m_game->playSound("sounds/got_extra_bonus", false, false);
        } else {
            m_game->playSound("sounds/got_bonus", false, false);
        }
    } else {
        m_game->playSound("sounds/got_bonus", false, false);
    }

    // A zero prize shows no label, and neither does a missing font; the score and the destruction
    // below go ahead regardless.
    if (prize > 0) {
        const BonusGlobalOptions::ScoreLabel made = process->bonusGlobalOptions()->makeScoreLabel(
            m_game->renderer(), bonus->scene(), bonus->center(), static_cast<int>(prize), m_game->isPaused());
        if (made.first && made.second) {
            // The list keeps using both pointers in pause and resume, so it holds its own
            // references until the entry is removed.
            made.first->addRef();
            made.second->addRef();
            Game* game = m_game;
            lyr::animations::Instance* instance = made.second;
            // Also one that a pause reached before its first frame.
            instance->addCallbackOnStart(lyr::animations::makeFunctionCall([game, instance] {
                if (game->isPaused()) {
                    instance->pause();
                }
            }));
            lyr::Label* label = made.first;
            // The callback captures this object, which is why the destructor clears callbacks on
            // instances still running.
            instance->addCallbackOnEnd(
                lyr::animations::makeFunctionCall([this, label] { removeScoreLabel(label); }));
            m_score_labels.push_back(ScoreLabel{made.first, made.second});
        }
    }
    process->incrementScore(static_cast<unsigned int>(prize));

    // Added before die() so that it is in place when the destruction starts. It captures the body
    // and looks the bonus up again at the end.
    bonus->addCallbackOnDeath(lyr::animations::makeFunctionCall([this, body] { removeCaughtBonus(body); }));
    bonus->die();
}

void Bonuses::removeCaughtBonus(lyr::p2d::Body* body)
{
    Bonus* bonus = m_by_body[body];
    if (!bonus) {
        return;
    }
    forget(bonus);
    delete bonus;
}

void Bonuses::forget(Bonus* bonus)
{
    // The body is the map key and is read from the bonus, so this must run before the bonus is
    // deleted.
    m_by_body.erase(bonus->body());
    const auto at = std::find(m_bonuses.begin(), m_bonuses.end(), bonus);
    if (at != m_bonuses.end()) {
        m_bonuses.erase(at);
    }
}

void Bonuses::killBonusByBody(lyr::p2d::Body* body)
{
    Bonus* bonus = m_by_body[body];
    if (!bonus) {
        return;
    }
    bonus->kill();
    // Its burst, when it was dying, must not end on a deleted bonus.
    if (bonus->dyingInstance()) {
        bonus->dyingInstance()->clearCallbacks();
    }
    // Nothing would hold it back from falling for ever.
    if (body->world()) {
        body->world()->removeBody(body);
    }
    forget(bonus);
    delete bonus;
}

void Bonuses::removeScoreLabel(lyr::Label* label)
{
    const auto at = std::find_if(m_score_labels.begin(), m_score_labels.end(),
                                 [label](const ScoreLabel& entry) { return entry.first == label; });
    if (at == m_score_labels.end()) {
        return;
    }
    // Copied because erasing invalidates the iterator, while the label and instance are still
    // needed below.
    const ScoreLabel entry = *at;
    m_score_labels.erase(at);
    // The label leaves its scene while the list's reference still keeps it alive.
    if (lyr::Scene* scene = entry.first->scene()) {
        scene->removeNode(entry.first);
    }
    entry.second->delRef();
    entry.first->delRef();
}

} // namespace game::bonus
