#include "game/victoryscreen.h"

namespace game
{

VictoryScreen::VictoryScreen() = default;

VictoryScreen::~VictoryScreen() = default;

void VictoryScreen::enterScreen()
{
}

void VictoryScreen::keyPressed(const lyr::input::KeyPressEvent&)
{
}

bool VictoryScreen::tryInitContext(lyr::jsglue::Context&, std::string&)
{
    return true;
}

} // namespace game
