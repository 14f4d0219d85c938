#pragma once

#include "game/bosses/oculmorthaction.h"
#include "game/bosses/oculmorthoptions.h"

#include "core/geometry2d.h"
#include "core/liveness.h"
#include "core/maybe.h"
#include "core/refcountable.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "threads/timer.h"

#include <memory>

namespace lyr
{
class Renderer;
class Scene;
namespace animations
{
class Callback;
class Instance;
} // namespace animations
} // namespace lyr

namespace game::bosses
{

/// The second boss's trap: magic circles charge over two moving eyes while they track the player; then, by the
/// side of the eyes the player stands on, both eyes fire waves of fans at two targets that sweep out and back while
/// one eye wobbles, the wave sounds growing heavier. After the shooting timeline a new charge begins; the action
/// ends once the boss has taken the record's damage during it.
class OculMorthTrapBarrage : public OculMorthAction
{
public:
    using Targets = lyr::Pair<lyr::Point2D, lyr::Point2D>;

    /// firstEye and secondEye index the statics' eyes, magic circles and eye-barrage charge instances; script is
    /// evaluated every time the action starts executing.
    OculMorthTrapBarrage(const lyr::String& name, int optionsIndex, unsigned int firstEye, unsigned int secondEye,
                         const lyr::String& script);
    /// Takes its callbacks off the charge instances and removes the charges it left running.
    ~OculMorthTrapBarrage() override;

    void pause() override;
    void resume() override;
    void start(OculMorth* boss, const OnFinish& onFinish) override;
    picojson::value save() const override;
    void load(OculMorth* boss, const picojson::value& state, const lyr::Size2D& size,
              const OnFinish& onFinish) override;
    void process() override;
    /// Shooting: stops the timer. Charging: cancels and removes the running charges, circles hidden in their end
    /// look. No callback.
    void cancel(OculMorth* boss) override;
    void startExecuting() override;
    bool finished() const override;

    /// Notes the player's side of the moving eyes; false (having finished) without two moving eyes.
    bool recomputeTrapState();
    /// Starts the charges still to play; with none, goes on to shooting. False when it has finished the action.
    bool tryStartExecutingAnimations();
    /// Aims the eyes and starts the shooting timeline; false when it has finished the action.
    bool tryStartShootingFromEyes(bool recomputeTrap);
    /// A new charge, keeping the damage and the wobbling eye.
    void restartAction();
    /// The two targets at the shooting time, the eyes turned to them; none without a scene, a renderer or two
    /// moving eyes in the eye list.
    lyr::Maybe<Targets> recomputeAndUpdateEyes(double time, bool playSounds);
    /// One fan from each moving eye at its target; false when it has finished the action.
    bool emitBullets(const BulletAttackOptions& options, double time);

    unsigned int state() const { return m_state; }
    unsigned int trapState() const { return m_trap_state; }
    unsigned int currentMovingEyeIndex() const { return m_current_moving_eye; }
    const lyr::Maybe<unsigned int>& lastWave() const { return m_last_wave; }
    /// Shooting time: carried offset plus the timer, ms.
    double shootingTime() const;
    const lyr::Vector<double>& animationStartTimes() const { return m_animation_start_times; }
    const lyr::Vector<bool>& animationFinished() const { return m_animation_finished; }
    const lyr::Vector<unsigned int>& movingEyes() const { return m_moving_eyes; }
    /// The index of the record in the statics.
    int optionsIndex() const { return m_options_index; }
    const lyr::String& script() const { return m_script; }

private:
    /// What a charge callback reaches: cleared when the action goes, so a late callback does nothing.
    struct Link
    {
        OculMorthTrapBarrage* owner = nullptr;
    };
    /// The callbacks this action put on one eye's charge instance.
    struct Hooks
    {
        lyr::Ref<lyr::animations::Instance> instance;
        lyr::animations::Callback* onStart = nullptr;
        lyr::animations::Callback* onEnd = nullptr;
    };

    void lookUpOptions();
    void stopTimer();
    bool hasCycle() const;
    double period() const;
    lyr::Renderer* renderer() const;
    /// Start time 0 and not finished for every moving eye.
    void resetChargeBookkeeping();
    lyr::animations::Instance* chargeInstance(unsigned int eye) const;
    lyr::Sprite2D* magicCircle(unsigned int eye) const;
    double chargeDuration(unsigned int eye) const;
    void showStartLook(unsigned int eye) const;
    void showEndLook(unsigned int eye) const;
    void onChargeEnded(size_t k);
    /// Whether the callbacks this action put on eye k's charge instance are still there.
    bool holdsHooks(size_t k) const;
    void finish();

    const TrackingSpreadBarrageAttackOptions* m_options = nullptr;
    int m_options_index = 0;
    lyr::PausableTimer m_timer;
    double m_time_offset = 0.0;
    lyr::Maybe<unsigned int> m_last_wave;
    unsigned int m_current_moving_eye = 1;
    lyr::Vector<unsigned int> m_moving_eyes;
    unsigned int m_state = 0;
    unsigned int m_trap_state = 0;
    lyr::Vector<double> m_animation_start_times;
    lyr::Vector<bool> m_animation_finished;
    lyr::String m_script;
    /// One per moving eye, made with the action.
    lyr::Vector<std::shared_ptr<Link>> m_links;
    lyr::Vector<Hooks> m_hooks;
    /// The renderer whose animations process runs the charges.
    lyr::WatchedPtr<lyr::Renderer> m_charge_renderer;
};

} // namespace game::bosses
