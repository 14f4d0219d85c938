/*
 * Declares a family of free factory functions that connect scripts to the look of the menus, the
 * HUD and the dialogue. Every one has the same shape: it takes the gameplay process and returns a
 * pointer to a new kind of script callable, so calling a builder changes no style by itself; the
 * work is left to the callable when a script invokes it. The gameplay natives are registered with
 * a script context by GameplayProcess::tryInitContext. As a callable is bound to the process it
 * was built with, that process has to outlive each use of it.
 */
#pragma once

// The class lives in the global namespace, so it is declared out here. Moved into
// game::gameplaynatives, the same line would declare a different, unrelated class and the builders
// would no longer accept the real process. A forward declaration is enough because the signatures
// use only pointers.
class GameplayProcess;

namespace jsglue
{
// This is the top-level jsglue namespace, not the lyr::jsglue one that holds Context. The leading
// :: in the return types keeps that choice fixed: without it, lookup from inside
// game::gameplaynatives would pick up a jsglue nested in game first, if one were ever declared.
class Callable;
}

/// Builders of the gameplay natives for the popup-menu, HUD and dialogue styles, the HUD and the dialogue widget.
/// Each makes the callable of one native bound to the gameplay process.
namespace game::gameplaynatives
{

::jsglue::Callable* columnMenuStyleSetColumnOptions(GameplayProcess* process);
::jsglue::Callable* columnMenuStyleSetHorizontalOffsets(GameplayProcess* process);
::jsglue::Callable* portalMenuStyleSetOptions(GameplayProcess* process);
::jsglue::Callable* veskMenuStyleSetColumnOptions(GameplayProcess* process);
::jsglue::Callable* menuStyleRegistryInitDefaultAppearance(GameplayProcess* process);
::jsglue::Callable* menuStyleSetAnimationTime(GameplayProcess* process);
::jsglue::Callable* menuStyleSetUnderlayColor(GameplayProcess* process);
::jsglue::Callable* menuStyleSetLabelUnderlayColor(GameplayProcess* process);

::jsglue::Callable* redwoodStyleSetBackgroundProperties(GameplayProcess* process);
::jsglue::Callable* redwoodStyleSetColumnProperties(GameplayProcess* process);
::jsglue::Callable* redwoodStyleSetBlinkingProperties(GameplayProcess* process);
::jsglue::Callable* portalStyleSetBackgroundProperties(GameplayProcess* process);
::jsglue::Callable* portalStyleSetColumnProperties(GameplayProcess* process);
::jsglue::Callable* portalStyleSetOptions(GameplayProcess* process);
::jsglue::Callable* veskStyleSetBackgroundProperties(GameplayProcess* process);
::jsglue::Callable* veskStyleSetColumnProperties(GameplayProcess* process);
::jsglue::Callable* veskStyleSetAnimations(GameplayProcess* process);
::jsglue::Callable* eyesStyleSetBackgroundProperties(GameplayProcess* process);
::jsglue::Callable* eyesStyleSetColumnProperties(GameplayProcess* process);
::jsglue::Callable* eyesStyleSetPortraitOverlayProperties(GameplayProcess* process);
::jsglue::Callable* styleSetPortraitColors(GameplayProcess* process);

::jsglue::Callable* hudSetStyle(GameplayProcess* process);
::jsglue::Callable* hudSetPortraitProperties(GameplayProcess* process);
::jsglue::Callable* hudSetFontProperties(GameplayProcess* process);
::jsglue::Callable* hudSetTimeProperties(GameplayProcess* process);
::jsglue::Callable* hudSetArtifactProperties(GameplayProcess* process);
::jsglue::Callable* hudSetLifeProperties(GameplayProcess* process);
::jsglue::Callable* hudSetEnemyLifeProperties(GameplayProcess* process);
::jsglue::Callable* hudSetFirstColumnProperties(GameplayProcess* process);
::jsglue::Callable* hudSetMetricsProperties(GameplayProcess* process);
::jsglue::Callable* hudSetTextColorProperties(GameplayProcess* process);
::jsglue::Callable* hudSetBombProperties(GameplayProcess* process);
::jsglue::Callable* hudSetScoreProperties(GameplayProcess* process);
::jsglue::Callable* hudSetVisible(GameplayProcess* process);

::jsglue::Callable* dialogueSetSize(GameplayProcess* process);
::jsglue::Callable* dialogueSetStyle(GameplayProcess* process);
::jsglue::Callable* dialogueStyleRegistryInitDefaultAppearance(GameplayProcess* process);
::jsglue::Callable* dialogueStyleRegistrySetOpeningAndClosingAnimationProperties(GameplayProcess* process);
::jsglue::Callable* dialogueStyleRegistrySetUnderlayOptions(GameplayProcess* process);
::jsglue::Callable* dialogueStyleRegistrySetDecorationProperties(GameplayProcess* process);
::jsglue::Callable* dialogueStyleRegistrySetPortraitProperties(GameplayProcess* process);
::jsglue::Callable* dialogueStyleRegistrySetFontProperties(GameplayProcess* process);
::jsglue::Callable* dialogueStyleRegistrySetTriangleProperties(GameplayProcess* process);
::jsglue::Callable* dialogueStyleRegistryToggleShouldRenderCommonDecorations(GameplayProcess* process);
::jsglue::Callable* dialoguePlay(GameplayProcess* process);

} // namespace game::gameplaynatives
