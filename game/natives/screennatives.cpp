/*
 * Builds the script callables that configure and drive the credits, the highscore table and the
 * debug console. A builder only allocates its callable and returns it to the caller, who must pass
 * it to an owner; the credits, table and console are untouched until a script calls the native.
 * The template arguments give the types of the script's arguments in order, and the lambda
 * forwards the converted values. Lambdas capture the raw Game pointer, so the game must outlive
 * the callables, and they look up highscore() or credits() at the call rather than when built.
 */
#include "game/natives/screennatives.h"

#include "game/console/debugconsole.h"
#include "game/credits.h"
#include "game/game.h"
#include "game/highscoretable.h"
#include "game/natives/nullablearguments.h"

#include "core/color.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "jsglue/callables.h"
#include "log/log.h"
#include "scene/scene.h"
#include "threads/timer.h"

#include <fmt/format.h>

namespace game::natives
{

namespace
{

using ::jsglue::Callable;
using ::jsglue::VoidFunction;
using ::jsglue::VoidLambda;
using console::DebugConsole;
using lyr::AColor;
using lyr::String;
using Texts = lyr::Vector<lyr::String>;

} // namespace

Callable* setHighscoreMaxEditableLength(Game* game)
{
    return new VoidLambda<unsigned int>(
        [game](unsigned int length) { game->highscore()->setMaxEditableLength(length); });
}

// The five numbers are purely positional: p1 to p5 reach the table in the script's order, so a
// reordering here would change existing scripts without a compile error.
Callable* setHighscorePaddings(Game* game)
{
    return new VoidLambda<double, double, double, double, double>(
        [game](double p1, double p2, double p3, double p4, double p5) {
            game->highscore()->setPaddings(p1, p2, p3, p4, p5);
        });
}

// Both languages are set in one call, English first. The two have the same type, so swapped
// arguments are accepted and end up under the wrong language.
Callable* setHighscoreTitles(Game* game)
{
    return new VoidLambda<String, String>(
        [game](const String& english, const String& russian) { game->highscore()->setTitles(english, russian); });
}

// The size has to stay the second argument: the number screen's table lists argument 1, counted
// from 0, of _set_highscore_bottom_label_properties as a font size. Screened with a window 1080
// high, sizes from 1 to 4320 get through.
Callable* setHighscoreBottomLabelProperties(Game* game)
{
    return new VoidLambda<String, unsigned int, AColor>(
        [game](const String& font, unsigned int size, const AColor& color) {
            game->highscore()->setBottomLabelProperties(font, size, color);
        });
}

Callable* setHighscoreScreenLeavingHints(Game* game)
{
    return new VoidLambda<String, String>([game](const String& english, const String& russian) {
        game->highscore()->setScreenLeavingHints(english, russian);
    });
}

Callable* setHighscoreTypingHints(Game* game)
{
    return new VoidLambda<String, String>(
        [game](const String& english, const String& russian) { game->highscore()->setTypingHints(english, russian); });
}

Callable* setHighscoreInnerPaddings(Game* game)
{
    return new VoidLambda<double, double, double, String, String>(
        [game](double p1, double p2, double p3, const String& s1, const String& s2) {
            game->highscore()->setInnerPaddings(p1, p2, p3, s1, s2);
        });
}

Callable* creditsSetOffset(Game* game)
{
    // The order is left, top, bottom, right, not clockwise: a script giving 10, 20, 30, 40 gets 30
    // at the bottom and 40 on the right.
    return new VoidLambda<unsigned int, unsigned int, unsigned int, unsigned int>(
        [game](unsigned int left, unsigned int top, unsigned int bottom, unsigned int right) {
            game->credits()->setOffset(left, top, bottom, right);
        });
}

Callable* creditsSetCreditsRollProperties(Game* game)
{
    // Both fonts come first and then both numbers, not font and number in pairs.
    return new VoidLambda<String, String, unsigned int, unsigned int>(
        [game](const String& font1, const String& font2, unsigned int n1, unsigned int n2) {
            game->credits()->setCreditsRollProperties(font1, font2, n1, n2);
        });
}

Callable* creditsSetHintProperties(Game* game)
{
    return new VoidLambda<String, unsigned int, unsigned int>(
        [game](const String& font, unsigned int n1, unsigned int n2) {
            game->credits()->setHintProperties(font, n1, n2);
        });
}

// As with the highscore label, the size's place as second argument is what the number screen's
// entry for _game_credits_set_header_properties relies on.
Callable* creditsSetHeaderProperties(Game* game)
{
    return new VoidLambda<String, unsigned int, AColor>(
        [game](const String& font, unsigned int size, const AColor& color) {
            game->credits()->setHeaderFontProperties(font, size, color);
        });
}

Callable* creditsSetUnderlayProperties(Game* game)
{
    return new VoidLambda<double, double, AColor, AColor>(
        [game](double size1, double size2, const AColor& color1, const AColor& color2) {
            game->credits()->setUnderlayProperties(size1, size2, color1, color2);
        });
}

Callable* creditsSetTitleTexts(Game* game)
{
    return new VoidLambda<Texts>([game](const Texts& texts) { game->credits()->setTitleTexts(texts); });
}

Callable* creditsSetTemplateHints(Game* game)
{
    return new VoidLambda<Texts>([game](const Texts& texts) { game->credits()->setTemplateHints(texts); });
}

Callable* creditsSetLinkTemplates(Game* game)
{
    return new VoidLambda<Texts>([game](const Texts& texts) { game->credits()->setLinkTemplates(texts); });
}

Callable* creditsUpdate(Game* game)
{
    // Taking a Maybe lets a null scene reach the lambda, where nonNull logs a warning with the
    // native's name and the update is skipped.
    return new VoidLambda<lyr::Maybe<lyr::Scene*>>([game](const lyr::Maybe<lyr::Scene*>& argument) {
        if (lyr::Scene* scene = nonNull(argument, "_game_credits_update", "scene")) {
            game->credits()->update(scene);
        }
    });
}

// The console settings from here to the blinking time wrap functions of the DebugConsole class
// directly. They need no Game, so the parameter is unnamed and serves only to give the builders
// one signature.
Callable* consoleSetOpeningTime(Game*)
{
    return new VoidFunction<double>(&DebugConsole::setOpeningTime);
}

Callable* consoleSetRotationTime(Game*)
{
    return new VoidFunction<double>(&DebugConsole::setRotationTime);
}

Callable* consoleSetFont(Game*)
{
    return new VoidFunction<const String&, unsigned int>(&DebugConsole::setFont);
}

Callable* consoleSetPadding(Game*)
{
    return new VoidFunction<unsigned int>(&DebugConsole::setPadding);
}

Callable* consoleSetLineWidth(Game*)
{
    return new VoidFunction<unsigned int>(&DebugConsole::setLineWidth);
}

Callable* consoleSetBlinkingTime(Game*)
{
    return new VoidFunction<unsigned int>(&DebugConsole::setBlinkingTime);
}

Callable* consoleTryLoad(Game* game)
{
    // The load runs inside the script's call, so the script waits for it. The timer brackets only
    // the load, which keeps formatting and logging out of the reported time.
    return new VoidLambda<>([game] {
        lyr::Timer timer;
        timer.start();
        game->loadConsoleHistory();
        timer.stop();
        lyr::log::Log::ref()->debug(fmt::format("Loaded console history in {0} ms", timer.elapsed()));
    });
}

Callable* consoleSave(Game* game)
{
    return new VoidLambda<>([game] { game->saveConsoleHistory(); });
}

Callable* consoleSetHistoryMaxCommands(Game* game)
{
    // Unlike the settings above, this one acts on the game's own console object, so it captures
    // the game and fetches the console at the call.
    return new VoidLambda<unsigned int>(
        [game](unsigned int count) { game->debugConsole()->setHistoryMaxCommands(count); });
}

Callable* disableDisplayDebugConsole(Game* game)
{
    return new VoidLambda<>([game] { game->disableDisplayDebugConsole(); });
}

} // namespace game::natives
