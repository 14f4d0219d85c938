#include "game/natives/flownatives.h"

#include "game/artifacts/abstractartifact.h"
#include "game/artifacts/registry.h"
#include "game/book.h"
#include "game/bosses/bossstatics.h"
#include "game/bosses/oculmorthsynceyes.h"
#include "game/defeatscreen.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/maintheme.h"
#include "game/victoryscreen.h"

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/refcountable.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "jsglue/callables.h"
#include "log/log.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/forces.h"
#include "pipeline/pipeline.h"
#include "plugins/jsglue/blocking.h"
#include "render/renderer.h"
#include "scene/sprite2d.h"

#include <string>
#include <utility>
#include <vector>

namespace game::natives
{

namespace
{

using ::jsglue::Callable;
using ::jsglue::RetLambda;
using ::jsglue::VoidLambda;
using BulletAttackOptions = lyr::Quadruplet<double, lyr::String, double, unsigned int>;
using Sprites = lyr::Vector<lyr::Sprite2D*>;
using Bodies = lyr::Vector<lyr::p2d::Body*>;

/// The eye sync of the scripts: it keeps a reference on every piece it was given, so that a script letting go of
/// its sprites and bodies, or a scene cleared before the next level build removes the process, leaves none
/// dangling.
class HeldSyncEyes : public bosses::OculMorthSyncEyes
{
public:
    HeldSyncEyes(const Sprites& anchors, const Sprites& eyes, const Sprites& underlays, const Sprites& circles,
                 const Bodies& bodies)
    {
        for (const Sprites* list : {&anchors, &eyes, &underlays, &circles}) {
            for (lyr::Sprite2D* sprite : *list) {
                m_sprites.emplace_back(sprite);
            }
        }
        for (lyr::p2d::Body* body : bodies) {
            m_bodies.emplace_back(body);
        }
        setList(anchors, eyes, underlays, circles, bodies);
    }

private:
    std::vector<lyr::Ref<lyr::Sprite2D>> m_sprites;
    std::vector<lyr::Ref<lyr::p2d::Body>> m_bodies;
};

/// Ends the game with the score: the theme fades and the gameplay score is set (the HUD keeps its own) before
/// the screen is entered.
void endWithScore(Game* game, unsigned int score)
{
    game->mainTheme()->stop();
    game->gameplayProcess()->setScore(score);
}

/// Runs a move that starts a transition with the heap given up: the transition adds its fade to the animations
/// list, whose lock a frame holds while it runs script callbacks, which wait for the heap.
template <typename F>
void startingTransition(Game* game, F&& move)
{
    lyr::jsglue::whileUnlocked(game->context(), std::forward<F>(move));
}

lyr::String chapterName(const Game* game)
{
    const Book& book = game->book();
    const int chapter = game->gameplayProcess()->placeShown().chapter;
    if (chapter < 0 || static_cast<size_t>(chapter) >= book.m_chapters.size()) {
        return lyr::String();
    }
    // As stored: the scripts convert it for a label themselves.
    const lyr::Vector<lyr::String>& names = book.m_chapters[chapter].m_names;
    const unsigned int language = game->currentLanguage();
    return language < names.size() ? names[language] : lyr::String();
}

} // namespace

Callable* toggleLoadLevelAsTransparency(Game* game)
{
    return new VoidLambda<unsigned int, unsigned int>([game](unsigned int chapter, unsigned int level) {
        // Counted from 1 by the scripts; 0 wraps to the index -1, which no level has.
        game->gameplayProcess()->setTransitionTypeForLevel(static_cast<int>(chapter - 1u),
                                                           static_cast<int>(level - 1u), 1);
    });
}

Callable* makeBulletAttackOptions(Game*)
{
    return new RetLambda<BulletAttackOptions, double, lyr::String, double, unsigned int>(
        [](double a, const lyr::String& name, double b, unsigned int count) {
            return BulletAttackOptions{a, name, b, count};
        });
}

Callable* makeRectBody(Game*)
{
    return new RetLambda<lyr::p2d::Body*, double, double>([](double width, double height) {
        auto* body = new lyr::p2d::Body();
        body->setShape(new lyr::p2d::Rectangle(lyr::Rect2D(-width / 2, -height / 2, width / 2, height / 2)));
        body->setWeight(lyr::p2d::Weight::infinite());
        return body;
    });
}

Callable* addOculMorthSyncEyes(Game* game)
{
    return new VoidLambda<Sprites, Sprites, Sprites, Sprites, Bodies, double, double>(
        [game](const Sprites& anchors, const Sprites& eyes, const Sprites& underlays, const Sprites& circles,
               const Bodies& bodies, double dx, double dy) {
            auto* process = new HeldSyncEyes(anchors, eyes, underlays, circles, bodies);
            process->setOffset(dx, dy);
            game->gameplayProcess()->bossStatics()->setOculMorthSyncEyes(process);
            game->renderer()->pipeline()->append(process);
        });
}

Callable* actTransitionProceedToNextLevel(Game* game)
{
    return new VoidLambda<>([game] {
        // The act's screen leaves itself some time after it shows: by then a request made since (a script's, the
        // console's) may have left it already, and leaving again would skip the level that request asked for.
        const GameplayProcess* process = game->gameplayProcess();
        if (!process->isScreenBeforeAct() || process->placeShown() != process->placeAsked()) {
            lyr::log::Log::ref()->warning("_game_act_transition_proceed_to_next_level: no screen before an act is "
                                          "shown, or a request made since has left it; nothing done");
            return;
        }
        startingTransition(game, [game] { game->gameplayProcess()->proceedToNextLevel(); });
    });
}

Callable* getCurrentChapterName(Game* game)
{
    return new RetLambda<lyr::String>([game] { return chapterName(game); });
}

Callable* getCurrentChapterSprite(Game* game)
{
    return new RetLambda<lyr::String>([game] { return game->gameplayProcess()->getCurrentChapterSprite(); });
}

Callable* setBallParameters(Game* game)
{
    return new VoidLambda<double, double, lyr::String, lyr::String>(
        [game](double width, double height, const lyr::String& texture, const lyr::String& overlay) {
            game->gameplayProcess()->setBallParameters(width, height, texture, overlay);
        });
}

Callable* buildBallCaches(Game* game)
{
    return new VoidLambda<lyr::String, lyr::String>([game](const lyr::String& folder, const lyr::String& prefix) {
        game->gameplayProcess()->buildBallCache(folder, prefix);
    });
}

Callable* defeatWithScore(Game* game)
{
    return new VoidLambda<unsigned int>([game](unsigned int score) {
        endWithScore(game, score);
        startingTransition(game, [game] { game->defeatScreen()->enterScreen(); });
    });
}

Callable* victoryWithScore(Game* game)
{
    return new VoidLambda<unsigned int>([game](unsigned int score) {
        endWithScore(game, score);
        startingTransition(game, [game] { game->victoryScreen()->enterScreen(); });
    });
}

Callable* fetchAndDumpRandomArtifacts(Game* game)
{
    return new VoidLambda<unsigned int, unsigned int>([game](unsigned int level, unsigned int count) {
        artifacts::Registry* registry = game->artifactRegistry();
        const lyr::Vector<unsigned int> ids =
            registry->randomArtifacts(lyr::Vector<unsigned int>(), lyr::Vector<unsigned int>(), level ? level : 1,
                                      count ? count : 1);
        for (unsigned int id : ids) {
            const artifacts::AbstractArtifact* artifact = registry->artifact(id);
            if (!artifact) {
                continue;
            }
            const lyr::Vector<lyr::String>& texts = artifact->names();
            const lyr::String name = texts.empty() ? lyr::String() : texts[0];
            lyr::log::Log::ref()->debug(name + " - " + std::to_string(artifact->minimumChapter()));
        }
    });
}

} // namespace game::natives
