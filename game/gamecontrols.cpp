/*
 * Connects input events to the game's screens and sets up the state machine that decides which
 * screen hears them. Each registration pairs an event type and its guards with a handler method,
 * so one key press can reach the title menu, the credits or the running game depending on the
 * machine's current state. The state names are the link: the strings in the guards must match the
 * states added at the end of the setup. Conditions for configurable keys are shared between the
 * handlers and the key mapping's lists, so emptying one side without the other breaks rebinding.
 * Setup therefore begins with a full clear, which empties both.
 */
#include "game/game.h"

#include "game/console/debugconsole.h"
#include "game/credits.h"
#include "game/defeatscreen.h"
#include "game/gameplayprocess.h"
#include "game/keymapping.h"
#include "game/mainmenu.h"
#include "game/notindebugconsolemode.h"
#include "game/optionsmenu.h"
#include "game/storyscreen.h"
#include "game/victoryscreen.h"
#include "widgets/fpswidget.h"

#include "gl/fpsinterpolation.h"
#include "hfsm/currentstatecheck.h"
#include "hfsm/state.h"
#include "input/conditions.h"
#include "input/controls.h"
#include "input/events.h"
#include "input/handlers.h"
#include "log/log.h"
#include "render/mousecursor.h"
#include "render/renderer.h"

