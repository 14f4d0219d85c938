#pragma once

#include "game/bosses/boss.h"
#include "game/bosses/oculmorthaction.h"
#include "game/bosses/oculmortheyes.h"

#include "core/hash.h"
#include "core/maybe.h"
#include "core/vector.h"
#include "pipeline/step.h"

#include <array>
#include <cstdint>
#include <functional>

namespace game::bosses
{

class OculMorthStatics;
struct EyeStateOptions;

/// The second boss: a middle eye and five eyes around it, all made by the level's scripts and held by the
/// statics. It decides which parts show, how each eye looks, which bodies count and when it dies, and runs its
/// named actions in a fixed sequence that wraps around, one execution delay apart.
class OculMorth : public Boss
{
public:
    /// Builds every action of the fight, the nineteen-step sequence and the five intermediate transitions.
    OculMorth();
    /// Deletes the actions; a task of the boss still in the pipeline does nothing when it fires.
    ~OculMorth() override;

    static const lyr::String& globalName();
    const lyr::String& name() const override { return globalName(); }

    /// A fresh fight: the five eyes looking ahead, the bodies registered and the step at the index performed.
    /// The sprites are not read: the statics hold them.
    void init(const lyr::Vector<lyr::Sprite2D*>& sprites) override;
    /// The main body and the eye bodies into the group "boss" and the boss list.
    void initBodies();
    void pause() override;
    void process() override;
    void resume() override;
    void renderDebugShapes() override;
    bool onBossHit(lyr::p2d::Body* body) override;
    /// An active part's body position, drawn at random among several; (0, 0) for none.
    lyr::Point2D target() const override;
    void forceExecuteAction(const lyr::String& name) override;
    void cancelAndExecuteNow(const lyr::String& name, const std::function<void()>& fn) override;
    /// The life record, the eye model, the sequence's place, the eye instances' times, the stage background's
    /// colour and motion, the current and intermediate actions' records (with their "name") and the eye states.
    picojson::value serialize() const override;
    /// Rebuilds a constructed boss from its record; missing or mistyped keys take their defaults, an unknown action
    /// name restores no action. The battle start (start) continues the restored action, or performs the saved step.
    void deserialize(const picojson::value& value, GameplayProcess* process,
                     const lyr::Size2D& savedScreenSize) override;
    /// One object per eye under its index as decimal text: "should_track", "is_middle" and "angle".
    static picojson::value serializeEyesToStates(const EyeBehaviourStates& states);
    /// Null leaves the states alone; otherwise they become the five eyes' entries read from an object (empty for
    /// any other value), other keys dropped.
    static void deserializeEyesToStates(const picojson::value* value, EyeBehaviourStates& states);
    /// The level's battle starts.
    void start() override;
    /// The level ends: the actions go, the eye-sync process goes, the fight's script manager is cleared and the
    /// stage background is replaced.
    void releaseSprites(Game* game) override;

    // The eye model.
    unsigned int currentVisualizationState() const { return m_current_state; }
    unsigned int targetVisualizationState() const { return m_target_state; }
    bool isChangingVisualizationState() const { return m_changing; }
    void setCurrentVisualizationState(unsigned int state) { m_current_state = state; }
    void setTargetVisualizationState(unsigned int state) { m_target_state = state; }
    void setIsChangingVisualizationState(bool changing) { m_changing = changing; }
    EyeBehaviourStates& eyeBehaviourStates() { return m_eye_states; }
    const EyeBehaviourStates& eyeBehaviourStates() const { return m_eye_states; }
    /// Replaces the whole hash, its default value included.
    void setEyeBehaviourStates(const EyeBehaviourStates& states) { m_eye_states = states; }
    OculMorthStatics* statics() const { return m_statics; }
    void setStatics(OculMorthStatics* statics) { m_statics = statics; }
    /// The part a body belongs to; ESI_None for a body the boss does not know.
    const lyr::Hash<lyr::p2d::Body*, EyeStateIndex>& bodyStates() const { return m_body_states; }
    /// Active in the current state, or in the target state while a transition runs.
    bool isStateBodyActive(EyeStateIndex index) const;
    /// The eye's entry in the statics' eye lists: 0 to 4 for the five eyes, 0 for the middle.
    static unsigned int spriteIndex(EyeStateIndex index);
    const std::array<EyeStateIndex, 5>& eyeIndexes() const { return m_eye_indexes; }

