#pragma once

#include "game/bosses/ombraskaction.h"
#include "game/game.h"

#include "core/refcountable.h"

class GameplayProcess;

namespace lyr
{
class Texture;
namespace animations
{
class Instance;
class OptionList;
} // namespace animations
} // namespace lyr

namespace game::bosses
{

/// A change of the first boss's form: two option-list animations on its main and underlay sprites; when the
/// underlay's ends, both sprites take the new form's standing picture and the boss takes the new form.
class OmbraskTransformAction : public OmbraskAction
{
public:
    OmbraskTransformAction();
    /// Takes its instances out of the animations process: nothing calls a deleted action.
    ~OmbraskTransformAction() override;

    void pause() override;
    void resume() override;
    void start(Ombrask* boss, const OnFinish& onFinish) override;
    /// "main_time" and "underlay_time".
    picojson::value save() const override;
    void load(Ombrask* boss, const picojson::value& saved, const lyr::Size2D& savedScreenSize,
              const OnFinish& onFinish) override;
    void cancel(Ombrask* boss) override;
    /// Adds both instances and plays the transform sound.
    void startExecuting() override;

    /// Names the action and looks up the new form's pictures and the two animations.
    void init(GameplayProcess* process, const lyr::String& name, const lyr::String& mainSpriteVariable,
              const lyr::String& underlaySpriteVariable, const lyr::String& mainAnimation,
              const lyr::String& underlayAnimation, unsigned int newForm);
    void initAnimationWith(double mainStartTime, double underlayStartTime, Ombrask* boss, const OnFinish& onFinish);

    bool started() const { return m_started; }
    unsigned int newForm() const { return m_new_form; }
    lyr::animations::Instance* mainInstance() const { return m_main.get(); }
    lyr::animations::Instance* underlayInstance() const { return m_underlay.get(); }

private:
    Game* game() const;
    void removeInstances();

    lyr::Ref<lyr::animations::Instance> m_main;
    lyr::Ref<lyr::animations::Instance> m_underlay;
    lyr::animations::OptionList* m_main_animation = nullptr;
    lyr::animations::OptionList* m_underlay_animation = nullptr;
    Game::SpriteOptionsAndTexture m_new_main;
    Game::SpriteOptionsAndTexture m_new_underlay;
    unsigned int m_new_form = 0;
    bool m_started = false;
    GameplayProcess* m_process = nullptr;
};

} // namespace game::bosses
