/*
 * Plays the boss's change of form on its main and underlay sprites, with one animation instance
 * for each. The pictures and animations are looked up once in init; start and load both go through
 * initAnimationWith, which wires the callbacks and start times, and startExecuting then hands the
 * instances to the renderer's animations process. From there the callbacks carry the action: the
 * main instance's start marks it as started, and the underlay's end gives the boss its new form
 * and reports the finish. A load only prepares the instances, so startExecuting has to follow it.
 */
#include "game/bosses/ombrasktransformaction.h"

#include "game/bosses/boss.h"
#include "game/bosses/bosssprites.h"
#include "game/bosses/ombrask.h"
#include "game/gameplayprocess.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "animations/callback.h"
#include "db/jsonreaders.h"
#include "render/renderer.h"
#include "resource/tree.h"

#include <algorithm>

namespace game::bosses
{

namespace
{

// Gives null without a game, a renderer or a default tree; init then hands that null on to the
// instance.
lyr::animations::OptionList* optionList(const Game* game, const lyr::String& name)
{
    lyr::resource::Tree* tree = game && game->renderer() ? game->renderer()->tree("") : nullptr;
    return tree ? tree->get<lyr::animations::OptionList>(name) : nullptr;
}

// A lambda's type cannot be written out, so this lets the compiler deduce it for FunctionCall.
template <typename F>
lyr::animations::Callback* call(F function)
{
    return new lyr::animations::FunctionCall<F>(std::move(function));
}

} // namespace

OmbraskTransformAction::OmbraskTransformAction()
    : m_main(new lyr::animations::Instance()), m_underlay(new lyr::animations::Instance())
{
    m_type = OAT_Transform;
}

OmbraskTransformAction::~OmbraskTransformAction()
{
    // The callbacks capture this action and the boss. The instances leave the process first, and
    // clearing the callbacks also covers an instance that something else still holds a reference
    // to.
    removeInstances();
    m_main->clearCallbacks();
    m_underlay->clearCallbacks();
}

Game* OmbraskTransformAction::game() const
{
    return m_process ? m_process->game() : nullptr;
}

void OmbraskTransformAction::removeInstances()
{
    Game* game = this->game();
    lyr::animations::Animations* animations =
        game && game->renderer() ? game->renderer()->animations() : nullptr;
    // Both the destructor and cancel come here whether or not startExecuting ever added the
    // instances.
    if (animations) {
        animations->remove(m_main.get());
        animations->remove(m_underlay.get());
    }
}

void OmbraskTransformAction::init(GameplayProcess* process, const lyr::String& name,
                                  const lyr::String& mainSpriteVariable, const lyr::String& underlaySpriteVariable,
                                  const lyr::String& mainAnimation, const lyr::String& underlayAnimation,
                                  unsigned int newForm)
{
    m_name = name;
    m_process = process;
    Game* game = this->game();
    if (game) {
        m_new_main = game->fetchSpriteOptionsFromVariable(mainSpriteVariable);
        m_new_underlay = game->fetchSpriteOptionsFromVariable(underlaySpriteVariable);
    }
    m_new_form = newForm;
    m_main_animation = optionList(game, mainAnimation);
    m_underlay_animation = optionList(game, underlayAnimation);
    m_main->setAnimation(m_main_animation);
    m_underlay->setAnimation(m_underlay_animation);
    m_started = false;
}

void OmbraskTransformAction::initAnimationWith(double mainStartTime, double underlayStartTime, Ombrask* boss,
                                               const OnFinish& onFinish)
{
    m_started = false;
    for (lyr::animations::Instance* instance : {m_main.get(), m_underlay.get()}) {
        // The instances are reused from run to run: without this clearing, the callbacks of an
        // earlier run would fire again beside the new ones. State restoring is switched off so
        // that the end of an animation does not undo the new form's picture.
        instance->clearFinished();
        instance->clearCallbacks();
        instance->disableStateRestoringOnFinish();
    }
    m_main->setObject(boss->mainSprite());
    m_underlay->setObject(boss->underlaySprite());
    m_main->setStartTime(mainStartTime);
    m_underlay->setStartTime(underlayStartTime);
    // The flag is raised when the animation really begins, not in start, so pause and save treat
    // the action as idle until then.
    m_main->addCallbackOnStart(call([this, boss] {
        m_started = true;
        applyFirstOptions(game(), boss->mainSprite(), m_main_animation);
    }));
    m_main->addCallbackOnEnd(call([this, boss] { applySpriteOptions(boss->mainSprite(), m_new_main); }));
    m_underlay->addCallbackOnStart(
        call([this, boss] { applyFirstOptions(game(), boss->underlaySprite(), m_underlay_animation); }));
    // The underlay's end alone completes the action, whichever of the two animations ends first;
    // the main one's end changes nothing but its own sprite.
    m_underlay->addCallbackOnEnd(call([this, boss, onFinish] {
        applySpriteOptions(boss->underlaySprite(), m_new_underlay);
        // The flag, the pushed type and the form are all settled before the finish callback runs,
        // so it sees the boss in its new form and is free to begin another action.
        m_started = false;
        boss->pushActionType(m_type);
        boss->setCurrentForm(m_new_form);
        // A copy: the callback may start this action again, which replaces the stored callbacks.
        const OnFinish done = onFinish;
        if (done) {
            done(boss);
        }
    }));
}

void OmbraskTransformAction::start(Ombrask* boss, const OnFinish& onFinish)
{
    initAnimationWith(0.0, 0.0, boss, onFinish);
    startExecuting();
}

void OmbraskTransformAction::startExecuting()
{
    Game* game = this->game();
    if (game && game->renderer()) {
        game->renderer()->animations()->add(m_main.get());
        game->renderer()->animations()->add(m_underlay.get());
    }
    playSound(game, "sounds/ombrask_transform", false);
}

void OmbraskTransformAction::pause()
{
    // Before the start callback and after the underlay's end there is nothing running to pause.
    if (m_started) {
        m_main->pause();
        m_underlay->pause();
    }
}

void OmbraskTransformAction::resume()
{
    if (m_started) {
        m_main->resume();
        m_underlay->resume();
    }
}

void OmbraskTransformAction::cancel(Ombrask* boss)
{
    // Removed first, so that no later animation step draws over the pictures set below. The boss
    // ends up as after a full run, with the same type pushed and the same form, but onFinish is
    // not called: the caller has to choose what comes next.
    removeInstances();
    applySpriteOptions(boss->mainSprite(), m_new_main);
    applySpriteOptions(boss->underlaySprite(), m_new_underlay);
    boss->pushActionType(m_type);
    boss->setCurrentForm(m_new_form);
    m_started = false;
}

picojson::value OmbraskTransformAction::save() const
{
    // Both times stay 0 unless the action has started, so loading such a save plays the change
    // from its beginning. A main animation saved at 400 is given 400 as its start time by load.
    double mainTime = 0.0;
    double underlayTime = 0.0;
    Game* game = this->game();
    if (m_started && game && game->renderer()) {
        lyr::animations::Animations* animations = game->renderer()->animations();
        mainTime = m_main->elapsedTime(animations);
        underlayTime = m_underlay->elapsedTime(animations);
    }
    picojson::object object;
    object["main_time"] = picojson::value(mainTime);
    object["underlay_time"] = picojson::value(underlayTime);
    return picojson::value(object);
}

void OmbraskTransformAction::load(Ombrask* boss, const picojson::value& saved, const lyr::Size2D&,
                                  const OnFinish& onFinish)
{
    initAnimationWith(picojson::get_property_or_default<double>(saved, "main_time", 0.0),
                      picojson::get_property_or_default<double>(saved, "underlay_time", 0.0), boss, onFinish);
    // Has to come after initAnimationWith, which clears the flag. A loaded action counts as
    // started before its first callback, so pause and resume reach its instances at once.
    m_started = true;
}

} // namespace game::bosses
