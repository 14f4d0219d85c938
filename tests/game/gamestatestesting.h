#pragma once

// A Game with its window open (gamewindowtesting.h) whose title menu, options menu and story screen are recording
// subclasses, so that the virtual key handlers the input controls reach are recorded as well (--wrap reaches only
// calls of non-virtual functions), their calls going to the same spy.

#include "gamecallspy.h"
#include "gamewindowtesting.h"

#include "game/mainmenu.h"
#include "game/optionsmenu.h"
#include "game/storyscreen.h"

#include "input/events.h"

#include <string>
#include <vector>

namespace gametesting
{

/// Records its virtual calls; goes on to the stand-in's own body unless the spy skips the operation.
class RecordingMainMenu : public game::MainMenu
{
public:
    void keyPressed(const lyr::input::KeyPressEvent& event) override
    {
        GameCallSpy::instance().record("MainMenu::keyPressed", std::to_string(event.Key));
        if (GameCallSpy::instance().runs("MainMenu::keyPressed")) {
            MainMenu::keyPressed(event);
        }
    }
    void start() override
    {
        GameCallSpy::instance().record("MainMenu::start");
        if (GameCallSpy::instance().runs("MainMenu::start")) {
            MainMenu::start();
        }
    }
};

class RecordingOptionsMenu : public game::OptionsMenu
{
public:
    void keyPressed(const lyr::input::KeyPressEvent& event) override
    {
        GameCallSpy::instance().record("OptionsMenu::keyPressed", std::to_string(event.Key));
        if (GameCallSpy::instance().runs("OptionsMenu::keyPressed")) {
            OptionsMenu::keyPressed(event);
        }
    }
};

// Key presses are recorded by the spy's wrapper (the operation is not virtual).
class RecordingStoryScreen : public game::StoryScreen
{
public:
    void keyReleased(const lyr::input::KeyReleaseEvent& event) override
    {
        GameCallSpy::instance().record("StoryScreen::keyReleased", std::to_string(event.Key));
    }
};

class GameStatesTest : public GameWindowTest
{
public:
    /// The game's screens replaced by the recording ones.
    void SetUp() override;

    /// The level the command line asked for (the flag, the chapter and the level).
    void requestLevel(unsigned int chapter, unsigned int level);
    /// The recorded operations among these, in order.
    static std::vector<std::string> recorded(const std::vector<std::string>& operations);

    static lyr::input::KeyPressEvent keyPress(int key)
    {
        lyr::input::KeyPressEvent event;
        event.Key = key;
        return event;
    }
    static lyr::input::KeyReleaseEvent keyRelease(int key)
    {
        lyr::input::KeyReleaseEvent event;
        event.Key = key;
        return event;
    }
};

} // namespace gametesting