    // The four body animation instances (the statics' animations own them; the boss records which run).
    lyr::animations::Instance* mainCurrentInstance() const { return m_main_current; }
    lyr::animations::Instance* underlayCurrentInstance() const { return m_underlay_current; }
    lyr::animations::Instance* mainTransitionalInstance() const { return m_main_transitional; }
    lyr::animations::Instance* underlayTransitionalInstance() const { return m_underlay_transitional; }
    void setMainCurrentInstance(lyr::animations::Instance* instance) { m_main_current = instance; }
    void setUnderlayCurrentInstance(lyr::animations::Instance* instance) { m_underlay_current = instance; }
    void setMainTransitionalInstance(lyr::animations::Instance* instance) { m_main_transitional = instance; }
    void setUnderlayTransitionalInstance(lyr::animations::Instance* instance) { m_underlay_transitional = instance; }
    void cancelMainCurrentInstance();
    void cancelUnderlayCurrentInstance();
    void cancelMainTransitionalInstance();
    void cancelUnderlayTransitionalInstance();
    /// The four above, in this order.
    void cancelAllInstances();
    /// Removes a running instance from the animations process, cancels it and forgets it; null does nothing.
    void cancelAnimation(lyr::animations::Instance*& instance) const;

    // Drawing the eyes.
    /// Gives the eye and its underlay at the sprite index the frame of the look at the elapsed time (null: the
    /// last frames, nothing else), with its transparency and visibility.
    void updateEye(unsigned int spriteIndex, const EyeStateOptions* options, bool flipX, bool disappearing,
                   const double* elapsed) const;
    /// Draws the eye for its behaviour (re-aiming a tracking eye, whose angle it stores); true when the look is
    /// done (always without an elapsed time).
    bool updateEyeAnimated(EyeStateIndex index, EyeBehaviourState& state, bool disappearing,
                           const double* elapsed) const;
    /// Eye and underlay opaque and shown, or transparent and hidden; the magic circle is left alone.
    void toggleEyeDisplay(EyeStateIndex index, bool shown) const;
    void showEye(EyeStateIndex index) const { toggleEyeDisplay(index, true); }
    void hideEye(EyeStateIndex index) const { toggleEyeDisplay(index, false); }
    /// The blink: each active part's sprite takes visible, its underlay the opposite.
    void toggleActiveSpritesVisibility(bool visible) const;
    /// Active parts shown, inactive ones hidden, everything opaque; underlays and magic circles hidden.
    void restoreSpriteVisibilityFromStates() const;

    // Damage.
    /// Plays the hit sound, takes one life, lowers the enemy life by the amount, gives the score bonus, halves
    /// the delay at half life; then the invincibility, or the death (which may release the boss).
    void takeDamage(unsigned int amount);
    /// takeDamage(1) unless invincible.
    void tryTakeDamage(unsigned int amount);

    // Filling the boss.
    /// Owns the action, keyed by its name; an earlier action of that name is deleted.
    void addAction(OculMorthAction* action);
    /// The action of that name, or null.
    OculMorthAction* action(const lyr::String& name) const;
    const lyr::Hash<lyr::String, OculMorthAction*>& actions() const { return m_actions; }
    void setActionSequence(const lyr::Vector<lyr::String>& names) { m_sequence = names; }
    const lyr::Vector<lyr::String>& actionSequence() const { return m_sequence; }
    /// The five intermediate transitions, in eye order.
    void setIntermediateActionNames(const lyr::Vector<lyr::String>& names) { m_intermediate_names = names; }
    const lyr::Vector<lyr::String>& intermediateActionNames() const { return m_intermediate_names; }

