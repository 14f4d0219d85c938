#include "game/mainmenu.h"

namespace game
{

MainMenu::MainMenu() = default;

MainMenu::~MainMenu() = default;

void MainMenu::keyPressed(const lyr::input::KeyPressEvent&)
{
}

void MainMenu::storeCurrentItem()
{
    m_stored_item = m_current_item;
}

void MainMenu::populate()
{
}

void MainMenu::start()
{
}

void MainMenu::onLanguageChanged()
{
}

bool MainMenu::tryInitContext(lyr::jsglue::Context&, std::string&)
{
    return true;
}

} // namespace game
