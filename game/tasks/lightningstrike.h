#pragma once

#include "game/tasks/task.h"

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/dbtypename.h"

namespace irrklang
{
class ISound;
}

namespace lyr
{
class Sprite2D;
class Renderer;
namespace animations
{
class Animations;
class Instance;
} // namespace animations
} // namespace lyr

class Game;
class GameplayProcess;

namespace game::tasks
{

/// What a marked card leaves when its death ends: a spark gathers at its middle, then lightnings fly to the live cards
/// farthest from there, one card each, over the list's flight time, follow their cards, strike them for damage and
/// burst on them. The options (count, the three frame animations, sounds, flight time, damage) are the task list's.
class LightningStrike : public Task
{
public:
    enum State : unsigned int
    {
        Starting = 0,
        Flying = 1,
        Impact = 2,
        Done = 3,
    };

    LightningStrike();
    /// Releases the sprites and instances, and stops a flight sound.
    ~LightningStrike() override;
    LYR_CLASS_METADATA("game::tasks::LightningStrike", game::tasks::Task)

    /// Builds the animations when needed and readies the strike at the point, in its start state.
    void init(const lyr::Point2D& centre);
    /// The strike starts when the game resumes.
    void toggleStartOnResume() { m_start_on_resume = true; }
    /// The sprites and instances, once per strike: the number of lightnings is the list's count at that time.
    void initAnimations();

    void start() override;
    void pause() override;
    void resume() override;
    void process() override;
    /// True when done; a flight sound left is stopped first.
    bool finished() override;
    picojson::value serialize() override;
    void deserialize(const picojson::value& record, const lyr::Size2D& savedScreenSize) override;
    /// Stops the flight sound; sprites and instances stay as they are.
    void cancel() override;

    const lyr::Point2D& centre() const { return m_centre; }
    unsigned int state() const { return m_state; }
    const lyr::Vector<lyr::String>& targets() const { return m_targets; }
    lyr::Sprite2D* startSprite() const { return m_start_sprite; }
    const lyr::Vector<lyr::Sprite2D*>& lightningSprites() const { return m_sprites; }
    lyr::animations::Instance* startInstance() const { return m_start_instance; }
    const lyr::Vector<lyr::animations::Instance*>& mainInstances() const { return m_main_instances; }
    const lyr::Vector<lyr::animations::Instance*>& finishInstances() const { return m_finish_instances; }
    irrklang::ISound* flightSound() const { return m_flight_sound; }
    bool startsOnResume() const { return m_start_on_resume; }

private:
    GameplayProcess* gameplay() const;
    Game* game() const;
    lyr::Renderer* renderer() const;
    lyr::animations::Animations* animations() const;
    /// Sound i of the list, once or looped; null for a missing entry.
    irrklang::ISound* play(size_t index, bool looped) const;
    void stopFlightSound();
    /// The end of the start animation: the lightnings leave for their targets.
    void launch();
    /// The end of lightning i's burst.
    void land(size_t index);
    /// The sprite in the tree "" wears the first frame of the list, in that frame's size.
    void dress(lyr::Sprite2D* sprite, const lyr::Vector<lyr::String>& frames) const;
    void showOnScene(lyr::Sprite2D* sprite);
    void takeOffScene(lyr::Sprite2D* sprite);
    void addInstance(lyr::animations::Instance* instance);
    void removeInstance(lyr::animations::Instance* instance);
    /// Start time 0, finished flag and callbacks cleared.
    static void rewind(lyr::animations::Instance* instance);
    /// Where lightning i stands at time t of the flight.
    lyr::Point2D flightPoint(const lyr::Point2D& card, double t) const;
    double flightTime() const;
    bool anyTarget() const;

    unsigned int m_state = Starting;
    lyr::Vector<lyr::String> m_targets;
    lyr::Point2D m_centre;
    lyr::Sprite2D* m_start_sprite = nullptr;
    lyr::Vector<lyr::Sprite2D*> m_sprites;
    lyr::animations::Instance* m_start_instance = nullptr;
    lyr::Vector<lyr::animations::Instance*> m_main_instances;
    lyr::Vector<lyr::animations::Instance*> m_finish_instances;
    irrklang::ISound* m_flight_sound = nullptr;
    bool m_animations_built = false;
    bool m_start_on_resume = false;
    /// Cancelled since its last start: a start animation ending later launches nothing.
    bool m_cancelled = false;
    /// The start instance plays this strike's spark (not a cancelled run left in the animations).
    bool m_spark_running = false;
};

} // namespace game::tasks

LYR_DB_TYPENAME("game::tasks::LightningStrike", true, game::tasks::LightningStrike);
