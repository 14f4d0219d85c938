/*
 * Stores an artifact's data and turns its second name and description into the fonts' code page
 * once, at construction; both hooks do nothing unless a subclass overrides them.
 */
#include "game/artifacts/abstractartifact.h"

#include "utils/cp1251.h"

namespace game::artifacts
{

namespace
{

void convertSecond(lyr::Vector<lyr::String>& texts)
{
    // A list with fewer than two entries has no second text and stays as it is.
    if (texts.size() >= 2) {
        texts[1] = utf8_to_cp1251(texts[1]);
    }
}

} // namespace

AbstractArtifact::AbstractArtifact(const lyr::Vector<lyr::String>& pictures, const lyr::Vector<lyr::String>& icons,
                                   const lyr::Vector<lyr::String>& names,
                                   const lyr::Vector<lyr::String>& descriptions, double coolDown, bool passive,
                                   unsigned int minimumChapter)
    : m_pictures(pictures), m_icons(icons), m_names(names), m_descriptions(descriptions), m_cool_down(coolDown),
      m_passive(passive), m_minimum_chapter(minimumChapter)
{
    // Works on the members' own copies, so the caller's lists keep their UTF-8 text.
    convertSecond(m_names);
    convertSecond(m_descriptions);
}

AbstractArtifact::~AbstractArtifact() = default;

void AbstractArtifact::applyOnAcquisition(Game*) const
{
}

void AbstractArtifact::apply(Game*) const
{
}

} // namespace game::artifacts
