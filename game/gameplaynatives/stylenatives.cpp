/*
 * Builds the script callables that style popup menus, the HUD and the dialogue boxes, and the one
 * that starts a dialogue. A callable captures just the raw process pointer, which must outlive it,
 * and finds its target from there when a script calls. Named style settings go to the three
 * registries held by the game, while properties of the live HUD and dialogue player go to the
 * objects held by the process. Natives that hand the renderer to a keeper are wrapped by
 * keepingRenderer. Two lambdas hold logic of their own: rebuilding the default dialogue
 * appearance, which depends on a strict order of steps, and playing a dialogue, which can fail in
 * three ways.
 */
#include "game/gameplaynatives/stylenatives.h"

#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/menu/bpmenustyleregistry.h"
#include "game/natives/nullablearguments.h"
#include "widgets/dialogue.h"
#include "widgets/dialoguewidget.h"
#include "widgets/dialoguestyleregistry.h"
#include "widgets/hud.h"
#include "widgets/hudstyleregistry.h"

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/dbdatabase.h"
#include "dialogue/dialogue.h"
#include "jsglue/callables.h"
#include "jsglue/compiledfunction.h"
#include "log/log.h"
#include "plugins/jsglue/nodebindings.h"
#include "render/renderer.h"
#include "scene/scene.h"

