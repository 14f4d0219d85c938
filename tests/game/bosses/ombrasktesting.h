#pragma once

// The first boss on a Game without a window, timed by a manual clock: its tuning in a fixture script object, its
// underlay looks in the default tree, its main sprite in the renderer's scene and test actions under the sixteen
// names.

#include "../gameplaytesting.h"
#include "ombrasktuning.h"

#include "game/bosses/bosslist.h"
#include "game/bosses/ombrask.h"

#include "p2d/world.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "tests/support/testombraskaction.h"
#include "texture/texture.h"
#include "animations/animationsgeometry.h"
#include "sound/sound.h"

#include <cmath>

#include <string>
#include <vector>

namespace gametesting
{

struct NamedAction
{
    const char* name;
    game::bosses::OmbraskActionType type;
};

inline const std::vector<NamedAction>& sixteenActions()
{
    using namespace game::bosses;
    static const std::vector<NamedAction> actions = {
        {"transform_b_to_f", OAT_Transform}, {"transform_f_to_b", OAT_Transform}, {"transform_b_to_m", OAT_Transform},
        {"transform_m_to_b", OAT_Transform}, {"transform_m_to_f", OAT_Transform}, {"transform_f_to_m", OAT_Transform},
        {"b_move", OAT_Move},                {"f_move", OAT_Move},                {"m_move", OAT_Move},
        {"b_attack", OAT_Attack},            {"f_attack_laser", OAT_Attack},      {"f_attack_homing", OAT_Attack},
        {"f_attack_crossed", OAT_Attack},    {"m_attack_field", OAT_Attack},      {"b_attack_bullet", OAT_Attack},
        {"m_attack_circled", OAT_Attack}};
    return actions;
}

class OmbraskTest : public GameplayTest
{
protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        process->recreateWorld();
        lyr::resource::Tree* tree = renderer->tree("");
        auto* texture = new lyr::Texture();
        texture->m_width = 256;
        texture->m_height = 256;
        tree->root()->addResource("textures/ombrask_test", texture, true);
        const auto add = [tree](const char* name, const lyr::Rect2D& rect) {
            auto* options = new lyr::Sprite2D::Options();
            options->Texture = "textures/ombrask_test";
            options->TextureRectangle = rect;
            options->Rectangle = rect;
            tree->root()->addResource(name, options, true);
        };
        add("test/ball", lyr::Rect2D(0, 0, 96, 96));
        add("test/female", lyr::Rect2D(96, 0, 192, 128));
        add("test/male", lyr::Rect2D(0, 128, 112, 256));
        add("test/ball_underlay", lyr::Rect2D(0, 0, 112, 112));
        add("test/female_underlay", lyr::Rect2D(96, 0, 208, 144));
        add("test/male_underlay", lyr::Rect2D(0, 112, 128, 256));
        script(ombraskTuningScript());
    }
    /// Fixture looks of the moves and form changes: 200 ms start and end lists, a looped 480 ms middle, changes of
    /// 300 ms (main) and 400 ms (underlay) showing "test/transit", a looped 600 ms ball spin; tones for the sounds.
    void addActionLooks()
    {
        for (const char* form : {"f", "m"}) {
            const std::string own = form[0] == 'f' ? "test/female" : "test/male";
            for (const char* part : {"start", "end"}) {
                addFrames(("ombrask/" + std::string(form) + "_move_" + part).c_str(), {lyr::String(own)}, 200);
                addFrames(("ombrask/" + std::string(form) + "_move_" + part + "_underlay").c_str(),
                          {lyr::String(own + "_underlay")}, 200);
            }
            addFrames(("ombrask/" + std::string(form) + "_move_middle").c_str(), {lyr::String(own)}, 480);
            addFrames(("ombrask/" + std::string(form) + "_move_middle_underlay").c_str(),
                      {lyr::String(own + "_underlay")}, 480);
        }
        for (const char* change : {"b_to_f", "f_to_b", "b_to_m", "m_to_b", "m_to_f", "f_to_m"}) {
            // A picture of neither form while the change plays.
            addFrames(("ombrask/" + std::string(change)).c_str(), {"test/transit"}, 300);
            addFrames(("ombrask/" + std::string(change) + "_underlay").c_str(), {"test/transit"}, 400);
        }
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "textures/ombrask_test";
        options->TextureRectangle = lyr::Rect2D(200, 200, 210, 210);
        options->Rectangle = lyr::Rect2D(0, 0, 10, 10);
        renderer->tree("")->root()->addResource("test/transit", options, true);
        auto* spin = new lyr::animations::Rotate();
        spin->setMinAngle(0);
        spin->setMaxAngle(2 * M_PI);
        spin->setTime(600);
        spin->setLooped(true);
        renderer->tree("")->root()->addResource("ombrask/rotate_ball", spin, true);
        auto* sweep = new lyr::animations::Rotate();
        sweep->setMinAngle(0);
        sweep->setMaxAngle(8 * M_PI);
        sweep->setTime(2400);
        renderer->tree("")->root()->addResource("ombrask/rotate_ball_attack", sweep, true);
        for (const char* name : {"sounds/ombrask_whoosh", "sounds/ombrask_transform", "sounds/death1"}) {
            auto* sound = new lyr::irrklang::Sound();
            lyr::resource::ResourceFile file{lyr::String(tone.string())};
            ASSERT_TRUE(sound->load(file, nullptr, picojson::value()));
            renderer->tree("")->root()->addResource(name, sound, true);
        }
    }
    void TearDown() override
    {
        process->bossList()->clear();
        GameplayTest::TearDown();
    }

    /// A boss in the list (the list's reference only), built around a main sprite in the scene at (400, 300),
    /// with test actions under the sixteen names; it is in the female form, with no current action.
    game::bosses::Ombrask* makeBoss(int life = 10, int maxLife = 10, std::vector<std::string>* into = nullptr,
                                    bool testActions = true)
    {
        auto* boss = new game::bosses::Ombrask();
        boss->setGameplayProcess(process);
        boss->setLife(life);
        boss->setMaxLife(maxLife);
        process->bossList()->addBoss(boss);
        lyr::Ref<lyr::Sprite2D> sprite(new lyr::Sprite2D());
        sprite->setArea(lyr::Rect2D(352, 236, 448, 364));
        scene->addNode(sprite.get());
        boss->setCurrentForm(1);
        boss->init(sprite.get());
        for (const NamedAction& named : testActions ? sixteenActions() : std::vector<NamedAction>()) {
            boss->addAction(new lyrtest::TestOmbraskAction(named.name, named.type, into ? into : &notes));
        }
        boss->fillActionTables();
        return boss;
    }
    static lyrtest::TestOmbraskAction* act(game::bosses::Ombrask* boss, const char* name)
    {
        return static_cast<lyrtest::TestOmbraskAction*>(boss->action(name));
    }
    /// The notes taken since the last call.
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(notes);
        return taken;
    }
    int pending(const char* mark)
    {
        int count = 0;
        for (lyr::pipeline::Step* step : renderer->pipeline()->userSteps()) {
            count += step->hasMark(mark) ? 1 : 0;
        }
        return count;
    }

    std::vector<std::string> notes;
};

} // namespace gametesting
