// Stand-in until subsystem 13: places one card per "card_" sprite of the scene "main" at its stored area (with a body of infinite weight in the group "cards" and one life; on a continued level only the saved names), advances their idle time, answers the look-ups and target queries and saves the live cards; it leaves out the anchoring to "pivot_points_for_cards" and its scaling, the card animations and the card hazards.
#pragma once

#include "game/cards/card.h"
#include "game/cards/cardsettings.h"

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"

class Game;

namespace lyr
{
namespace db
{
class Database;
}
namespace p2d
{
class Body;
}
} // namespace lyr

namespace game
{
class ProgressStatus;
}

namespace game::cards
{

/// The cards of the running level.
class Cards
{
public:
    Cards();
    Cards(const Cards&) = delete;
    Cards& operator=(const Cards&) = delete;
    /// Deletes the cards.
    ~Cards();

    void setGame(Game* game) { m_game = game; }
    /// Places the level's cards; with a saved game only the cards it names.
    void init(lyr::db::Database* database, const CardSettings& settings, game::ProgressStatus* status);
    void process();
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    void reset();
    void renderDebugShapes();
    /// Replaces the saved game's card table with the cards that are neither dead nor dying.
    void save(game::ProgressStatus& status) const;

    Card* cardByName(const lyr::String& name) const;
    Card* cardByBody(lyr::p2d::Body* body) const;
    unsigned int getActiveCardsTotalLife() const;
    /// The centre of the nearest live card.
    lyr::Point2D getNearestCardCenterToPoint(const lyr::Point2D& point) const;
    /// n target points of random live cards.
    lyr::Vector<lyr::Point2D> getRandomCardsAsTarget(unsigned int n, Game* game) const;
    /// The names of the n live cards farthest from the point.
    lyr::Vector<lyr::String> getFarthestCardsFromPoint(const lyr::Point2D& point, unsigned int n) const;
    /// The sounds of a card hit and the shortest time between two plays of each.
    void setCardHitSounds(const lyr::Vector<lyr::String>& sounds, lyr::Vector<double> minimumIntervals);
    void tryPlayCardHitSound();
    const lyr::Vector<Card*>& cards() const { return m_cards; }

private:
    Game* m_game = nullptr;
    bool m_paused = false;
    lyr::Vector<Card*> m_cards;
    lyr::Vector<lyr::String> m_hit_sounds;
    lyr::Vector<double> m_hit_intervals;
};

} // namespace game::cards