namespace game::gameplaynatives
{

namespace
{

using ::jsglue::Callable;
using ::jsglue::CompiledFunction;
using ::jsglue::VoidLambda;
using lyr::AColor;
using lyr::Point2D;
using lyr::String;
using lyr::jsglue::nodebindings::KeepsRendererArgumentsAlive;
using AnimationArgument = lyr::Maybe<lyr::animations::Animation*>;
using Texts = lyr::Vector<lyr::String>;

// Looked up on each script call instead of being captured when the native is built, so building a
// callable doesn't need the registry to exist yet. The two helpers below work the same way.
game::menu::BPMenuStyleRegistry* menuStyles(GameplayProcess* process)
{
    return process->game()->bpMenuStyleRegistry();
}

widgets::HUDStyleRegistry* hudStyles(GameplayProcess* process)
{
    return process->game()->hudStyleRegistry();
}

widgets::DialogueStyleRegistry* dialogueStyles(GameplayProcess* process)
{
    return process->game()->dialogueStyleRegistry();
}

/// A native that passes the game's renderer on to a receiver that keeps it.
Callable* keepingRenderer(Callable* callable)
{
    // Needed by the builders whose lambdas pass the renderer on: both default appearances and the
    // HUD's portrait, font and artifact properties. A new native that does the same needs the
    // wrapper too. dialoguePlay goes without, since it only uses the renderer during the call to
    // find a scene and a database.
    return new KeepsRendererArgumentsAlive(callable, KeepsRendererArgumentsAlive::FirstArgument);
}

/// The dialogue of that name the database holds: of the objects of the name in query order, the last that is a
/// dialogue; null when there is none.
lyr::dialogue::Dialogue* lastDialogueNamed(lyr::db::Database* database, const String& name)
{
    // Stays null when the query gives no objects or none of them passes both checks below, and the
    // caller has to test for that.
    lyr::dialogue::Dialogue* found = nullptr;
    for (lyr::db::Object* object : database->queryByName(name)) {
        // An object must pass two tests: the type name known to the database's own type system,
        // then the C++ cast that yields the typed pointer. One that passes the first but not the
        // second is skipped, not returned as null.
        if (object->isInstanceOf("lyr::dialogue::Dialogue")) {
            if (auto* dialogue = dynamic_cast<lyr::dialogue::Dialogue*>(object)) {
                // There is no break, so a later match replaces an earlier one. With a dialogue A,
                // an object of another type B and a dialogue C in query order, the result goes
                // from A, past B unchanged, to C.
                found = dialogue;
            }
        }
    }
    return found;
}

} // namespace

// Popup-menu styles.

Callable* columnMenuStyleSetColumnOptions(GameplayProcess* process)
{
    // The first overload whose argument check passes runs; any other count is a script error.
    auto* overloads = new ::jsglue::MultiMethod();
    // Seven strings: the style name and six options. The other overload takes ten, so no call fits
    // both and the order in which they are added doesn't decide between them.
    overloads->add(new VoidLambda<String, String, String, String, String, String, String>(
        [process](const String& style, const String& o1, const String& o2, const String& o3, const String& o4,
                  const String& o5, const String& o6) {
            menuStyles(process)->setColumnStyleColumnOptions(style, o1, o2, o3, o4, o5, o6);
        }));
    // Ten strings: the style name and nine options, which reach the registry in the order the
    // script gave them.
    overloads->add(new VoidLambda<String, String, String, String, String, String, String, String, String, String>(
        [process](const String& style, const String& o1, const String& o2, const String& o3, const String& o4,
                  const String& o5, const String& o6, const String& o7, const String& o8, const String& o9) {
            menuStyles(process)->setColumnStyleColumnOptions(style, o1, o2, o3, o4, o5, o6, o7, o8, o9);
        }));
    return overloads;
}

Callable* columnMenuStyleSetHorizontalOffsets(GameplayProcess* process)
{
    return new VoidLambda<String, double, double>([process](const String& style, double left, double right) {
        menuStyles(process)->setColumnStyleHorizontalOffsets(style, left, right);
    });
}

Callable* portalMenuStyleSetOptions(GameplayProcess* process)
{
    // No style name comes first here, unlike in the column style natives above: the first of the
    // six strings is already an option. The registry method itself fixes which style is meant.
    return new VoidLambda<String, String, String, String, String, String>(
        [process](const String& o1, const String& o2, const String& o3, const String& o4, const String& o5,
                  const String& o6) { menuStyles(process)->setPortalOptions(o1, o2, o3, o4, o5, o6); });
}

Callable* veskMenuStyleSetColumnOptions(GameplayProcess* process)
{
    // Takes the same six strings as the portal native, so only the registry method tells the two
    // apart, and the compiler wouldn't notice if they were swapped.
    return new VoidLambda<String, String, String, String, String, String>(
        [process](const String& o1, const String& o2, const String& o3, const String& o4, const String& o5,
                  const String& o6) { menuStyles(process)->setVeskColumnOptions(o1, o2, o3, o4, o5, o6); });
}

Callable* menuStyleRegistryInitDefaultAppearance(GameplayProcess* process)
{
    // The script passes no arguments. The renderer is fetched inside the lambda, so it is the one
    // the game has at the time of the call.
    return keepingRenderer(new VoidLambda<>(
        [process] { menuStyles(process)->initDefaultAppearance(process->game()->renderer()); }));
}

Callable* menuStyleSetAnimationTime(GameplayProcess* process)
{
    return new VoidLambda<String, double>([process](const String& style, double time) {
        menuStyles(process)->setStyleAnimationTime(style, time);
    });
}

Callable* menuStyleSetUnderlayColor(GameplayProcess* process)
{
    return new VoidLambda<String, AColor>([process](const String& style, const AColor& color) {
        menuStyles(process)->setStyleUnderlayColor(style, color);
    });
}

Callable* menuStyleSetLabelUnderlayColor(GameplayProcess* process)
{
    return new VoidLambda<String, AColor>([process](const String& style, const AColor& color) {
        menuStyles(process)->setStyleLabelUnderlayColor(style, color);
    });
}

// HUD styles.

Callable* redwoodStyleSetBackgroundProperties(GameplayProcess* process)
{
    // The redwood, portal, vesk and eyes natives take no style name, since the registry has a
    // method for each of these styles. Only the portrait colours further down select their style
    // by name.
    return new VoidLambda<String, String, String>([process](const String& o1, const String& o2, const String& o3) {
        hudStyles(process)->setRedWoodBackgroundProperties(o1, o2, o3);
    });
}

Callable* redwoodStyleSetColumnProperties(GameplayProcess* process)
{
    return new VoidLambda<String, Point2D>([process](const String& option, const Point2D& offset) {
        hudStyles(process)->setRedWoodColumnProperties(option, offset);
    });
}

Callable* redwoodStyleSetBlinkingProperties(GameplayProcess* process)
{
    // The list of texts stands between the position and the time, and goes to the registry as one
    // argument, so its length isn't checked here.
    return new VoidLambda<String, Point2D, Texts, double>(
        [process](const String& option, const Point2D& position, const Texts& options, double time) {
            hudStyles(process)->setRedWoodBlinkingProperties(option, position, options, time);
        });
}

Callable* portalStyleSetBackgroundProperties(GameplayProcess* process)
{
    return new VoidLambda<String, String, String, String, double>(
        [process](const String& o1, const String& o2, const String& o3, const String& o4, double time) {
            hudStyles(process)->setPortalBackgroundProperties(o1, o2, o3, o4, time);
        });
}

Callable* portalStyleSetColumnProperties(GameplayProcess* process)
{
    return new VoidLambda<String, Point2D>([process](const String& option, const Point2D& offset) {
        hudStyles(process)->setPortalColumnProperties(option, offset);
    });
}

Callable* portalStyleSetOptions(GameplayProcess* process)
{
    return new VoidLambda<Texts, double>(
        [process](const Texts& options, double time) { hudStyles(process)->setPortalOptions(options, time); });
}

Callable* veskStyleSetBackgroundProperties(GameplayProcess* process)
{
    return new VoidLambda<String, String, String, String, String>(
        [process](const String& o1, const String& o2, const String& o3, const String& o4, const String& o5) {
            hudStyles(process)->setVeskBackgroundProperties(o1, o2, o3, o4, o5);
        });
}

Callable* veskStyleSetColumnProperties(GameplayProcess* process)
{
    // Both arguments are points, so neither the script's argument check nor the compiler can tell
    // them apart: their order is the only thing that keeps them distinct.
    return new VoidLambda<Point2D, Point2D>([process](const Point2D& offset1, const Point2D& offset2) {
        hudStyles(process)->setVeskColumnProperties(offset1, offset2);
    });
}

Callable* veskStyleSetAnimations(GameplayProcess* process)
{
    // Two pairs of a list and its time, interleaved: first list, first time, second list, second
    // time. Grouping the lists together would change the signature scripts rely on.
    return new VoidLambda<Texts, double, Texts, double>(
        [process](const Texts& options1, double time1, const Texts& options2, double time2) {
            hudStyles(process)->setVeskAnimations(options1, time1, options2, time2);
        });
}

Callable* eyesStyleSetBackgroundProperties(GameplayProcess* process)
{
    // The same interleaved pairs as in the vesk animations, followed by a single string for the
    // column.
    return new VoidLambda<Texts, double, Texts, double, String>(
        [process](const Texts& options1, double time1, const Texts& options2, double time2,
                  const String& columnOption) {
            hudStyles(process)->setEyesBackgroundProperties(options1, time1, options2, time2, columnOption);
        });
}

Callable* eyesStyleSetColumnProperties(GameplayProcess* process)
{
    return new VoidLambda<String, Point2D>([process](const String& option, const Point2D& offset) {
        hudStyles(process)->setEyesColumnProperties(option, offset);
    });
}

Callable* eyesStyleSetPortraitOverlayProperties(GameplayProcess* process)
{
    return new VoidLambda<Texts, double>([process](const Texts& options, double time) {
        hudStyles(process)->setEyesPortraitOverlayProperties(options, time);
    });
}

Callable* styleSetPortraitColors(GameplayProcess* process)
{
    return new VoidLambda<String, lyr::Vector<AColor>>(
        [process](const String& style, const lyr::Vector<AColor>& colors) {
            hudStyles(process)->setStylePortraitColors(style, colors);
        });
}

// The HUD. Label lists reach it as the scripts give them: the HUD converts the second language's texts itself.

Callable* hudSetStyle(GameplayProcess* process)
{
    // The HUD is asked of the process on each call and not captured, so the native follows
    // whichever HUD the process has then.
    return new VoidLambda<String>([process](const String& style) { process->hud()->setStyle(style); });
}

Callable* hudSetPortraitProperties(GameplayProcess* process)
{
    // The script gives three arguments and the lambda puts the renderer in front of them, so the
    // script's first argument is the HUD method's second. The font and artifact natives below do
    // the same.
    return keepingRenderer(new VoidLambda<Point2D, lyr::Vector<int>, Texts>(
        [process](const Point2D& position, const lyr::Vector<int>& lifeThresholds, const Texts& options) {
            process->hud()->setPortraitProperties(process->game()->renderer(), position, lifeThresholds, options);
        }));
}

Callable* hudSetFontProperties(GameplayProcess* process)
{
    return keepingRenderer(new VoidLambda<String, unsigned int, double, double>(
        [process](const String& font, unsigned int size, double spacing1, double spacing2) {
            process->hud()->setFontProperties(process->game()->renderer(), font, size, spacing1, spacing2);
        }));
}

Callable* hudSetTimeProperties(GameplayProcess* process)
{
    return new VoidLambda<double, Texts>(
        [process](double value, const Texts& labels) { process->hud()->setTimeProperties(value, labels); });
}

Callable* hudSetArtifactProperties(GameplayProcess* process)
{
    return keepingRenderer(new VoidLambda<String, Point2D, Point2D, AColor, AColor>(
        [process](const String& font, const Point2D& offset1, const Point2D& offset2, const AColor& color1,
                  const AColor& color2) {
            process->hud()->setArtifactProperties(process->game()->renderer(), font, offset1, offset2, color1,
                                                  color2);
        }));
}

Callable* hudSetLifeProperties(GameplayProcess* process)
{
    // The animation may be absent: an empty argument becomes a null pointer through valueOr, while
    // a given one is passed on as it is. The HUD method therefore has to accept null for it, as do
    // the enemy life and bomb methods.
    return new VoidLambda<Texts, String, AnimationArgument>(
        [process](const Texts& labels, const String& option, const AnimationArgument& animation) {
            process->hud()->setLifeProperties(labels, option, animation.valueOr(nullptr));
        });
}

Callable* hudSetEnemyLifeProperties(GameplayProcess* process)
{
    return new VoidLambda<Texts, String, AnimationArgument>(
        [process](const Texts& labels, const String& option, const AnimationArgument& animation) {
            process->hud()->setEnemyLifeProperties(labels, option, animation.valueOr(nullptr));
        });
}

Callable* hudSetFirstColumnProperties(GameplayProcess* process)
{
    return new VoidLambda<String, double>(
        [process](const String& font, double width) { process->hud()->setFirstColumnProperties(font, width); });
}

Callable* hudSetMetricsProperties(GameplayProcess* process)
{
    // The two label lists have the same type, so only their order tells them apart.
    return new VoidLambda<double, Texts, Texts>(
        [process](double topOffset, const Texts& labels1, const Texts& labels2) {
            process->hud()->setMetricsProperties(topOffset, labels1, labels2);
        });
}

Callable* hudSetTextColorProperties(GameplayProcess* process)
{
    return new VoidLambda<AColor, AColor>([process](const AColor& color1, const AColor& color2) {
        process->hud()->setTextColorProperties(color1, color2);
    });
}

Callable* hudSetBombProperties(GameplayProcess* process)
{
    // The optional animation isn't last here: the colours follow it, so a script without an
    // animation must still fill the fourth place for the colours to arrive in the fifth.
    return new VoidLambda<Texts, String, String, AnimationArgument, lyr::Vector<AColor>>(
        [process](const Texts& labels, const String& option1, const String& option2,
                  const AnimationArgument& animation, const lyr::Vector<AColor>& colors) {
            process->hud()->setBombProperties(labels, option1, option2, animation.valueOr(nullptr), colors);
        });
}

Callable* hudSetScoreProperties(GameplayProcess* process)
{
    return new VoidLambda<Texts>([process](const Texts& labels) { process->hud()->setScoreProperties(labels); });
}

Callable* hudSetVisible(GameplayProcess* process)
{
    return new VoidLambda<bool>([process](bool visible) { process->hud()->setVisible(visible); });
}

// Dialogues.

Callable* dialogueSetSize(GameplayProcess* process)
{
    return new VoidLambda<double, double>(
        [process](double width, double height) { process->dialogue()->setDialogueSize(width, height); });
}

Callable* dialogueSetStyle(GameplayProcess* process)
{
    return new VoidLambda<String>([process](const String& style) { process->dialogue()->setStyle(style); });
}

Callable* dialogueStyleRegistryInitDefaultAppearance(GameplayProcess* process)
{
    return keepingRenderer(new VoidLambda<>([process] {
        // Boxes holding the old default's states give them up before it goes and take the new one's; a chosen
        // style keeps its states, a reset player stays without.
        widgets::Dialogue* player = process->dialogue();
        widgets::DialogueStyleRegistry* registry = dialogueStyles(process);
        // Worked out before anything changes, because resetStyle takes the states away and the
        // same test made later would give false. An empty current name stands for the default, and
        // one box with a state is enough: no name with a state only in box 0 gives true, a named
        // style gives false whatever the boxes hold, and no name with two bare boxes gives false.
        const bool holdingDefault =
            registry->currentName().empty() && (player->widget(0)->state() || player->widget(1)->state());
        if (holdingDefault) {
            player->resetStyle();
        }
        // Runs whether or not the boxes held the default, so the registry's default is rebuilt
        // even while a named style is in use.
        registry->initDefaultAppearance(process->game()->renderer());
        if (holdingDefault) {
            // The game is the one the process already has. The call is made for its effect on the
            // boxes, which take up the default's states again, so it must come after the registry
            // has built the new ones.
            player->setGame(process->game());
        }
    }));
}

Callable* dialogueStyleRegistrySetOpeningAndClosingAnimationProperties(GameplayProcess* process)
{
    return new VoidLambda<String, Texts, double>([process](const String& style, const Texts& options, double time) {
        dialogueStyles(process)->setCommonStyleOpeningAndClosingAnimationProperties(style, options, time);
    });
}

Callable* dialogueStyleRegistrySetUnderlayOptions(GameplayProcess* process)
{
    return new VoidLambda<String, String>([process](const String& style, const String& option) {
        dialogueStyles(process)->setCommonStyleUnderlayOptions(style, option);
    });
}

Callable* dialogueStyleRegistrySetDecorationProperties(GameplayProcess* process)
{
    // The four corners go row by row, not clockwise: upper left, upper right, lower left, lower
    // right. All are strings, so a mixed-up order would still compile.
    return new VoidLambda<String, Point2D, String, String, String, String>(
        [process](const String& style, const Point2D& offset, const String& upperLeft, const String& upperRight,
                  const String& lowerLeft, const String& lowerRight) {
            dialogueStyles(process)->setCommonStyleDecorationProperties(style, offset, upperLeft, upperRight,
                                                                        lowerLeft, lowerRight);
        });
}

Callable* dialogueStyleRegistrySetPortraitProperties(GameplayProcess* process)
{
    return new VoidLambda<String, lyr::Size2D, double, AColor, String>(
        [process](const String& style, const lyr::Size2D& size, double padding, const AColor& color,
                  const String& frame) {
            dialogueStyles(process)->setCommonStylePortraitProperties(style, size, padding, color, frame);
        });
}

Callable* dialogueStyleRegistrySetFontProperties(GameplayProcess* process)
{
    // After the style and the text offset come three pairs, each with the name's value before the
    // phrase's: colours, fonts, sizes. Both halves of a pair share a type, so a swap inside one
    // passes the argument check and the compiler.
    return new VoidLambda<String, Point2D, AColor, AColor, String, String, unsigned int, unsigned int>(
        [process](const String& style, const Point2D& textOffset, const AColor& nameColor, const AColor& phraseColor,
                  const String& nameFont, const String& phraseFont, unsigned int nameSize, unsigned int phraseSize) {
            dialogueStyles(process)->setCommonStyleFontProperties(style, textOffset, nameColor, phraseColor, nameFont,
                                                                  phraseFont, nameSize, phraseSize);
        });
}

Callable* dialogueStyleRegistrySetTriangleProperties(GameplayProcess* process)
{
    return new VoidLambda<String, Point2D, String, unsigned int, double>(
        [process](const String& style, const Point2D& offset, const String& option, unsigned int count,
                  double time) {
            dialogueStyles(process)->setCommonStyleTriangleProperties(style, offset, option, count, time);
        });
}

Callable* dialogueStyleRegistryToggleShouldRenderCommonDecorations(GameplayProcess* process)
{
    return new VoidLambda<String, bool>([process](const String& style, bool render) {
        dialogueStyles(process)->toggleShouldRenderCommonDecorationsForCommonStyle(style, render);
    });
}

Callable* dialoguePlay(GameplayProcess* process)
{
    // The function arrives as its own bytecode copy; it is dropped unless a dialogue plays.
    return new VoidLambda<String, String, CompiledFunction>(
        [process](const String& databaseName, const String& name, const CompiledFunction& onFinished) {
            lyr::Renderer* renderer = process->game()->renderer();
            // A reference to the renderer's own list, not a copy, read only in the next statement.
            const lyr::Vector<lyr::SceneBase*>& scenes = renderer->scenes();
            // The empty test must come first, since back() on an empty list is undefined. The last
            // scene in the list is used, and if it isn't a lyr::Scene the cast gives null, so both
            // cases end in the same message below.
            auto* scene = scenes.empty() ? nullptr : dynamic_cast<lyr::Scene*>(scenes.back());
            // Nothing plays and the function is dropped: a script waiting for it would wait for ever, so say why.
            const auto notPlayed = [&](const char* reason) {
                // For a dialogue greeting of a database intro that isn't there, the log reads:
                // dialogue_play: dialogue "greeting" of database "intro" not played: no such
                // database.
                lyr::log::Log::ref()->warning("dialogue_play: dialogue \"" + std::string(name) + "\" of database \"" +
                                              std::string(databaseName) + "\" not played: " + reason);
            };
            // The checks run in turn and stop at the first failure, so a call that lacks both a
            // scene and a database logs only the missing scene.
            if (!scene) {
                notPlayed("no scene");
                return;
            }
            lyr::db::Database* database = renderer->database(databaseName);
            // This has to stay ahead of the search below, because lastDialogueNamed uses the
            // database pointer without testing it.
            if (!database) {
                notPlayed("no such database");
                return;
            }
            if (lyr::dialogue::Dialogue* dialogue = lastDialogueNamed(database, name)) {
                // The only path that hands the script's function on: the player gets it along with
                // the dialogue and the scene found above.
                process->dialogue()->playDialogue(dialogue, scene, onFinished);
            } else {
                notPlayed("no such dialogue");
            }
        });
}

} // namespace game::gameplaynatives
