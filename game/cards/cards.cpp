#include "game/cards/cards.h"

namespace game::cards
{

Cards::Cards() = default;

Cards::~Cards()
{
    for (Card* card : m_cards) {
        delete card;
    }
}

void Cards::init(lyr::db::Database*, const CardSettings&, game::ProgressStatus*)
{
}

void Cards::process()
{
}

void Cards::pause()
{
    m_paused = true;
}

void Cards::resume()
{
    m_paused = false;
}

void Cards::reset()
{
}

void Cards::renderDebugShapes()
{
}

void Cards::save(game::ProgressStatus&) const
{
}

Card* Cards::cardByName(const lyr::String&) const
{
    return nullptr;
}

Card* Cards::cardByBody(lyr::p2d::Body*) const
{
    return nullptr;
}

unsigned int Cards::getActiveCardsTotalLife() const
{
    return 0;
}

lyr::Point2D Cards::getNearestCardCenterToPoint(const lyr::Point2D& point) const
{
    return point;
}

lyr::Vector<lyr::Point2D> Cards::getRandomCardsAsTarget(unsigned int, Game*) const
{
    return lyr::Vector<lyr::Point2D>();
}

lyr::Vector<lyr::String> Cards::getFarthestCardsFromPoint(const lyr::Point2D&, unsigned int) const
{
    return lyr::Vector<lyr::String>();
}

void Cards::setCardHitSounds(const lyr::Vector<lyr::String>& sounds, lyr::Vector<double> minimumIntervals)
{
    m_hit_sounds = sounds;
    m_hit_intervals = std::move(minimumIntervals);
}

void Cards::tryPlayCardHitSound()
{
}

} // namespace game::cards
