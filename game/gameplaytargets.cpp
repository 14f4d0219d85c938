/*
 * Answers where to aim, and starts effects and sounds, on behalf of a running level. Target
 * queries go to the bosses while the boss list reports active ones and to the cards otherwise.
 * Bursts and lightning strikes are spawned through the task list by type name, set up, then
 * started in a way that respects a paused game. Graze sounds share one counter, raised when a
 * sound starts and lowered by a delayed renderer task, so the order of those steps matters.
 */
#include "game/gameplayprocess.h"

#include "game/bonus/bonuses.h"
#include "game/bosses/boss.h"
#include "game/bosses/bosslist.h"
#include "game/bullets/bulletsettings.h"
#include "game/cards/card.h"
#include "game/cards/cardglobaloptions.h"
#include "game/cards/cards.h"
#include "game/game.h"
#include "game/tasks/bulletburst.h"
#include "game/tasks/lightningstrike.h"
#include "game/tasks/tasklist.h"

#include "db/dbtypename.h"
#include "pipeline/delegate.h"
#include "pipeline/step.h"

#include <cmath>

lyr::Point2D GameplayProcess::getNearestTargetToPoint(const lyr::Point2D& point) const
{
    if (!m_boss_list->hasActiveBosses()) {
        return m_cards->getNearestCardCenterToPoint(point);
    }
    // A boss 1e10 or more away is no target: the point itself is the answer then. Ties keep the earlier boss.
    double best = 1e10;
    lyr::Point2D nearest = point;
    for (const game::bosses::Boss* boss : m_boss_list->bosses()) {
        const lyr::Point2D target = boss->target();
        // Straight-line distance: a target 3 across and 4 down from the point is 5 away.
        const double distance = std::hypot(target.x() - point.x(), target.y() - point.y());
        if (distance < best) {
            best = distance;
            nearest = target;
        }
    }
    return nearest;
}

lyr::Vector<lyr::Point2D> GameplayProcess::getRandomTargets(unsigned int n) const
{
    // The remainder taken below divides by the number of bosses, so the case without bosses has to
    // leave here.
    if (!m_boss_list->hasActiveBosses()) {
        return m_cards->getRandomCardsAsTarget(n, m_game);
    }
    // The bosses' targets in turn, from the first again after the last: nothing random here.
    const lyr::Vector<game::bosses::Boss*>& bosses = m_boss_list->bosses();
    lyr::Vector<lyr::Point2D> targets;
    targets.reserve(n);
    for (unsigned int i = 0; i < n; ++i) {
        // With two bosses and n = 5 the indices run 0, 1, 0, 1, 0.
        targets.push_back(bosses[i % bosses.size()]->target());
    }
    return targets;
}

lyr::Vector<lyr::String> GameplayProcess::getFarthestCardsFromPoint(const lyr::Point2D& point, unsigned int n) const
{
    return m_cards->getFarthestCardsFromPoint(point, n);
}

game::cards::Card* GameplayProcess::cardByName(const lyr::String& name) const
{
    return m_cards->cardByName(name);
}

// An unknown card name is ignored. The callback keeps its own copy of the bonus name, because it
// runs long after the caller's reference may be gone.
void GameplayProcess::setBonusOnCardDeath(const lyr::String& cardName, const lyr::String& bonusName)
{
    game::cards::Card* card = m_cards->cardByName(cardName);
    if (card == nullptr) {
        return;
    }
    // The bonus manager is looked up when the card dies: every level build replaces it.
    card->setOnDeathCallback(
        [this, bonusName](game::cards::Card* dying) { m_bonuses->spawnBonus(bonusName, dying->center()); });
}

void GameplayProcess::addBulletBurstTasksByTemplate(const lyr::String& templateName, const lyr::Point2D& point)
{
    const lyr::String className = lyr::db::TypeName<game::tasks::BulletBurst>::name();
    for (const game::cards::BulletBurstSettings& entry : m_card_options->getBulletBurstTemplate(templateName)) {
        auto* burst = dynamic_cast<game::tasks::BulletBurst*>(m_task_list->spawnTask(className, entry.interval));
        // The cast also gives null when the spawned task is of another type; only this entry is
        // skipped and the rest of the template still fires.
        if (burst == nullptr) {
            continue;
        }
        burst->init(point, entry.bulletCount, entry.initialAngle, entry.speed, entry.bulletType, entry.sound);
        burst->start();
        // Pausing comes after the start, so a burst added during a pause is already set going and
        // held there.
        if (m_game->isPaused()) {
            burst->pause();
        }
    }
}

void GameplayProcess::spawnCardLightningStrike(const lyr::Point2D& point)
{
    auto* strike = dynamic_cast<game::tasks::LightningStrike*>(
        m_task_list->spawnTask(lyr::db::TypeName<game::tasks::LightningStrike>::name(), 0));
    if (strike == nullptr) {
        return;
    }
    strike->init(point);
    // Unlike a burst, a strike spawned during a pause is not started at all: it is marked to start
    // when the game resumes.
    if (m_game->isPaused()) {
        strike->toggleStartOnResume();
    } else {
        strike->start();
    }
}

// Limits overlapping graze sounds by slots. With a maximum of 3, a fourth graze stays silent until
// the hold time of an earlier one has run out, whatever the real length of the sound.
void GameplayProcess::tryPlayGrazeSound()
{
    if (m_graze_sounds_playing >= m_bullet_settings->maxGrazeSounds()) {
        return;
    }
    // A sound that did not start takes no slot, so the count is raised only after this check.
    if (m_game->playSound(m_bullet_settings->grazeSound(), false, false) == nullptr) {
        return;
    }
    ++m_graze_sounds_playing;
    // A plain delayed task: the slot is freed on time even while the game is paused. The game takes the task out
    // when it goes, so the task never outlives the process.
    auto* task = new lyr::pipeline::DelayedTask(lyr::pipeline::makeFunction([this]() {
                                                    // A count that is already zero when the task fires
                                                    // stays at zero.
                                                    if (m_graze_sounds_playing > 0) {
                                                        --m_graze_sounds_playing;
                                                    }
                                                }),
                                                m_bullet_settings->grazeSoundHoldTime());
    task->setSource(lyr::pipeline::SS_User);
    m_game->insertRendererStep(lyr::pipeline::PIT_End, task);
}

void GameplayProcess::tryPlayCardHitSound()
{
    m_cards->tryPlayCardHitSound();
}

void GameplayProcess::playGameSound(const lyr::String& name)
{
    m_game->playSound(name, false, false);
}