void Game::initRendererControls()
{
    using namespace lyr::input;
    using game::menu::Menu;

    // The interpolation object is given its renderer before the renderer starts using it, so it is
    // never installed half set up.
    auto* interpolation = new lyr::ObjectDependentFPSInterpolation();
    interpolation->setRenderer(m_renderer);
    m_renderer->setFPSInterpolation(interpolation);
    lyr::log::Log::ref()->message("Setting interpolation!");

    // Must come before the first registration: it empties both the controls and the key lists, so
    // running it later would drop what was just added. It also keeps a second call of this method
    // from registering the handlers twice.
    clearRendererControls();

    // A registration: the event type, the key or button condition when there is one, then the guards S (the
    // machine is in that state), K (keyboard events enabled) and D (the debug console not displayed).
    const auto when = [this](EventType type, AbstractHandlerCondition* key, const char* state, bool keyboard,
                             bool notInConsole) {
        // Starts from the bare event type and narrows it with each guard that is asked for; all of
        // them must hold together. F8 passes no state and two false flags, so it works on any
        // screen, even with keyboard events disabled or the console open. The options menu passes
        // a null key, so any key press counts, but only in "options", with keyboard events enabled
        // and the console hidden.
        HandlerTypeAndConditions registration(type);
        if (key) {
            registration = registration & key;
        }
        // A null state means the registration is not tied to a screen, and the test also keeps a
        // null pointer from being turned into a string.
        if (state) {
            registration = registration & (&m_machine * lyr::String(state));
        }
        if (keyboard) {
            registration = registration & new game::KeyboardEventsEnabled(this);
        }
        if (notInConsole) {
            registration = registration & new game::NotInDebugConsoleMode(this);
        }
        return registration;
    };
    // The key of a binding, listed under it so that rebinding re-keys the condition. The controls keep the very
    // conditions a registration carries (no copies), so the list holds the ones that are checked.
    const auto bound = [this](game::KeyMappingConfigEntry entry) {
        // Each call makes a new condition, starting with the key currently configured. An entry
        // used on two screens thus has two conditions in its list: KMCE_Shoot gets one for the
        // title screen and one for the credits, and rebinding has to update both. KMCE_Bomb is
        // bound only for the title screen and has one.
        auto* condition = new lyr::KeyHoldCondition(m_config.m_key_mapping.value(entry));
        m_key_mapping.append(entry, condition);
        return condition;
    };
    // For keys that the player's mapping does not govern: these conditions are not put in a key
    // list, so rebinding leaves F8, Home and Tilde as they are.
    const auto fixed = [](lyr::KeyboardKey key) { return new lyr::KeyHoldCondition(key); };
    const auto leftButton = [] { return new lyr::MouseButtonHoldCondition(lyr::MouseLeft); };
    // The menus' keyPressed is virtual: each menu's own runs.
    Menu* mainMenu = m_main_menu;
    Menu* optionsMenu = m_options_menu;
    lyr::input::Controls* controls = m_renderer->controls();

    // 1
    controls->add(when(ET_KeyPress, fixed(lyr::F8), nullptr, false, false),
                  makeVoidMethodHandler(m_fps_widget, &widgets::FPSWidget::toggleDisplay));
    // 2 to 6
    for (const game::KeyMappingConfigEntry entry :
         {game::KMCE_Shoot, game::KMCE_Melee, game::KMCE_Bomb, game::KMCE_Up, game::KMCE_Down}) {
        // Five registrations share one method, which receives the event and so has to work out for
        // itself which key was pressed. Other keys do not reach the title menu, unlike the options
        // menu, which hears them all.
        controls->add(when(ET_KeyPress, bound(entry), "titlescreen", true, true),
                      makeMethodHandler<KeyPressEvent>(mainMenu, &Menu::keyPressed));
    }
    // 7
    controls->add(when(ET_KeyPress, nullptr, "options", true, true),
                  makeMethodHandler<KeyPressEvent>(optionsMenu, &Menu::keyPressed));
    // 8, 9
    controls->add(when(ET_KeyPress, nullptr, "highscores", true, true),
                  makeMethodHandler<KeyPressEvent>(&m_highscore_table, &game::HighscoreTable::keyPressed));
    controls->add(when(ET_KeyRelease, nullptr, "highscores", true, true),
                  makeMethodHandler<KeyReleaseEvent>(&m_highscore_table, &game::HighscoreTable::keyReleased));
    // 10, 11
    controls->add(when(ET_KeyPress, nullptr, "story", true, true),
                  makeMethodHandler<KeyPressEvent>(m_story_screen, &game::StoryScreen::keyPressed));
    controls->add(when(ET_KeyRelease, nullptr, "story", true, true),
                  makeMethodHandler<KeyReleaseEvent>(m_story_screen, &game::StoryScreen::keyReleased));
    // 12 to 15
    controls->add(when(ET_KeyPress, nullptr, "playing", true, true),
                  makeMethodHandler<KeyPressEvent>(m_gameplay_process, &GameplayProcess::keyPressed));
    controls->add(when(ET_KeyRelease, nullptr, "playing", true, true),
                  makeMethodHandler<KeyReleaseEvent>(m_gameplay_process, &GameplayProcess::keyReleased));
    // The keyboard guard applies to the mouse here as well: while keyboard events are disabled,
    // button presses do not reach the gameplay either.
    controls->add(when(ET_MousePress, nullptr, "playing", true, true),
                  makeMethodHandler<MousePressEvent>(m_gameplay_process, &GameplayProcess::mouseButtonPressed));
    controls->add(when(ET_MouseRelease, nullptr, "playing", true, true),
                  makeMethodHandler<MouseReleaseEvent>(m_gameplay_process, &GameplayProcess::mouseReleasePressed));
    // 16
    controls->add(when(ET_KeyPress, fixed(lyr::Home), "playing", true, true),
                  makeVoidMethodHandler(m_gameplay_process, &GameplayProcess::tryReturnToMainScreen));
    // 17 to 22
    using CreditsKey = void (game::Credits::*)(const KeyPressEvent&);
    // The shared member pointer type lets methods with the same signature sit in one table. Adding
    // a credits key takes one more row, provided its method accepts a KeyPressEvent.
    const std::pair<game::KeyMappingConfigEntry, CreditsKey> creditsKeys[] = {
        {game::KMCE_Up, &game::Credits::moveUp},
        {game::KMCE_Down, &game::Credits::moveDown},
        {game::KMCE_Left, &game::Credits::selectPrevious},
        {game::KMCE_Right, &game::Credits::selectNext},
        {game::KMCE_Shoot, &game::Credits::tryOpenLink},
        {game::KMCE_Melee, &game::Credits::exitScreen},
    };
    for (const auto& [entry, method] : creditsKeys) {
        controls->add(when(ET_KeyPress, bound(entry), "credits", true, true),
                      makeMethodHandler<KeyPressEvent>(m_credits, method));
    }
    // 23 to 27: the mouse works in the credits whether or not the console is shown.
    controls->add(when(ET_MouseLeave, nullptr, "credits", true, false),
                  makeMethodHandler<MouseLeaveEvent>(m_credits, &game::Credits::onMouseLeave));
    // Press and release are limited to the left button, while leaving, moving and the wheel carry
    // no button condition. The keyboard guard still holds for all five.
    controls->add(when(ET_MousePress, leftButton(), "credits", true, false),
                  makeMethodHandler<MousePressEvent>(m_credits, &game::Credits::onMousePressEvent));
    controls->add(when(ET_MouseRelease, leftButton(), "credits", true, false),
                  makeMethodHandler<MouseReleaseEvent>(m_credits, &game::Credits::onMouseReleaseEvent));
    controls->add(when(ET_MouseMove, nullptr, "credits", true, false),
                  makeMethodHandler<MouseMoveEvent>(m_credits, &game::Credits::onMouseMoveEvent));
    controls->add(when(ET_MouseWheel, nullptr, "credits", true, false),
                  makeMethodHandler<MouseWheelEvent>(m_credits, &game::Credits::onMouseWheelEvent));
    // 28, 29
    controls->add(when(ET_KeyPress, nullptr, "defeat", true, true),
                  makeMethodHandler<KeyPressEvent>(m_defeat_screen, &game::DefeatScreen::keyPressed));
    controls->add(when(ET_KeyPress, nullptr, "victory", true, true),
                  makeMethodHandler<KeyPressEvent>(m_victory_screen, &game::VictoryScreen::keyPressed));
    // 30
    controls->add(when(ET_Quit, nullptr, nullptr, false, false), makeVoidMethodHandler(this, &Game::onQuit));
    // 31, 32
    controls->add(when(ET_KeyPress, fixed(lyr::Tilde), nullptr, true, false),
                  makeVoidMethodHandler(m_debug_console, &game::console::DebugConsole::toggle));
    // Has neither a state nor a console guard, so the console is handed key presses even while
    // hidden, and a Tilde press meets this registration as well as the toggle above. The toggle
    // lacks the console guard because the same key must also close an open console.
    controls->add(when(ET_KeyPress, nullptr, nullptr, true, false),
                  makeMethodHandler<KeyPressEvent>(m_debug_console, &game::console::DebugConsole::handleKeyPress));

    // These names must be spelled exactly as in the guards above. A mismatch still compiles, but
    // the handlers tied to that name would stay silent. The states are added before one of them is
    // entered, since the machine can only enter a state it knows.
    for (const char* name : {"titlescreen", "options", "highscores", "story", "playing", "credits", "defeat",
                             "victory"}) {
        m_machine.addState(name, new lyr::hfsm::State(), false);
    }
    // On the machine itself, not through enterState.
    m_machine.enterState("titlescreen");
}

