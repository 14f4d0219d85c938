#pragma once

#include "game/bosses/boss.h"
#include "game/bosses/oculmortheyes.h"

#include "core/geometry2d.h"
#include "core/refcountable.h"
#include "core/vector.h"
#include "p2d/collisionshapes.h"
#include "p2d/collisiontest.h"

#include <functional>
#include <memory>

class Game;

namespace lyr
{
class Renderer;
class Scene;
class Sprite2D;
namespace animations
{
class Instance;
}
} // namespace lyr

namespace game::bosses
{

class OculMorth;
class OculMorthBeam;
class OculMorthStatics;

/// The beams of one of the second boss's laser attacks and what the attacks share around them: the scene the beams
/// were put into (held, so that taking them out again never reaches a freed scene), the player's hurt test against
/// each beam's collision rectangle, the looped firing sound and the magic-circle charges the attack started. Taking
/// the beams out, dropping the charges' callbacks and stopping the sound also happen when it is destroyed.
class OculMorthLaserBeams
{
public:
    explicit OculMorthLaserBeams(unsigned int count);
    OculMorthLaserBeams(const OculMorthLaserBeams&) = delete;
    OculMorthLaserBeams& operator=(const OculMorthLaserBeams&) = delete;
    ~OculMorthLaserBeams();

    unsigned int count() const { return static_cast<unsigned int>(m_beams.size()); }
    OculMorthBeam* beam(unsigned int i) const { return m_beams[i].get(); }

    /// Gives every beam the statics the first time only.
    void giveStatics(OculMorthStatics* statics);

    /// Puts the first n beams into the scene (each once); beams shown in another scene leave it first.
    void show(lyr::Scene* scene, unsigned int n);
    /// Takes every shown beam out of its scene; nothing when none is shown.
    void hide();
    /// The scene the beams are shown in; null when they are not shown.
    lyr::Scene* shownIn() const { return m_scene.get(); }
    void pause(unsigned int n);
    void resume(unsigned int n);

    /// Tests the player's hurt shape against the collision rectangle of each of the first n beams and asks the
    /// player to take a hit for every one that touches. Nothing while the player is invincible or without a hurt body.
    void hitPlayer(Game* game, unsigned int n);
    /// Draws the first n beams' collision rectangles in the beams' scene.
    void drawCollisionAreas(unsigned int n) const;

    /// The looped firing sound: started (the one held before is stopped first), stopped, paused.
    void startFiringSound(Game* game);
    void stopFiringSound() { m_firing.stop(); }
    void pauseFiringSound(bool paused) { m_firing.setPaused(paused); }
    irrklang::ISound* firingSound() const { return m_firing.get(); }

    /// Restarts a magic circle's charge at the start time in the renderer's animations: the circle is shown when it
    /// begins and hidden when it ends, then onEnd runs. The callbacks do nothing once this object is gone; the
    /// instance is paused at once when the game is paused.
    void armCharge(lyr::Renderer* renderer, lyr::animations::Instance* instance, lyr::Sprite2D* circle,
                   double startTime, bool paused, std::function<void()> onEnd);
    /// Cancels the charge, takes it out of the animations and hides the circle; its callbacks are dropped.
    void cancelCharge(lyr::Renderer* renderer, lyr::animations::Instance* instance, lyr::Sprite2D* circle);
    /// Forgets the charges armed so far (they have ended).
    void forgetCharges();

    /// The number of collision tests run so far (for measuring).
    unsigned long long testsRun() const { return m_tests_run; }

private:
    struct Armed
    {
        lyr::Ref<lyr::animations::Instance> instance;
        lyr::Renderer* renderer = nullptr;
    };

    void dropCharges();

    lyr::Vector<lyr::Ref<OculMorthBeam>> m_beams;
    bool m_have_statics = false;
    lyr::Ref<lyr::Scene> m_scene;
    unsigned int m_shown = 0;
    lyr::p2d::CollisionTest m_test;
    lyr::p2d::Rectangle m_rectangle;
    HeldSound m_firing;
    lyr::Vector<Armed> m_armed;
    unsigned long long m_tests_run = 0;
    std::shared_ptr<const void> m_alive = std::make_shared<int>(0);
};

/// The angle from straight down of the line from the point to the floor point (x, 0); 0 when the point lies on the
/// floor line (within 1e-6).
double floorAngle(const lyr::Point2D& from, double x);

/// The sprite's middle; (0, 0) for none.
lyr::Point2D middleOf(const lyr::Sprite2D* sprite);

/// The length of the charge's animation (ms); 0 without an instance or animation.
double chargeTime(lyr::animations::Instance* instance);

/// The eye stops tracking and looks along the angle, redrawn at once (its behaviour state is kept by the boss).
void lookAlong(OculMorth* boss, EyeStateIndex index, double angle);

} // namespace game::bosses
