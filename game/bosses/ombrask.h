#pragma once

#include "game/bosses/boss.h"
#include "game/bosses/bossrandom.h"
#include "game/bosses/ombraskaction.h"

#include "core/hash.h"
#include "core/maybe.h"
#include "pipeline/step.h"

#include <cstdint>

namespace lyr
{
class Scene;
}

namespace game::bosses
{

/// The first boss: a ball (form 0), a female (1) and a male (2) form, each with its own body, running one of its
/// named actions at a time and choosing the next one at random by its form, its fight phase and the kinds of its
/// last two actions, one execution delay after the last one ended.
class Ombrask : public Boss
{
public:
    Ombrask();
    /// Releases the sprites and the bodies, deletes the actions; a pending task does nothing when it fires.
    ~Ombrask() override;

    static const lyr::String& globalName();
    const lyr::String& name() const override { return globalName(); }

    /// Builds the boss from the first sprite, sets the female form and begins the opening.
    void init(const lyr::Vector<lyr::Sprite2D*>& sprites) override;
    /// Builds the underlay, the bodies and the actions around the main sprite.
    void init(lyr::Sprite2D* mainSprite);
    void pause() override;
    void process() override;
    void resume() override;
    void renderDebugShapes() override;
    bool onBossHit(lyr::p2d::Body* body) override;
    /// The main sprite's middle.
    lyr::Point2D target() const override;
    void forceExecuteAction(const lyr::String& name) override;
    void cancelAndExecuteNow(const lyr::String& name, const std::function<void()>& fn) override;
    picojson::value serialize() const override;
    void deserialize(const picojson::value& value, GameplayProcess* process,
                     const lyr::Size2D& savedScreenSize) override;
    void start() override;
    void releaseSprites(Game* game) override;

    lyr::Sprite2D* mainSprite() const { return m_main_sprite; }
    lyr::Sprite2D* underlaySprite() const { return m_underlay_sprite; }
    lyr::p2d::Body* ballBody() const { return m_ball_body; }
    lyr::p2d::Body* femaleBody() const { return m_female_body; }
    lyr::p2d::Body* maleBody() const { return m_male_body; }
    void pushActionType(OmbraskActionType type);
    OmbraskActionType lastActionTypeFirst() const { return m_last_first; }
    OmbraskActionType lastActionTypeSecond() const { return m_last_second; }
    unsigned int currentForm() const { return m_form; }
    /// Any value above 2 is taken as 2.
    void setCurrentForm(unsigned int form);
    /// Moves both sprites and the three bodies.
    void moveBy(const lyr::Point2D& delta) const;
    /// Plays the hit sound, takes one life, lowers the enemy life by the amount, gives the score bonus; then the
    /// invincibility, or the death (which may destroy the boss when it has no on-death script).
    void takeDamage(unsigned int amount);
    /// takeDamage(1) unless invincible.
    void tryTakeDamage(unsigned int amount);
    /// Waits one execution delay, then chooses the next action; nothing while a task already waits.
    void performNextAction();
    /// Chooses and starts the next action.
    void performNextActionNow();

    /// Owns the action, keyed by its name; an earlier action of that name is deleted.
    void addAction(OmbraskAction* action);
    /// The action of that name, or null.
    OmbraskAction* action(const lyr::String& name) const;
    /// Fills the phase tables from the actions by name, replacing earlier lists.
    void fillActionTables();
    /// The candidates of the phase (1 or 2) and form, in their order; empty when the table has no such form.
    const lyr::Vector<OmbraskAction*>& candidates(int phase, unsigned int form) const;
    OmbraskAction* currentAction() const { return m_current; }
    int openingState() const { return m_opening; }
    const lyr::Maybe<lyr::String>& pendingForcedAction() const { return m_forced; }
    double executionDelay() const { return m_execution_delay; }
    void setExecutionDelay(double delay) { m_execution_delay = delay; }
    const lyr::pipeline::PausableDelayedTaskList& scheduledTasks() const { return m_scheduled; }
    BossRandom& random() { return m_random; }

private:
    /// The body hits count on in the current form, or null.
    lyr::p2d::Body* currentBody() const;
    /// Makes the action current and starts it; the current action is set first, since start may end it at once.
    void run(OmbraskAction* action, const OmbraskAction::OnFinish& onFinish);
    /// "transform_f_to_b", then "b_move", then the random choice.
    void beginOpening();
    void startOpeningMove();
    /// The callback that clears the current action and schedules the next.
    OmbraskAction::OnFinish scheduleNextWhenDone();
    /// Removes the boss's own waiting task and makes any task of the boss made so far do nothing.
    void dropScheduledTasks();
    void deleteActions();
    /// The sixteen actions, configured from the script's tuning.
    void createActions();
    /// The female and male bullet attacks.
    void createFormAttacks();
    void releaseSpritesAndBodies();

    lyr::Sprite2D* m_main_sprite = nullptr;
    lyr::Sprite2D* m_underlay_sprite = nullptr;
    lyr::p2d::Body* m_ball_body = nullptr;
    lyr::p2d::Body* m_female_body = nullptr;
    lyr::p2d::Body* m_male_body = nullptr;
    unsigned int m_form = 0;
    lyr::Hash<lyr::String, OmbraskAction*> m_actions;
    lyr::Hash<int, lyr::Vector<OmbraskAction*>> m_phase_one;
    lyr::Hash<int, lyr::Vector<OmbraskAction*>> m_phase_two;
    OmbraskAction* m_current = nullptr;
    OmbraskActionType m_last_first = OAT_Transform;
    OmbraskActionType m_last_second = OAT_Transform;
    int m_opening = 0;
    lyr::Maybe<lyr::String> m_forced;
    double m_execution_delay = 0.0;
    lyr::pipeline::PausableDelayedTaskList m_scheduled;
    BossRandom m_random;
    lyr::Hash<int, lyr::Vector<OmbraskActionType>> m_state_table;
    /// Changes whenever the boss drops its tasks: a task made under an older number does nothing.
};

} // namespace game::bosses
