#pragma once

#include "game/bosses/oculmorthoptions.h"

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/refcountable.h"
#include "core/vector.h"

#include <cstdint>
#include <memory>
#include <string>

class Game;

namespace lyr
{
class Renderer;
class Sprite2D;
namespace animations
{
class Instance;
} // namespace animations
namespace p2d
{
class Body;
} // namespace p2d
namespace jsglue
{
class Context;
} // namespace jsglue
} // namespace lyr

namespace game::bosses
{

class BossStatics;
class OculMorthAnimations;
class OculMorthSyncEyes;

/// The second boss's configuration, filled by the level's scripts before the boss is spawned and only read by the
/// boss, its actions and its scene nodes: its sprites, bodies and eye instances (one reference each), the looks of
/// its eye states, its animation settings and one option record per attack. The list lengths are not checked here:
/// every reader checks an index against the list it reads.
class OculMorthStatics
{
public:
    OculMorthStatics();
    OculMorthStatics(const OculMorthStatics&) = delete;
    OculMorthStatics& operator=(const OculMorthStatics&) = delete;
    /// Releases every held piece; leaves the eye-sync process alone.
    ~OculMorthStatics();

    lyr::Sprite2D* mainSprite() const { return m_main_sprite.get(); }
    lyr::Sprite2D* mainUnderlaySprite() const { return m_main_underlay_sprite.get(); }
    lyr::p2d::Body* mainBody() const { return m_main_body.get(); }
    const lyr::Vector<lyr::Sprite2D*>& eyes() const { return m_eyes; }
    const lyr::Vector<lyr::Sprite2D*>& eyeUnderlays() const { return m_eye_underlays; }
    const lyr::Vector<lyr::p2d::Body*>& eyeBodies() const { return m_eye_bodies; }
    const lyr::Vector<lyr::Sprite2D*>& magicCircles() const { return m_magic_circles; }
    const lyr::Vector<lyr::animations::Instance*>& eyeInstances() const { return m_eye_instances; }
    double executionDelay() const { return m_execution_delay; }
    const EyeStateOptions& middleStateOptions() const { return m_middle_state; }
    const lyr::Vector<EyeStateOptions>& nonMiddleStates() const { return m_non_middle_states; }
    const lyr::Vector<double>& nonMiddleAngles() const { return m_non_middle_angles; }
    OculMorthAnimations* animations() const { return m_animations.get(); }
    const lyr::Point2D& middleSpritePosition() const { return m_middle_sprite_position; }
    const lyr::Point2D& mainBodyOffset() const { return m_main_body_offset; }
    AllEyesLaserAttackOptions* allEyesLaserAttackOptions() const { return m_all_eyes_laser.get(); }
    TrapBarrageOptions* trapBarrageOptions() const { return m_trap_barrage.get(); }
    AngularBarrageOptions* angularBarrageOptions() const { return m_angular_barrage.get(); }
    SingleEyeLaserOptions* singleEyeLaserOptions() const { return m_single_eye_laser.get(); }
    OculMorthSyncEyes* syncEyesProcess() const { return m_sync_eyes; }

    /// Each takes a reference on the new piece and releases the one it replaces; null clears.
    void setMainSprite(lyr::Sprite2D* sprite);
    void setMainUnderlaySprite(lyr::Sprite2D* sprite);
    void setMainBody(lyr::p2d::Body* body);
    /// The lists hold one reference per element; the script fillers replace them whole.
    lyr::Vector<lyr::Sprite2D*>& mutableEyes() { return m_eyes; }
    lyr::Vector<lyr::Sprite2D*>& mutableEyeUnderlays() { return m_eye_underlays; }
    lyr::Vector<lyr::p2d::Body*>& mutableEyeBodies() { return m_eye_bodies; }
    lyr::Vector<lyr::Sprite2D*>& mutableMagicCircles() { return m_magic_circles; }
    lyr::Vector<lyr::animations::Instance*>& mutableEyeInstances() { return m_eye_instances; }
    void setExecutionDelay(double delay) { m_execution_delay = delay; }
    void setMiddleSpritePosition(const lyr::Point2D& position) { m_middle_sprite_position = position; }
    void setMainBodyOffset(const lyr::Point2D& offset) { m_main_body_offset = offset; }

