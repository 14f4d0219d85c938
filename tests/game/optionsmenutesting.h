#pragma once

// Test-only: the options menu of a real Game on the staged content, with nodes and items made in code; what it asks
// of the game is recorded (screencalls.h). The clock is a manual one from before the game is made.

#include "gametesting.h"
#include "screencalls.h"
#include "screentesting.h"

#include "game/console/debugconsole.h"
#include "game/game.h"
#include "game/menu/item.h"
#include "game/optionsmenu.h"

#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "input/events.h"
#include "input/keys.h"
#include "os/clock.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace optionstesting
{

inline lyr::input::KeyPressEvent optionKey(int key)
{
    lyr::input::KeyPressEvent event;
    event.Key = key;
    return event;
}

// A plain item that counts what the menu asks of it.
class OptionsItem : public game::menu::Item
{
public:
    void update() override { ++updates; }
    void updateUnderlay() override { ++underlays; }
    int updates = 0;
    int underlays = 0;
};

class OptionsMenuTest : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        gametesting::screenCalls().clear();
        scopedClock = std::make_unique<lyr::os::ScopedClock>(&clock);
        game = std::make_unique<Game>(renderer);
        options = game->optionsMenu();
    }
    void TearDown() override
    {
        game.reset();
        scopedClock.reset();
        gametesting::screenCalls().clear();
        ScreenTest::TearDown();
    }
    std::vector<std::string>& calls() { return gametesting::screenCalls().calls; }
    /// The calls since the last take, menu sounds left out.
    std::vector<std::string> takeCalls()
    {
        std::vector<std::string> taken;
        for (const std::string& call : calls()) {
            if (call.rfind("Game::playSound", 0) != 0) {
                taken.push_back(call);
            }
        }
        calls().clear();
        return taken;
    }

    // A label and a white underlay in the menu's database and overlay scene, and an item over them.
    OptionsItem* addItem(const std::string& text, const lyr::Rect2D& area)
    {
        auto* item = new OptionsItem();
        addRow(item, text, area);
        return item;
    }
    /// The row's label "label<n>" and underlay "underlay<n>" (n the item's index), then the item added.
    template <typename T>
    T* addRow(T* item, const std::string& text, const lyr::Rect2D& area)
    {
        const std::string n = std::to_string(options->itemCount());
        addSprite("underlay" + n, "white", area, lyr::AColor(60, 90, 200));
        addLabel("label" + n, text, lyr::Point2D(area[0].x() + 10, area[2].y() - 6));
        item->setNamesForLabelAndUnderlay("label" + n, "underlay" + n);
        item->forceCreatingAnimations();
        options->addItem(item);
        return item;
    }
    lyr::Sprite2D* addSprite(const std::string& name, const std::string& look, const lyr::Rect2D& area,
                             const lyr::AColor& colour = lyr::AColor(255, 255, 255))
    {
        auto* sprite = new lyr::Sprite2D();
        sprite->setObjectName(name);
        sprite->setTreeName(renderer, "");
        sprite->set(look);
        sprite->setColor(colour);
        sprite->setArea(area);
        addNode(sprite);
        return sprite;
    }
    lyr::Label* addLabel(const std::string& name, const std::string& text, const lyr::Point2D& point)
    {
        auto* label = new lyr::Label();
        label->setObjectName(name);
        label->setFont("DejaVu Sans", renderer);
        label->setSize(24);
        label->setColor(255, 255, 255, 0);
        label->setString(text);
        label->setPoint(point);
        addNode(label);
        return label;
    }
    void addNode(lyr::SceneNode* node)
    {
        options->database()->table("scenenodes")->add(node);
        node->setScene(options->overlayScene());
        options->overlayScene()->addNode(node);
    }
    bool holds(lyr::Scene* scene) const { return scene && renderer->layer(scene) >= 0; }

    lyr::os::ManualClock clock;
    std::unique_ptr<lyr::os::ScopedClock> scopedClock;
    std::unique_ptr<Game> game;
    game::OptionsMenu* options = nullptr;
};

} // namespace optionstesting