// Returns the renderer's controls to a state with no game handlers, leaving just those the cursor
// puts back. The order matters: key lists, cursor out, clear, cursor in. If the lists kept their
// entries past the clearing, a later rebinding would write to conditions that are gone.
void Game::clearRendererControls()
{
    // The lists first: their conditions belong to the handlers about to go.
    for (int entry = 0; entry < game::KeyMappingConfigEntryCount; ++entry) {
        // The loop counts from 0 up to KeyMappingConfigEntryCount, so a new entry must have a
        // value below that count or its list keeps stale conditions.
        m_key_mapping.list(static_cast<game::KeyMappingConfigEntry>(entry)).clear();
    }
    // The cursor's own handlers are the renderer's: they leave before the clearing and come back after it, so the
    // cursor never points at a handler the clearing deleted.
    lyr::MouseCursor* cursor = m_renderer->cursor();
    // A renderer may have no cursor, in which case the controls are simply cleared.
    if (cursor != nullptr) {
        cursor->removeHandlersIfNeeded();
    }
    // Removes handlers whoever added them, not just those from initRendererControls, so anything
    // registered elsewhere on these controls has to be added again afterwards.
    m_renderer->controls()->clear();
    if (cursor != nullptr) {
        cursor->insertHandlersIfNeeded();
    }
}