    /// The non-middle look nearest to the angle, or null when there is none. A negative angle is looked up by its
    /// absolute value and sets mirrored; a clamp to the first or last look leaves mirrored as it came in.
    const EyeStateOptions* nonMiddleStateOptions(double angle, bool& mirrored) const;
    void setMiddleEyeStateOptions(const EyeStateOptions& options);
    /// Inserted after every look of an angle not greater than its own.
    void addNonMiddleEyeStateOptions(const EyeStateOptions& options);

    /// The record stored under the index, or a default one that no caller changes.
    const TrackingSpreadBarrageAttackOptions& trackingSpreadBarrageOptions(int index) const;
    const OculMorthStarAttackOptions& starAttackOptions(int index) const;
    /// Replaces a record stored under the same index.
    void setTrackingSpreadBarrageOptions(int index, const TrackingSpreadBarrageAttackOptions& options);
    void setStarAttackOptions(int index, const OculMorthStarAttackOptions& options);

    /// The pipeline owns the process; this keeps the pointer and the serial it had when given.
    void setSyncEyesProcess(OculMorthSyncEyes* process);
    /// Disables the stored process at once and removes and deletes it through the renderer's pipeline (queued
    /// while the pipeline runs), then forgets it. A process the pipeline no longer holds (a level build deleted
    /// it) is only forgotten.
    void removeSyncEyesProcess(lyr::Renderer* renderer);

    /// Resolves sprite options names in the renderer's default tree to frames, skipping names that do not resolve.
    static void fillTextureOptions(lyr::Vector<TextureOptions>& out, Game* game, const lyr::Vector<lyr::String>& names);
    /// Sets the angle and time and fills the four frame lists in field order.
    static void fillEyeStateOptions(EyeStateOptions& out, Game* game, double angle, double time,
                                    const lyr::Vector<lyr::String>& eyeAppear,
                                    const lyr::Vector<lyr::String>& underlayAppear,
                                    const lyr::Vector<lyr::String>& eyeDisappear,
                                    const lyr::Vector<lyr::String>& underlayDisappear);

    /// Registers the script functions that fill the current statics of bossStatics; always true.
    static bool tryInitContext(Game* game, BossStatics* bossStatics, lyr::jsglue::Context& context,
                               std::string& error);

private:
    lyr::Ref<lyr::Sprite2D> m_main_sprite;
    lyr::Ref<lyr::Sprite2D> m_main_underlay_sprite;
    lyr::Ref<lyr::p2d::Body> m_main_body;
    lyr::Vector<lyr::Sprite2D*> m_eyes;
    lyr::Vector<lyr::Sprite2D*> m_eye_underlays;
    lyr::Vector<lyr::p2d::Body*> m_eye_bodies;
    lyr::Vector<lyr::Sprite2D*> m_magic_circles;
    lyr::Vector<lyr::animations::Instance*> m_eye_instances;
    double m_execution_delay = 0.0;
    EyeStateOptions m_middle_state;
    lyr::Vector<EyeStateOptions> m_non_middle_states;
    lyr::Vector<double> m_non_middle_angles;
    std::unique_ptr<OculMorthAnimations> m_animations;
    lyr::Point2D m_middle_sprite_position = lyr::Point2D(0, 0);
    lyr::Point2D m_main_body_offset = lyr::Point2D(0, 0);
    std::unique_ptr<AllEyesLaserAttackOptions> m_all_eyes_laser;
    lyr::Hash<int, TrackingSpreadBarrageAttackOptions> m_tracking_spread_barrages;
    std::unique_ptr<TrapBarrageOptions> m_trap_barrage;
    std::unique_ptr<AngularBarrageOptions> m_angular_barrage;
    std::unique_ptr<SingleEyeLaserOptions> m_single_eye_laser;
    OculMorthSyncEyes* m_sync_eyes = nullptr;
    uint64_t m_sync_eyes_serial = 0;
    lyr::Hash<int, OculMorthStarAttackOptions> m_star_attacks;
};

} // namespace game::bosses
