// Stand-in until subsystem 18: a transition into the state "victory" to a scene showing "Victory" and the score (the victory first invalidates and saves the saved game), any key returning to the title menu; it leaves out the real screen's animations, the highscore submission and its script API.
#pragma once

#include <string>

class Game;

namespace lyr
{
namespace input
{
class KeyPressEvent;
}
namespace jsglue
{
class Context;
}
} // namespace lyr

namespace game
{

/// The screen shown when the game ends in a victory.
class VictoryScreen
{
public:
    VictoryScreen();
    VictoryScreen(const VictoryScreen&) = delete;
    VictoryScreen& operator=(const VictoryScreen&) = delete;
    ~VictoryScreen();

    void setGame(Game* game) { m_game = game; }
    /// Starts the transition into the state "victory".
    void enterScreen();
    void keyPressed(const lyr::input::KeyPressEvent& event);
    /// Registers the screen's script API; false with a text in error on failure.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);

private:
    Game* m_game = nullptr;
};

} // namespace game
