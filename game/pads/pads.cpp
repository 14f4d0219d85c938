/*
 * Keeps the pads of a level and the kinds they can be. A kind is a set of stage animations with a
 * body shape, held by an owning vector and found again through a hash by frame name. init()
 * without arguments reads the tuning from the script object; the longer init() matches a level's
 * sprites with pads, and process(), pause() and save() run over the active ones. A pad that goes
 * out of play leaves the active list and the body hash through remove() but stays in m_all, which
 * owns it and hands it out again for the next level.
 */
#include "game/pads/pads.h"

#include "game/firstnamed.h"
#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/levelobjects.h"
#include "game/progressstatus.h"

#include "animations/animationstexture.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "log/log.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/way.h"

#include <fmt/format.h>

#include <algorithm>

namespace game::pads
{

namespace
{

// The list comes back with one reference already taken for the caller, who has to give it back
// with delRef().
lyr::animations::OptionList* makeAnimation(const lyr::Vector<lyr::String>& names, double time, bool looped)
{
    auto* animation = new lyr::animations::OptionList();
    animation->setList(names);
    animation->setTime(time);
    animation->setLooped(looped);
    animation->addRef();
    return animation;
}

// One animation per stage; the last plays once when the kind can be destroyed.
lyr::Vector<lyr::animations::OptionList*> makeStages(const lyr::Vector<lyr::Vector<lyr::String>>& stages,
                                                     const lyr::Vector<double>& times, bool invincible)
{
    // times[j] is read unchecked, so callers run timesCoverStages() first. Three stages of a
    // destructible kind come out as looped, looped, once; an invincible kind loops all three.
    lyr::Vector<lyr::animations::OptionList*> animations;
    for (size_t j = 0; j < stages.size(); ++j) {
        const bool last = j + 1 == stages.size();
        animations.push_back(makeAnimation(stages[j], times[j], invincible || !last));
    }
    return animations;
}

// Gives back the one reference the list holds on each stage; emptying the list keeps a second call
// from giving it back twice.
void release(lyr::Vector<lyr::animations::OptionList*>& animations)
{
    for (lyr::animations::OptionList* animation : animations) {
        animation->delRef();
    }
    animations.clear();
}

// Returns a reference into the caller's stages, or to the static empty string when there is no
// first frame, so the result must not outlive the argument.
const lyr::String& firstName(const lyr::Vector<lyr::Vector<lyr::String>>& stages)
{
    static const lyr::String none;
    return stages.empty() || stages[0].empty() ? none : stages[0][0];
}

// Fewer times than stages leaves a stage without a time: the kind is refused.
bool timesCoverStages(const lyr::Vector<lyr::Vector<lyr::String>>& stages, const lyr::Vector<double>& times)
{
    // Surplus times are accepted and ignored: 2 stages with 3 times use the first two.
    if (times.size() >= stages.size()) {
        return true;
    }
    lyr::log::Log::ref()->warning(
        fmt::format("Pad kind {0}: {1} stages and {2} times", firstName(stages), stages.size(), times.size()));
    return false;
}

// T is deduced from the field, so the type asked of the script follows the member's own type.
template <typename T>
void readInto(Game* game, const char* key, T& field)
{
    const lyr::Maybe<T> value = game->evalAndGet<T>(lyr::String("game.GameplayProcess.") + key);
    if (value.exists()) {
        field = value.value();
    }
}

} // namespace

Pads::Pads() = default;

// The idle animation can be held twice, by m_idle_animation and by the round kind init() makes
// from it, and each holder gives back its own reference. Kinds are deleted through the vectors
// because the hashes may list one kind under several names.
Pads::~Pads()
{
    for (Pad* pad : m_all) {
        delete pad;
    }
    if (m_idle_animation) {
        m_idle_animation->delRef();
    }
    for (RectangularPadSettings* kind : m_rectangular) {
        release(kind->stages);
        delete kind;
    }
    for (RadialPadSettings* kind : m_radial) {
        release(kind->stages);
        delete kind;
    }
}

void Pads::init()
{
    m_restitution = 0.0;
    // One check for the tuning object, so that a script without it logs once and not once a key.
    if (!m_game || !m_game->evalAndGet<bool>("typeof game.GameplayProcess === 'object' && game.GameplayProcess !== null")
                        .valueOr(false)) {
        return;
    }
    readInto(m_game, "padRestitutionCoefficient", m_restitution);
    readInto(m_game, "padAmplitude", m_amplitude);
    readInto(m_game, "padVibrationTime", m_vibration_time);
    readInto(m_game, "padVibrationCount", m_vibration_count);
    readInto(m_game, "padCenterOffset", m_default_center_offset);
    readInto(m_game, "padRadius", m_default_radius);
    // The idle animation and its kind are set up once. A later call still refreshes the tuning
    // above, but the kind keeps the offset and radius copied when it was made.
    if (m_idle_animation) {
        return;
    }
    const lyr::Maybe<lyr::animations::OptionList*> idle =
        m_game->evalAndGet<lyr::animations::OptionList*>("game.GameplayProcess.padIdleAnimation");
    if (!idle.exists() || idle.value() == nullptr) {
        return;
    }
    m_idle_animation = idle.value();
    m_idle_animation->addRef();
    const lyr::Vector<lyr::String>& names = m_idle_animation->list();
    // A kind already registered under this frame wins; the idle animation itself is kept all the
    // same.
    if (names.empty() || m_radial_by_name.contains(names[0])) {
        return;
    }
    auto* kind = new RadialPadSettings();
    // A second reference, for the stages list, which the destructor releases separately from
    // m_idle_animation.
    m_idle_animation->addRef();
    kind->stages.push_back(m_idle_animation);
    kind->center_offset = m_default_center_offset;
    kind->radius = m_default_radius;
    kind->invincible = true;
    kind->life = 1;
    m_radial.push_back(kind);
    m_radial_by_name.insert(names[0], kind);
}

void Pads::addSettingsForRectangularPads(const lyr::Vector<lyr::String>& names, double time,
                                         const lyr::Rect2D& rectangle)
{
    if (names.empty()) {
        return;
    }
    auto* kind = new RectangularPadSettings();
    kind->stages.push_back(makeAnimation(names, time, true));
    kind->rectangle = rectangle;
    kind->options_name = names[0];
    kind->invincible = true;
    kind->life = 1;
    m_rectangular.push_back(kind);
    // Each frame name leads to the same kind, so a lookup works with whichever of them it is
    // given.
    for (const lyr::String& name : names) {
        m_rectangular_by_name.insert(name, kind);
    }
}

void Pads::addSettingsForDestructibleRectanglePads(const lyr::Vector<lyr::Vector<lyr::String>>& stages,
                                                   const lyr::Vector<double>& times, const lyr::Rect2D& rectangle,
                                                   bool invincible, unsigned int life)
{
    // Both checks come before the allocation, so a refused call leaves the vector and the hash as
    // they were.
    if (stages.empty() || !timesCoverStages(stages, times)) {
        return;
    }
    auto* kind = new RectangularPadSettings();
    kind->stages = makeStages(stages, times, invincible);
    kind->rectangle = rectangle;
    kind->options_name = firstName(stages);
    kind->invincible = invincible;
    kind->life = life;
    m_rectangular.push_back(kind);
    // With stages {a, b} and {c}, a lookup by a or b finds this kind, while c is not registered
    // for it.
    for (const lyr::String& name : stages[0]) {
        m_rectangular_by_name.insert(name, kind);
    }
}

void Pads::addSettingsForDestructibleRadialPads(const lyr::Vector<lyr::Vector<lyr::String>>& stages,
                                                const lyr::Vector<double>& times, const lyr::Point2D& centerOffset,
                                                double radius, bool invincible, unsigned int life)
{
    if (stages.empty() || !timesCoverStages(stages, times)) {
        return;
    }
    const lyr::String& first = firstName(stages);
    if (!m_game || !m_game->renderer() || first.empty()) {
        return;
    }
    const Game::SpriteOptionsAndTexture found = m_game->fetchSpriteOptionsByName(first);
    if (found.first == nullptr || found.second == nullptr) {
        return;
    }
    auto* kind = new RadialPadSettings();
    kind->stages = makeStages(stages, times, invincible);
    kind->center_offset = centerOffset;
    kind->radius = radius;
    kind->invincible = invincible;
    kind->life = life;
    m_radial.push_back(kind);
    for (const lyr::String& name : stages[0]) {
        m_radial_by_name.insert(name, kind);
    }
}

lyr::Vector<lyr::Sprite2D*> Pads::fetchPadSprites(lyr::db::Table* table, unsigned long long sceneId) const
{
    return fetchLevelObjects<lyr::Sprite2D>(table, sceneId, "pad_");
}

void Pads::init(lyr::db::Database* database, lyr::Scene* scene, lyr::p2d::World* world,
                game::ProgressStatus* status)
{
    // The pads of the previous level leave its scene, animations and world before any is placed again.
    for (Pad* pad : m_all) {
        pad->leave();
    }
    // Emptied before the reused pads are set up again, so that no body of the previous level still
    // leads to a pad.
    m_by_body.clear();
    m_active.clear();
    if (!database) {
        return;
    }
    lyr::Scene* main = firstNamed<lyr::Scene>(database, "main");
    lyr::db::Table* table = database->table("scenenodes");
    if (!main || !table) {
        return;
    }
    lyr::Way* way = firstNamed<lyr::Way>(database, "pivot_points_for_cards");
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    size_t n = 0;
    for (lyr::Sprite2D* sprite : fetchPadSprites(table, main->majorId())) {
        const game::PadState* record = nullptr;
        // Without a status each pad sprite is placed with a null record, as on a fresh start.
        if (status) {
            const auto found = status->m_pads.find(sprite->objectName());
            if (found == status->m_pads.end()) {
                continue;
            }
            record = &found->second;
        }
        const lyr::Point2D position = anchorToNearestWayPoint(sprite->middle(), way);
        // n counts the pads placed, not the sprites seen. If the second of three sprites is
        // skipped, the first and third use m_all[0] and m_all[1]; a new Pad is made just when the
        // list runs out.
        if (n == m_all.size()) {
            m_all.push_back(new Pad());
        }
        Pad* pad = m_all[n];
        pad->init(sprite, world, this, scene, position, record, renderer);
        m_by_body.insert(pad->body(), pad);
        m_active.push_back(pad);
        ++n;
    }
}

void Pads::process()
{
    // The index and the size read anew at each turn keep the loop within bounds if remove()
    // shortens m_active during a pad's step; the iterators of a range loop would become invalid.
    for (size_t i = 0; i < m_active.size(); ++i) {
        m_active[i]->process();
    }
}

void Pads::pause()
{
    m_paused = true;
    for (size_t i = 0; i < m_active.size(); ++i) {
        m_active[i]->pause();
    }
}

void Pads::resume()
{
    m_paused = false;
    for (size_t i = 0; i < m_active.size(); ++i) {
        m_active[i]->resume();
    }
}

void Pads::reset()
{
    // Goes through m_all, so pads already taken out by remove() are reset too, without coming back
    // into m_active.
    for (Pad* pad : m_all) {
        pad->reset();
    }
}

void Pads::renderDebugShapes()
{
    for (size_t i = 0; i < m_active.size(); ++i) {
        m_active[i]->tryRenderDebugOverlay();
    }
}

void Pads::save(game::ProgressStatus& status) const
{
    // Cleared first so that pads gone since the last save do not linger: on loading, init() places
    // a pad for each sprite whose name is still in this table.
    status.m_pads.clear();
    for (const Pad* pad : m_active) {
        if (!pad->isDying()) {
            status.m_pads.insert(pad->name(),
                                 game::PadState{pad->isInvincible(), pad->life(), pad->damageTaken()});
        }
    }
}

Pad* Pads::getByBody(lyr::p2d::Body* body) const
{
    return m_by_body[body];
}

void Pads::remove(Pad* pad)
{
    if (!pad) {
        return;
    }
    // The remaining pads keep their order; a pad that is not in the list changes nothing.
    m_active.erase(std::remove(m_active.begin(), m_active.end(), pad), m_active.end());
    // The entry is erased only while it still names this pad, so another pad registered under the
    // same body is kept.
    if (m_by_body[pad->body()] == pad) {
        m_by_body.erase(pad->body());
    }
}

} // namespace game::pads
