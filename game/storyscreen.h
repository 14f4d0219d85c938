// Stand-in until subsystem 18: the story as one step that marks it as played in the saved game ("has_played_story") and then starts a new game when told to enter it on finish, else returns to the title menu, keeping every text and position scripts give it; it leaves out the three story screens, the disclaimer, their keys, their database callbacks and the cut scene's loading.
#pragma once

#include "game/story/story3.h"

#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/tuples.h"
#include "core/vector.h"

class Game;

namespace lyr::input
{
class KeyPressEvent;
class KeyReleaseEvent;
} // namespace lyr::input

namespace game
{

/// The story screens played before the first game and from the title menu.
class StoryScreen
{
public:
    /// Positions per resolution: (width, height) to the list of numbers.
    using PositionTable = lyr::Hash<int64_t, lyr::Vector<double>>;

    StoryScreen();
    StoryScreen(const StoryScreen&) = delete;
    StoryScreen& operator=(const StoryScreen&) = delete;
    virtual ~StoryScreen();

    void setGame(Game* game);
    /// Registers nothing.
    void setup();
    /// Whether the end of the story starts a new game (true) or returns to the title menu.
    void toggleEnterGameOnFinish(bool value) { m_enter_game_on_finish = value; }
    bool entersGameOnFinish() const { return m_enter_game_on_finish; }
    /// Sets the saved game's "has_played_story" flag, then ends the story as proceedToNextLevel does.
    void startPlaying();
    /// The story's end: Game::startNewGame when told to enter the game on finish, else
    /// Game::enterMainMenuScreen.
    void proceedToNextLevel();

    virtual void keyPressed(const lyr::input::KeyPressEvent& event);
    virtual void keyReleased(const lyr::input::KeyReleaseEvent& event);

    /// One text per language.
    void setDisclaimerTexts(const lyr::Vector<lyr::String>& texts) { m_disclaimer_texts = texts; }
    void setDisclaimerHeaderTexts(const lyr::Vector<lyr::String>& texts) { m_disclaimer_header_texts = texts; }
    void setDisclaimerSignTexts(const lyr::Vector<lyr::String>& texts) { m_disclaimer_sign_texts = texts; }
    void setStory1DefaultPositions(const lyr::Vector<double>& positions) { m_story1_default_positions = positions; }
    void setStory1PositionsForResolutions(int width, int height, const lyr::Vector<double>& positions);
    /// Per language, the list of texts.
    void setStory1Texts(const lyr::Vector<lyr::Vector<lyr::String>>& texts) { m_story1_texts = texts; }
    void setStory2DefaultPositions(const lyr::Vector<double>& positions) { m_story2_default_positions = positions; }
    void setStory2PositionsForResolutions(int width, int height, const lyr::Vector<double>& positions);
    void setStory2Texts(const lyr::Vector<lyr::Vector<lyr::String>>& texts) { m_story2_texts = texts; }
    /// Starts nothing: the stand-in has no cut scene to load.
    void startLoadingStory3Cutscene();
    story::Story3* getStory3Screen() { return &m_story3; }

    const lyr::Vector<lyr::String>& disclaimerTexts() const { return m_disclaimer_texts; }
    const lyr::Vector<lyr::String>& disclaimerHeaderTexts() const { return m_disclaimer_header_texts; }
    const lyr::Vector<lyr::String>& disclaimerSignTexts() const { return m_disclaimer_sign_texts; }
    const lyr::Vector<double>& story1DefaultPositions() const { return m_story1_default_positions; }
    const PositionTable& story1PositionsForResolutions() const { return m_story1_positions; }
    const lyr::Vector<lyr::Vector<lyr::String>>& story1Texts() const { return m_story1_texts; }
    const lyr::Vector<double>& story2DefaultPositions() const { return m_story2_default_positions; }
    const PositionTable& story2PositionsForResolutions() const { return m_story2_positions; }
    const lyr::Vector<lyr::Vector<lyr::String>>& story2Texts() const { return m_story2_texts; }

    /// The key of a resolution in the position tables.
    static int64_t resolutionKey(int width, int height);

private:
    Game* m_game = nullptr;
    bool m_enter_game_on_finish = false;
    lyr::Vector<lyr::String> m_disclaimer_texts;
    lyr::Vector<lyr::String> m_disclaimer_header_texts;
    lyr::Vector<lyr::String> m_disclaimer_sign_texts;
    lyr::Vector<double> m_story1_default_positions;
    PositionTable m_story1_positions;
    lyr::Vector<lyr::Vector<lyr::String>> m_story1_texts;
    lyr::Vector<double> m_story2_default_positions;
    PositionTable m_story2_positions;
    lyr::Vector<lyr::Vector<lyr::String>> m_story2_texts;
    story::Story3 m_story3;
};

} // namespace game
