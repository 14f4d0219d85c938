#pragma once

#include "core/lyrstring.h"
#include "core/vector.h"

class Game;

namespace lyr
{
class Renderer;
namespace input
{
class KeyPressEvent;
class KeyReleaseEvent;
} // namespace input
} // namespace lyr

namespace game
{

namespace story
{
class CommonScreen;
class DisclaimerScreen;
class Story1;
class Story2;
class Story3;
} // namespace story

/// The story played before the first game and from the title menu: the disclaimer, two walking screens and the
/// cut scene, one after the other through the level transition in the state "story"; afterwards a new game or
/// the title menu.
class StoryScreen
{
public:
    /// The number of screens.
    static constexpr unsigned int ScreenCount = 4;

    /// Creates the four screens in play order.
    StoryScreen();
    StoryScreen(const StoryScreen&) = delete;
    StoryScreen& operator=(const StoryScreen&) = delete;
    virtual ~StoryScreen();

    void setGame(Game* game) { m_game = game; }
    Game* game() const { return m_game; }
    /// Registers each screen's populate and on-load callbacks and its position callbacks; once per game.
    void setup();
    /// Plays the story from its first screen.
    void startPlaying();
    /// Shows the screen of that index through the transition; an index past the last screen does nothing.
    void playScreen(unsigned int index);
    /// Leaves the current screen for the next, or ends the story: a new game when told to enter it on finish,
    /// else the title menu. Does nothing once the story has ended.
    void proceedToNextLevel();
    void toggleEnterGameOnFinish(bool value) { m_enter_game_on_finish = value; }
    bool entersGameOnFinish() const { return m_enter_game_on_finish; }

    /// To the current screen while the story runs.
    void keyPressed(const lyr::input::KeyPressEvent& event);
    virtual void keyReleased(const lyr::input::KeyReleaseEvent& event);

    story::Story3* getStory3Screen() const { return m_story3; }
    story::DisclaimerScreen* disclaimerScreen() const;
    story::Story1* story1Screen() const;
    story::Story2* story2Screen() const;
    /// The screen of that index, or null past the last.
    story::CommonScreen* screen(unsigned int index) const;
    /// 0 to 3 while the story runs, 4 once it has ended.
    unsigned int currentScreen() const { return m_current_screen; }

    /// Drops the four screens' databases from the renderer where they were prefetched.
    void clearPrefetchedLevels();
    /// The title menu's background scene below every scene; nothing when there is none.
    void insertMainMenuBackground() const;
    /// Whether the path, joined to the executable's folder, names a regular file.
    bool fileExists(const lyr::String& path) const;
    unsigned int currentLanguage() const;
    lyr::Renderer* renderer() const;

    // One text per language.
    void setDisclaimerTexts(const lyr::Vector<lyr::String>& texts);
    void setDisclaimerHeaderTexts(const lyr::Vector<lyr::String>& texts);
    void setDisclaimerSignTexts(const lyr::Vector<lyr::String>& texts);
    void setStory1DefaultPositions(const lyr::Vector<double>& positions);
    void setStory1PositionsForResolutions(int width, int height, const lyr::Vector<double>& positions);
    /// Per language, the list of texts.
    void setStory1Texts(const lyr::Vector<lyr::Vector<lyr::String>>& texts);
    void setStory2DefaultPositions(const lyr::Vector<double>& positions);
    void setStory2PositionsForResolutions(int width, int height, const lyr::Vector<double>& positions);
    void setStory2Texts(const lyr::Vector<lyr::Vector<lyr::String>>& texts);
    void startLoadingStory3Cutscene();

private:
    Game* m_game = nullptr;
    story::Story3* m_story3 = nullptr;
    unsigned int m_current_screen = 0;
    lyr::PtrVector<story::CommonScreen> m_screens;
    bool m_enter_game_on_finish = false;
};

} // namespace game
