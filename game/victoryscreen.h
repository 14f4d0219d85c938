// Stand-in until subsystem 18: the saved game invalidated and saved, then a transition (callback form) into the state "victory" to a scene showing "Victory", the last score and a hint in both languages, any key returning once to the title menu; it leaves out the real screen's backgrounds, sound, highscore submission and script API.
#pragma once

#include <string>

class Game;

namespace lyr
{
class Label;
class Scene;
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
    /// Releases the screen's scene.
    ~VictoryScreen();

    void setGame(Game* game) { m_game = game; }
    /// Calls Game::invalidateAndSaveProgress, then starts the transition into the state "victory" whose clear
    /// callback builds the screen.
    void enterScreen();
    /// Any key, once per showing: Game::enterMainMenuScreen.
    void keyPressed(const lyr::input::KeyPressEvent& event);
    /// Registers nothing; true.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);

    /// The transition's clear callback: builds the screen's scene for the window and the language and adds it to
    /// the renderer.
    void onPopulated();
    /// The screen's scene; null before the first onPopulated.
    lyr::Scene* scene() const { return m_scene; }
    /// What onPopulated built; null when its font was missing.
    lyr::Label* titleLabel() const { return m_title; }
    lyr::Label* scoreLabel() const { return m_score; }

private:
    Game* m_game = nullptr;
    lyr::Scene* m_scene = nullptr;
    /// Held by the scene.
    lyr::Label* m_title = nullptr;
    lyr::Label* m_score = nullptr;
    /// Set by the first key after onPopulated, so that the screen is left once.
    bool m_leaving = false;
};

} // namespace game
