#pragma once

class Game;

namespace jsglue
{
class Callable;
}

/// Builders of the game's natives for the credits, the highscore table and the debug console. Each makes the
/// callable of one native bound to the game; the six console settings are plain functions of the console class.
namespace game::natives
{

::jsglue::Callable* setHighscoreMaxEditableLength(Game* game);
::jsglue::Callable* setHighscorePaddings(Game* game);
::jsglue::Callable* setHighscoreTitles(Game* game);
::jsglue::Callable* setHighscoreBottomLabelProperties(Game* game);
::jsglue::Callable* setHighscoreScreenLeavingHints(Game* game);
::jsglue::Callable* setHighscoreTypingHints(Game* game);
::jsglue::Callable* setHighscoreInnerPaddings(Game* game);
::jsglue::Callable* creditsSetOffset(Game* game);
::jsglue::Callable* creditsSetCreditsRollProperties(Game* game);
::jsglue::Callable* creditsSetHintProperties(Game* game);
::jsglue::Callable* creditsSetHeaderProperties(Game* game);
::jsglue::Callable* creditsSetUnderlayProperties(Game* game);
::jsglue::Callable* creditsSetTitleTexts(Game* game);
::jsglue::Callable* creditsSetTemplateHints(Game* game);
::jsglue::Callable* creditsSetLinkTemplates(Game* game);
::jsglue::Callable* creditsUpdate(Game* game);
::jsglue::Callable* consoleSetOpeningTime(Game* game);
::jsglue::Callable* consoleSetRotationTime(Game* game);
::jsglue::Callable* consoleSetFont(Game* game);
::jsglue::Callable* consoleSetPadding(Game* game);
::jsglue::Callable* consoleSetLineWidth(Game* game);
::jsglue::Callable* consoleSetBlinkingTime(Game* game);
::jsglue::Callable* consoleTryLoad(Game* game);
::jsglue::Callable* consoleSave(Game* game);
::jsglue::Callable* consoleSetHistoryMaxCommands(Game* game);
::jsglue::Callable* disableDisplayDebugConsole(Game* game);

} // namespace game::natives
