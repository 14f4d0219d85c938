#pragma once

#include "game/bosses/ombraskaction.h"

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/refcountable.h"
#include "game/game.h"
#include "threads/timer.h"

#include <cstdint>

class GameplayProcess;

namespace lyr::animations
{
class Instance;
class OptionList;
} // namespace lyr::animations

namespace game::bullets
{
class BulletRegistry;
}

namespace game::bosses
{

/// What the female and male attacks share: an option-list animation on the boss's main and one on its underlay
/// sprite, the form's resting looks restored when they end, an executing flag set while the main animation plays,
/// a pausable timer for the waves, and the end of the attack when the underlay animation ends.
class OmbraskAttackFrame : public OmbraskAction
{
public:
    /// Takes both instances out of the animations process and drops their callbacks: a deleted attack (the boss
    /// killed mid-attack) leaves nothing that calls it.
    ~OmbraskAttackFrame() override;

    void pause() override;
    void resume() override;
    void cancel(Ombrask* boss) override;
    picojson::value save() const override;
    void load(Ombrask* boss, const picojson::value& saved, const lyr::Size2D& savedScreenSize,
              const OnFinish& onFinish) override;
    void startExecuting() override;

    /// Readies both instances to play from those points of their animations, with the four callbacks.
    void initAttackState(double mainStartTime, double underlayStartTime);

    bool executing() const { return m_executing; }
    /// Timer plus the time already spent before a load, ms.
    double attackTime() const { return m_timer.elapsed() + m_time_offset; }
    const lyr::animations::OptionList* mainAnimation() const { return m_main_animation; }
    const lyr::animations::OptionList* underlayAnimation() const { return m_underlay_animation; }

protected:
    OmbraskAttackFrame(const char* name, const char* mainAnimation, const char* underlayAnimation,
                       const char* formLook, const char* formUnderlayLook);

    /// Stores the process and the offset, looks up the animations and the form's looks.
    void initFrame(GameplayProcess* process, const lyr::Point2D& offset);
    /// Stores the boss and the callback, time offset 0, then initAttackState(0, 0) and startExecuting.
    void beginRun(Ombrask* boss, const OnFinish& onFinish);
    /// The run's counter or flag back to its resting value (the end, cancel, init).
    virtual void resetRun() = 0;
    /// The run's counter or flag into the saved object.
    virtual void saveRun(picojson::object& object) const = 0;
    virtual void loadRun(const picojson::value& saved) = 0;
    /// The sound played each time the attack begins executing; none by default.
    virtual const char* startSound() const { return nullptr; }

    Game* game() const;
    /// Neither paused nor idle, with a boss.
    bool canFire() const;
    /// The middle of the boss's main sprite plus the offset.
    lyr::Point2D spawnCentre() const;
    /// The registry's index of the bullet type, or a negative number (none, or no registry).
    int bulletType() const;
    bullets::BulletRegistry* registry() const;
    /// The female schedule: when a wave newer than the counter is due, the counter jumps to it and true comes back
    /// (one wave per frame at most); false while paused, idle or once the counter has reached the wave count.
    bool takeDueWave(double delay, double waveDelay, uint32_t& counter, uint32_t waveCount) const;
    /// The male schedule, on a signed counter that leaves −1 for 0 one wave delay before the first wave; the number
    /// of the wave to fire now, or 0 for none.
    int32_t takeDueMaleWave(double delay, double waveDelay, int32_t& counter, int32_t waveCount) const;

    lyr::Ref<lyr::animations::Instance> m_main;
    lyr::Ref<lyr::animations::Instance> m_underlay;
    lyr::animations::OptionList* m_main_animation = nullptr;
    lyr::animations::OptionList* m_underlay_animation = nullptr;
    Game::SpriteOptionsAndTexture m_form_look{};
    Game::SpriteOptionsAndTexture m_form_underlay_look{};
    bool m_executing = false;

    double m_time_offset = 0.0;
    lyr::PausableTimer m_timer;
    Ombrask* m_boss = nullptr;
    OnFinish m_on_finish;
    GameplayProcess* m_process = nullptr;
    lyr::Point2D m_offset;
    lyr::String m_bullet_type;

private:
    void removeInstances();

    const char* m_main_animation_name;
    const char* m_underlay_animation_name;
    const char* m_form_look_variable;
    const char* m_form_underlay_look_variable;
};

/// The number of the newest wave due at attack time t (wave k is due from delay + (k − 1) × wave delay), below 1
/// before the delay; with a wave delay of 0 or less every wave is due at the delay. Kept within int32 range.
int64_t dueWave(double t, double delay, double waveDelay, int64_t waveCount);
/// A saved counter: the number truncated and kept within [lowest, int32 max]; the fallback when missing or not a
/// number.
int64_t savedCounter(const picojson::value& saved, const char* key, int64_t fallback, int64_t lowest);

} // namespace game::bosses
