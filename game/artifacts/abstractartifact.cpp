#include "game/artifacts/abstractartifact.h"

namespace game::artifacts
{

AbstractArtifact::AbstractArtifact(const lyr::Vector<lyr::String>& icons,
                                   const lyr::Vector<lyr::String>& pressedIcons,
                                   const lyr::Vector<lyr::String>& firstTexts,
                                   const lyr::Vector<lyr::String>& secondTexts, double coolDown, bool passive,
                                   unsigned int minimumLevel)
    : m_icons(icons),
      m_pressed_icons(pressedIcons),
      m_first_texts(firstTexts),
      m_second_texts(secondTexts),
      m_cool_down(coolDown),
      m_passive(passive),
      m_minimum_level(minimumLevel)
{
}

AbstractArtifact::~AbstractArtifact() = default;

void AbstractArtifact::applyOnAcquisition(Game*)
{
}

void AbstractArtifact::apply(Game*)
{
}

} // namespace game::artifacts
