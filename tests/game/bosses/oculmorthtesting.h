#pragma once

// The second boss on a Game without a window, timed by a manual clock: its tuning in fixture script objects, its
// statics filled with a main sprite, underlay and body, five eyes with their underlays, magic circles, bodies and
// eye instances, the looks of the middle state and of three angles, and test actions under the names a test gives.

#include "../gameplaytesting.h"

#include "game/bosses/bosslist.h"
#include "game/bosses/bossstatics.h"
#include "game/bosses/oculmorth.h"
#include "game/bosses/oculmorthstatics.h"

#include "animations/animationsgeometry.h"
#include "animations/animationsinstance.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/world.h"
#include "pipeline/pipeline.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "sound/sound.h"
#include "tests/support/testoculmorthaction.h"
#include "texture/texture.h"

#include <string>
#include <vector>

namespace gametesting
{

class OculMorthTest : public GameplayTest
{
protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        process->recreateWorld();
        lyr::resource::Tree* tree = renderer->tree("");
        texture = new lyr::Texture();
        texture->m_width = 256;
        texture->m_height = 256;
        tree->root()->addResource("textures/oculmorth_test", texture, true);
        auto* sound = new lyr::irrklang::Sound();
        lyr::resource::ResourceFile file{lyr::String(tone.string())};
        ASSERT_TRUE(sound->load(file, nullptr, picojson::value()));
        tree->root()->addResource("sounds/death1", sound, true);
        script("game.OculMorthBossFight = {invincibilityTime: 1000, invincibilityTransitions: 10,"
               " playerDamageScoreBonus: 50};"
               "game.OculMorthBossFightManager = {cleared: 0, clear: function() { this.cleared++; }};");
        fillStatics();
    }
    void TearDown() override
    {
        process->bossList()->clear();
        process->bossStatics()->reset();
        GameplayTest::TearDown();
    }

    game::bosses::OculMorthStatics* statics() const { return process->bossStatics()->oculMorthStatics(); }

    /// A frame of the test texture: an options resource of that size at the texture rectangle's origin.
    TextureOptions frameOf(const char* name, double width, double height)
    {
        lyr::resource::Tree* tree = renderer->tree("");
        auto* options = tree->get<lyr::Sprite2D::Options>(name);
        if (options == nullptr) {
            options = new lyr::Sprite2D::Options();
            options->Texture = "textures/oculmorth_test";
            options->TextureRectangle = lyr::Rect2D(0, 0, width, height);
            options->Rectangle = lyr::Rect2D(0, 0, width, height);
            tree->root()->addResource(name, options, true);
        }
        return TextureOptions{texture, options};
    }
    /// A look of three eye frames (10, 20, 30 px wide) and two underlay frames (40, 50) appearing, one wider each
    /// when disappearing (11, 21, 31 and 41, 51); time ms.
    game::bosses::EyeStateOptions look(double angle, double time, const std::string& prefix)
    {
        game::bosses::EyeStateOptions options;
        options.angle = angle;
        options.time = time;
        for (const char* way : {"appear", "disappear"}) {
            const std::string base = prefix + "/" + way;
            lyr::Vector<TextureOptions>& eye =
                way[0] == 'a' ? options.eyeAppearTextures : options.eyeDisappearTextures;
            lyr::Vector<TextureOptions>& underlay =
                way[0] == 'a' ? options.underlayAppearTextures : options.underlayDisappearTextures;
            const double wider = way[0] == 'a' ? 0.0 : 1.0;
            for (int i = 1; i <= 3; ++i) {
                eye.push_back(frameOf((base + "_eye" + std::to_string(i)).c_str(), 10.0 * i + wider, 10));
            }
            for (int i = 4; i <= 5; ++i) {
                underlay.push_back(frameOf((base + "_underlay" + std::to_string(i)).c_str(), 10.0 * i + wider, 12));
            }
        }
        return options;
    }

