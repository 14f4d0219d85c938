/*
 * Keeps the boss's shared sprites, body and attack options in one place and answers lookups on
 * them. Eye states other than the middle one live in two parallel lists sorted by angle, and a
 * lookup picks the state nearest to a given angle. Building a state takes two steps: its texture
 * lists are resolved by name from the renderer's resources, then the filled state is copied into
 * the store, so filling has to come first. The eye-syncing process is remembered by pointer and
 * serial, so that it can later be taken out of the pipeline even if it has been deleted meanwhile.
 */
#include "game/bosses/oculmorthstatics.h"

#include "game/bosses/oculmorthanimations.h"
#include "game/bosses/oculmorthsynceyes.h"
#include "game/game.h"

#include "animations/animationsinstance.h"
#include "core/arcuptr.h"
#include "p2d/body.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"
#include "resource/tree.h"
#include "scene/sprite2d.h"
#include "texture/texture.h"

#include <algorithm>
#include <cmath>

namespace game::bosses
{

// The animation and option objects exist, default-constructed, from here on.
OculMorthStatics::OculMorthStatics()
    : m_animations(std::make_unique<OculMorthAnimations>()),
      m_all_eyes_laser(std::make_unique<AllEyesLaserAttackOptions>()),
      m_trap_barrage(std::make_unique<TrapBarrageOptions>()),
      m_angular_barrage(std::make_unique<AngularBarrageOptions>()),
      m_single_eye_laser(std::make_unique<SingleEyeLaserOptions>())
{
}

OculMorthStatics::~OculMorthStatics()
{
    lyr::util::clear_referenced(m_eyes);
    lyr::util::clear_referenced(m_eye_underlays);
    lyr::util::clear_referenced(m_eye_bodies);
    lyr::util::clear_referenced(m_magic_circles);
    lyr::util::clear_referenced(m_eye_instances);
}

void OculMorthStatics::setMainSprite(lyr::Sprite2D* sprite)
{
    m_main_sprite.reset(sprite);
}

void OculMorthStatics::setMainUnderlaySprite(lyr::Sprite2D* sprite)
{
    m_main_underlay_sprite.reset(sprite);
}

void OculMorthStatics::setMainBody(lyr::p2d::Body* body)
{
    m_main_body.reset(body);
}

// Finds the state nearest to the angle, or null when none was added. With states at 10, 20 and 40,
// an angle of 25 gives the one at 20 (15 away from 40, 5 from 20), 30 is a tie and gives 40, 5
// gives 10 and 50 gives 40. The pointer aims into the stored list, which adding a state changes,
// so look it up again afterwards.
const EyeStateOptions* OculMorthStatics::nonMiddleStateOptions(double angle, bool& mirrored) const
{
    if (angle < 0) {
        const EyeStateOptions* found = nonMiddleStateOptions(std::fabs(angle), mirrored);
        // Set after the recursive call, which may itself write false: -25 gives the state for 25,
        // mirrored.
        mirrored = true;
        return found;
    }
    if (m_non_middle_angles.empty()) {
        return nullptr;
    }
    // Needs ascending angles. The two checks below keep the later reads of the neighbours above
    // and before it inside the list.
    const auto above = std::upper_bound(m_non_middle_angles.begin(), m_non_middle_angles.end(), angle);
    if (above == m_non_middle_angles.begin()) {
        return &m_non_middle_states.front();
    }
    if (above == m_non_middle_angles.end()) {
        return &m_non_middle_states.back();
    }
    const size_t index = size_t(above - m_non_middle_angles.begin());
    mirrored = false;
    // A tie goes to the state above.
    if (*above - angle > angle - *(above - 1)) {
        return &m_non_middle_states[index - 1];
    }
    return &m_non_middle_states[index];
}

// Held apart from the sorted lists, so the nearest-angle lookup never returns it, even for angle
// 0.
void OculMorthStatics::setMiddleEyeStateOptions(const EyeStateOptions& options)
{
    m_middle_state = options;
}

// Inserts at the same index in both lists, which must stay sorted and in step: adding 20 to 10 and
// 40 puts it at index 1. A repeated angle goes after the earlier one; a lookup at exactly that
// angle then finds the newer state, one approaching from below the older.
void OculMorthStatics::addNonMiddleEyeStateOptions(const EyeStateOptions& options)
{
    const auto above = std::upper_bound(m_non_middle_angles.begin(), m_non_middle_angles.end(), options.angle);
    const auto index = above - m_non_middle_angles.begin();
    m_non_middle_states.insert(m_non_middle_states.begin() + index, options);
    m_non_middle_angles.insert(above, options.angle);
}

const TrackingSpreadBarrageAttackOptions& OculMorthStatics::trackingSpreadBarrageOptions(int index) const
{
    // Static, so the reference returned for an unknown index stays valid after the call; such a
    // caller gets default options.
    static const TrackingSpreadBarrageAttackOptions none;
    const auto it = m_tracking_spread_barrages.find(index);
    return it == m_tracking_spread_barrages.end() ? none : it->second;
}

const OculMorthStarAttackOptions& OculMorthStatics::starAttackOptions(int index) const
{
    static const OculMorthStarAttackOptions none;
    const auto it = m_star_attacks.find(index);
    return it == m_star_attacks.end() ? none : it->second;
}

void OculMorthStatics::setTrackingSpreadBarrageOptions(int index, const TrackingSpreadBarrageAttackOptions& options)
{
    m_tracking_spread_barrages.insert(index, options);
}

void OculMorthStatics::setStarAttackOptions(int index, const OculMorthStarAttackOptions& options)
{
    m_star_attacks.insert(index, options);
}

void OculMorthStatics::setSyncEyesProcess(OculMorthSyncEyes* process)
{
    m_sync_eyes = process;
    // Read while the process is alive, because at removal the pointer may already be stale and
    // must not be followed.
    m_sync_eyes_serial = process != nullptr ? process->serial() : 0;
}

void OculMorthStatics::removeSyncEyesProcess(lyr::Renderer* renderer)
{
    OculMorthSyncEyes* process = m_sync_eyes;
    if (process == nullptr) {
        return;
    }
    // Forgotten before the renderer is checked, so a second call does nothing, and neither does a
    // later one after a call without a pipeline.
    m_sync_eyes = nullptr;
    lyr::pipeline::Pipeline* pipeline = renderer != nullptr ? renderer->pipeline() : nullptr;
    if (pipeline == nullptr) {
        return;
    }
    // A level build may have deleted it already; the pipeline checks under its own lock, since the lists change
    // on the main thread while this may run on the level transition's thread.
    pipeline->removeFromPipelineIfHeld(process, m_sync_eyes_serial, true);
}

// Rebuilds the list in the order of the names, skipping each name whose options or texture can't
// be found. Three names with one unresolved give two entries, so positions need not match those in
// names. Without a game or renderer the list ends up empty.
void OculMorthStatics::fillTextureOptions(lyr::Vector<TextureOptions>& out, Game* game,
                                          const lyr::Vector<lyr::String>& names)
{
    out.clear();
    lyr::Renderer* renderer = game != nullptr ? game->renderer() : nullptr;
    if (renderer == nullptr) {
        return;
    }
    for (const lyr::String& name : names) {
        lyr::resource::Tree* tree = renderer->tree("");
        if (tree == nullptr) {
            continue;
        }
        auto* options = tree->get<lyr::Sprite2D::Options>(name);
        if (options == nullptr) {
            continue;
        }
        auto* texture = renderer->texture<lyr::Texture>(options->Texture, "");
        if (texture != nullptr) {
            out.push_back(TextureOptions{texture, options});
        }
    }
}

// Overwrites the angle, the time and all four lists, so a used object can be passed again. Angle
// and time are set even when no texture resolves.
void OculMorthStatics::fillEyeStateOptions(EyeStateOptions& out, Game* game, double angle, double time,
                                           const lyr::Vector<lyr::String>& eyeAppear,
                                           const lyr::Vector<lyr::String>& underlayAppear,
                                           const lyr::Vector<lyr::String>& eyeDisappear,
                                           const lyr::Vector<lyr::String>& underlayDisappear)
{
    out.angle = angle;
    out.time = time;
    fillTextureOptions(out.eyeAppearTextures, game, eyeAppear);
    fillTextureOptions(out.underlayAppearTextures, game, underlayAppear);
    fillTextureOptions(out.eyeDisappearTextures, game, eyeDisappear);
    fillTextureOptions(out.underlayDisappearTextures, game, underlayDisappear);
}

} // namespace game::bosses
