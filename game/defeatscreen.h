// Stand-in until subsystem 18: a transition (callback form) into the state "defeat" to a scene showing "Defeat", the last score and a hint in both languages, any key returning once to the title menu; it leaves out the real screen's background, letter animations, sound, highscore submission and script API.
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

/// The screen shown when the game ends in a defeat.
class DefeatScreen
{
public:
    DefeatScreen();
    DefeatScreen(const DefeatScreen&) = delete;
    DefeatScreen& operator=(const DefeatScreen&) = delete;
    /// Releases the screen's scene.
    ~DefeatScreen();

    void setGame(Game* game) { m_game = game; }
    /// Starts the transition into the state "defeat" whose clear callback builds the screen.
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
