#include "game/optionsmenu.h"

namespace game
{

OptionsMenu::OptionsMenu() = default;

OptionsMenu::~OptionsMenu() = default;

void OptionsMenu::keyPressed(const lyr::input::KeyPressEvent&)
{
}

void OptionsMenu::show(lyr::Renderer*)
{
}

void OptionsMenu::hide(lyr::Renderer*)
{
}

void OptionsMenu::onLanguageChanged()
{
}

void OptionsMenu::setPossibleResolutionsWithoutChecking(const lyr::Vector<lyr::String>& resolutions)
{
    m_possible_resolutions = resolutions;
}

void OptionsMenu::setCurrentResolution(const lyr::String& resolution)
{
    m_current_resolution = resolution;
}

lyr::Size2I OptionsMenu::parsedCurrentResolution() const
{
    return lyr::Size2I(0, 0);
}

void OptionsMenu::reset()
{
}

void OptionsMenu::saveAndReturn()
{
}

void OptionsMenu::resetResolutionAndHidePopup()
{
}

void OptionsMenu::saveAndRestartGame()
{
}

bool OptionsMenu::tryInitContext(lyr::jsglue::Context&, std::string&)
{
    return true;
}

} // namespace game
