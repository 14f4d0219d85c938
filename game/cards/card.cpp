#include "game/cards/card.h"

namespace game::cards
{

Card::Card(Cards* parent, const lyr::String& name, lyr::Sprite2D* sprite, lyr::p2d::Body* body)
    : m_parent(parent), m_name(name), m_sprite(sprite), m_body(body)
{
}

Card::~Card() = default;

void Card::takeDamage(unsigned int)
{
}

lyr::Point2D Card::center() const
{
    return lyr::Point2D();
}

} // namespace game::cards