    // Scheduling.
    OculMorthAction* currentAction() const { return m_current; }
    OculMorthAction* intermediateAction() const { return m_intermediate; }
    bool isRunningIntermediateAction() const { return m_intermediate != nullptr; }
    unsigned int actionIndex() const { return m_action_index; }
    void setActionIndex(unsigned int index) { m_action_index = index; }
    double executionDelay() const { return m_execution_delay; }
    void setExecutionDelay(double delay) { m_execution_delay = delay; }
    const lyr::Maybe<lyr::String>& pendingForcedAction() const { return m_forced; }
    /// The next-action task that waits, if any (at most one).
    const lyr::pipeline::PausableDelayedTaskList& delayedTasks() const { return m_delayed_tasks; }
    /// Starts the action named at the index (an index past the sequence counts as 0).
    void performCurrentActionNow();
    /// Schedules performNextActionNow one execution delay from now; nothing while a task waits or at life 0.
    void performNextAction();
    /// Starts the pending forced action, or advances the index and starts that step.
    void performNextActionNow();
    /// Runs the named action beside the current one.
    void performIntermediateAction(const lyr::String& name);
    /// A random index into the intermediate names, never previous.
    unsigned int getRandomIntermediateActionIndex(const lyr::Maybe<unsigned int>& previous) const;

    // Damage accounting.
    unsigned int damageTakenBetweenActions() const { return m_damage_between; }
    void setDamageTakenBetweenActions(unsigned int damage) { m_damage_between = damage; }
    /// The hits taken while no action ran, reset to 0.
    unsigned int fetchAndCleanDamageTakenBeforeAction();
    /// The hits between actions plus those of the action at the previous index; resets the former.
    unsigned int fetchAndCleanDamageFromPreviousAction();

    /// The on-finish functions: a sequence step (clears the current action, schedules the next) and an
    /// intermediate transition (clears it, tells the current action).
    static OculMorthAction::OnFinish sequenceFinish();
    static OculMorthAction::OnFinish intermediateFinish();

private:
    /// Makes the action current and starts it; set first, since start may end it at once.
    void run(OculMorthAction* action, const OculMorthAction::OnFinish& onFinish);
    /// Removes the boss's own waiting task from the pipeline and makes every task made so far do nothing.
    void dropDelayedTasks();
    /// Deletes every action and forgets the current and intermediate ones.
    void deleteActions();
    /// Gives each of the five eyes the last appearing frames of its behaviour state's look.
    void restoreEyeLooks() const;

    OculMorthStatics* m_statics = nullptr;
    unsigned int m_current_state = 0;
    unsigned int m_target_state = 0;
    bool m_changing = false;
    lyr::Hash<lyr::p2d::Body*, EyeStateIndex> m_body_states;
    lyr::Hash<lyr::String, OculMorthAction*> m_actions;
    OculMorthAction* m_current = nullptr;
    OculMorthAction* m_intermediate = nullptr;
    double m_execution_delay = 0.0;
    EyeBehaviourStates m_eye_states;
    lyr::animations::Instance* m_main_current = nullptr;
    lyr::animations::Instance* m_underlay_current = nullptr;
    lyr::animations::Instance* m_main_transitional = nullptr;
    lyr::animations::Instance* m_underlay_transitional = nullptr;
    lyr::pipeline::PausableDelayedTaskList m_delayed_tasks;
    lyr::Maybe<lyr::String> m_forced;
    lyr::Vector<lyr::String> m_sequence;
    unsigned int m_action_index = 0;
    unsigned int m_damage_between = 0;
    std::array<EyeStateIndex, 5> m_eye_indexes = FiveEyes;
    lyr::Vector<lyr::String> m_intermediate_names;
    /// Changes whenever the boss drops its tasks: a task made under an older number does nothing.
};

} // namespace game::bosses