    /// Main sprite at (400, 400) with a 100 x 100 body, five 40 x 40 eyes around it with 30 x 30 bodies; the
    /// sprites in the scene; looks: middle (200 ms), angles 0.5, 1.5 and 2.5 (300 ms); delay 500 ms.
    void fillStatics(unsigned int eyes = 5)
    {
        game::bosses::OculMorthStatics* s = statics();
        const auto sprite = [this](const lyr::Point2D& at, double size) {
            auto* made = new lyr::Sprite2D();
            made->addRef();
            made->setArea(lyr::Rect2D(at.x() - size / 2, at.y() - size / 2, at.x() + size / 2, at.y() + size / 2));
            scene->addNode(made);
            return made;
        };
        const auto body = [](const lyr::Point2D& at, double size) {
            auto* made = new lyr::p2d::Body();
            made->addRef();
            made->setShape(new lyr::p2d::Rectangle(lyr::Rect2D(-size / 2, -size / 2, size / 2, size / 2)));
            made->setWeight(lyr::p2d::Weight::infinite());
            made->setCurrentPosition(at);
            return made;
        };
        lyr::Sprite2D* main = sprite(lyr::Point2D(400, 400), 100);
        s->setMainSprite(main);
        main->delRef();
        lyr::Sprite2D* underlay = sprite(lyr::Point2D(400, 400), 110);
        s->setMainUnderlaySprite(underlay);
        underlay->delRef();
        lyr::p2d::Body* mainBody = body(lyr::Point2D(0, 0), 100);
        s->setMainBody(mainBody);
        mainBody->delRef();
        s->setMiddleSpritePosition(lyr::Point2D(400, 400));
        s->setMainBodyOffset(lyr::Point2D(0, 10));
        for (unsigned int i = 0; i < eyes; ++i) {
            const lyr::Point2D at = eyePositions()[i];
            s->mutableEyes().push_back(sprite(at, 40));
            s->mutableEyeUnderlays().push_back(sprite(at, 46));
            s->mutableMagicCircles().push_back(sprite(at, 60));
            s->mutableEyeBodies().push_back(body(at, 30));
            auto* instance = new lyr::animations::Instance();
            instance->addRef();
            s->mutableEyeInstances().push_back(instance);
        }
        s->setExecutionDelay(500);
        s->setMiddleEyeStateOptions(look(0, 200, "look/middle"));
        s->addNonMiddleEyeStateOptions(look(0.5, 300, "look/a05"));
        s->addNonMiddleEyeStateOptions(look(1.5, 300, "look/a15"));
        s->addNonMiddleEyeStateOptions(look(2.5, 300, "look/a25"));
    }
    static const std::vector<lyr::Point2D>& eyePositions()
    {
        static const std::vector<lyr::Point2D> positions = {
            {400, 520}, {280, 460}, {300, 320}, {520, 460}, {500, 320}};
        return positions;
    }

    /// A boss in the list (the list's reference only) with test actions under the names and that sequence (a name
    /// of the boss's own table keeps its own action); init is called when asked (it performs the first step).
    game::bosses::OculMorth* makeBoss(int life, int maxLife, const std::vector<std::string>& names,
                                      bool initialise = true)
    {
        auto* boss = new game::bosses::OculMorth();
        boss->setGameplayProcess(process);
        boss->setLife(life);
        boss->setMaxLife(maxLife);
        process->bossList()->addBoss(boss);
        lyr::Vector<lyr::String> sequence;
        for (const std::string& name : names) {
            if (boss->action(name.c_str()) == nullptr) {
                boss->addAction(new lyrtest::TestOculMorthAction(name.c_str(), &notes));
            }
            sequence.push_back(name.c_str());
        }
        boss->setActionSequence(sequence);
        if (initialise) {
            boss->init({});
        }
        return boss;
    }
    static lyrtest::TestOculMorthAction* act(game::bosses::OculMorth* boss, const char* name)
    {
        return static_cast<lyrtest::TestOculMorthAction*>(boss->action(name));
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
    lyr::Texture* texture = nullptr;
};

} // namespace gametesting
