#pragma once

#include "game/bosses/oculmorthaction.h"
#include "game/bosses/oculmortheyes.h"

#include "core/maybe.h"
#include "core/refcountable.h"
#include "core/vector.h"
#include "threads/timer.h"

#include <array>
#include <initializer_list>
#include <memory>
#include <utility>

namespace lyr::animations
{
class Callback;
class Instance;
} // namespace lyr::animations

namespace game::bosses
{

/// A change of the second boss's look: the middle body fades in or out through the statics' appear or disappear
/// instances, eyes that appear or vanish play their timed looks, eyes that stay take their new look at once (and
/// keep aiming when they track). When the body and the five eyes are done, the boss takes the target states and
/// mask and the on-finish function runs. An optional script text runs whenever the transition starts executing.
class OculMorthTransition : public OculMorthAction
{
public:
    using StatePair = std::pair<EyeStateIndex, EyeBehaviourState>;

    /// The hash, its default value included, becomes the target states.
    OculMorthTransition(const lyr::String& name, bool showMain, EyeBehaviourStates targetStates);
    /// A later pair for the same eye replaces an earlier one.
    OculMorthTransition(const lyr::String& name, bool showMain, std::initializer_list<StatePair> targetStates);
    OculMorthTransition(const lyr::String& name, const lyr::String& script, bool showMain,
                        std::initializer_list<StatePair> targetStates);
    /// Takes its callbacks off the body's shared instances and the body instances it started out of the animations
    /// process: nothing calls a deleted transition.
    ~OculMorthTransition() override;

    void pause() override;
    void resume() override;
    /// A fresh run; completes before returning when nothing changes visibility.
    void start(OculMorth* boss, const OnFinish& onFinish) override;
    picojson::value save() const override;
    /// Restores a run and redraws the eyes at their saved moment; startExecuting continues it.
    void load(OculMorth* boss, const picojson::value& saved, const lyr::Size2D& savedScreenSize,
              const OnFinish& onFinish) override;
    /// Advances the eyes once the level's battle has started and the game runs.
    void process() override;
    /// The boss goes back to the state the run started from; no on-finish call.
    void cancel(OculMorth* boss) override;
    void startExecuting() override;
    bool finished() const override;

    /// The body bit when shown, with every eye of the target states.
    unsigned int targetState() const;
    /// Draws the five eyes; when starting, sorts them into the hiding, showing and unchanged lists and starts the
    /// timers of the eyes that animate.
    void updateEyesWithStartingState(bool starting);

    bool showsMain() const { return m_show_main; }
    bool isChangingMain() const { return m_changing_main; }
    const lyr::Vector<EyeStateIndex>& hidingEyes() const { return m_hiding; }
    const lyr::Vector<EyeStateIndex>& showingEyes() const { return m_showing; }
    const lyr::Vector<EyeStateIndex>& unchangedEyes() const { return m_unchanged; }
    const EyeBehaviourStates& targetStates() const { return m_target_states; }
    const lyr::Maybe<lyr::String>& script() const { return m_script; }
    /// By eye sprite index 0 to 4.
    bool eyeFinished(unsigned int index) const { return m_eye_finished[index]; }
    double eyeStartOffset(unsigned int index) const { return m_eye_offsets[index]; }
    bool mainFinished() const { return m_main_finished; }
    bool underlayFinished() const { return m_underlay_finished; }

private:
    /// One callback this transition put on a body instance; the marker lives as long as the callback does.
    struct AddedCallback
    {
        lyr::Ref<lyr::animations::Instance> instance;
        lyr::animations::Callback* callback = nullptr;
        std::weak_ptr<void> alive;
    };

    /// The effect of body callback 1 to 8: colours and visibility of the body's sprites, its finished flags.
    void onBodyCallback(int number);
    void addBodyCallback(lyr::animations::Instance* instance, int number, bool onStart, AddedCallback& added);
    /// Runs the body's part of startExecuting.
    void startBody();
    void complete();
    bool drawWithBossState(EyeStateIndex eye, bool disappearing, const double* elapsed) const;
    bool drawWithTargetState(EyeStateIndex eye, bool disappearing, const double* elapsed);
    void removeBodyCallbacks();

    bool m_show_main = false;
    bool m_changing_main = false;
    lyr::Vector<EyeStateIndex> m_hiding;
    lyr::Vector<EyeStateIndex> m_showing;
    lyr::Vector<EyeStateIndex> m_unchanged;
    EyeBehaviourStates m_target_states;
    std::array<lyr::PausableTimer, 5> m_eye_timers;
    std::array<double, 5> m_eye_offsets = {0, 0, 0, 0, 0};
    std::array<bool, 5> m_eye_finished = {false, false, false, false, false};
    bool m_main_finished = false;
    bool m_underlay_finished = false;
    double m_main_start_time = 0.0;
    double m_underlay_start_time = 0.0;
    lyr::Maybe<lyr::String> m_script;
    /// Between startExecuting and completion or cancel.
    bool m_running = false;
    /// Main start, main end, underlay start, underlay end.
    std::array<AddedCallback, 4> m_callbacks;
};

} // namespace game::bosses
