#pragma once

#include "game/bonus/bonus.h"
#include "game/progressstatus.h"

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/tuples.h"
#include "core/vector.h"

class Game;

namespace lyr
{
class Label;
namespace animations
{
class Instance;
}
namespace p2d
{
class Body;
class Bound;
} // namespace p2d
} // namespace lyr

namespace game::bonus
{

/// The level's falling and dying bonuses and the floating score labels of their catches. Made anew for every
/// level. Main thread only.
class Bonuses
{
public:
    using ScoreLabel = lyr::Pair<lyr::Label*, lyr::animations::Instance*>;

    Bonuses();
    Bonuses(const Bonuses&) = delete;
    Bonuses& operator=(const Bonuses&) = delete;
    /// Takes the bonuses' and labels' instances out of the animations without their end callbacks, deletes the
    /// bonuses and releases the labels and their instances.
    ~Bonuses();

    /// The game whose renderer, gameplay process, bonus options, sounds and script context the bonuses use.
    void setGame(Game* game) { m_game = game; }
    /// The sprites follow their bodies.
    void process();
    /// Dying bonuses and score labels hold still; falling bonuses keep their kind animation.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    void renderDebugShapes();
    /// In spawn order; dying ones included.
    const lyr::Vector<Bonus*>& activeBonuses() const { return m_bonuses; }
    /// A bonus of the record's kind ("random": any kind; "life_or_bomb": life or bomb) at its position, with its
    /// bounce count and velocity; nothing when the kind or its sprite options are missing.
    void spawnBonus(const game::BonusState& record);
    /// A bonus of that kind at rest at the point.
    void spawnBonus(const lyr::String& name, const lyr::Point2D& point);
    /// A bonus touches a wall: it leaps off the wall gravity pulls it to, or sinks through it and is lost.
    void onWallHit(lyr::p2d::Body* body, lyr::p2d::Bound* bound);
    /// The player catches a bonus: its prize, the combo, the score label and its destruction.
    void onPlayerHit(lyr::p2d::Body* body);
    /// The bonus of that body leaves at once (its body leaves the world too); its kind's function does not run.
    void killBonusByBody(lyr::p2d::Body* body);
    /// The first listed label that is this one leaves its scene and the list.
    void removeScoreLabel(lyr::Label* label);
    const lyr::Vector<ScoreLabel>& scoreLabels() const { return m_score_labels; }

private:
    /// The destruction's end: the caught bonus is deleted and forgotten.
    void removeCaughtBonus(lyr::p2d::Body* body);
    void forget(Bonus* bonus);

    lyr::Vector<Bonus*> m_bonuses;
    lyr::Hash<lyr::p2d::Body*, Bonus*> m_by_body;
    /// One reference held on each label and each instance.
    lyr::Vector<ScoreLabel> m_score_labels;
    Game* m_game = nullptr;
    bool m_paused = false;
};

} // namespace game::bonus
