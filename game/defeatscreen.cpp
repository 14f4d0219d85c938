#include "game/defeatscreen.h"

namespace game
{

DefeatScreen::DefeatScreen() = default;

DefeatScreen::~DefeatScreen() = default;

void DefeatScreen::enterScreen()
{
}

void DefeatScreen::keyPressed(const lyr::input::KeyPressEvent&)
{
}

bool DefeatScreen::tryInitContext(lyr::jsglue::Context&, std::string&)
{
    return true;
}

} // namespace game
