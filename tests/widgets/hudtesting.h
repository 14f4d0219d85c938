#pragma once

// Test-only pieces of the HUD tests: a sprite that notes its draws, a look with set metrics, and rectangle checks.

#include "widgets/hudappearance.h"
#include "widgets/hudstyle.h"

#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <vector>

namespace hudtesting
{

/// Notes the area and texture rectangle of every draw.
class RecordingSprite : public lyr::Sprite2D
{
public:
    struct Draw
    {
        lyr::Rect2D area;
        lyr::Rect2D texture;
    };
    void render() override { draws.push_back(Draw{area(), textureCoordinates()}); }
    std::vector<Draw> draws;
};

/// A look with set metrics and overlay that counts what it is asked to do.
class TestLook : public widgets::HUDAppearance
{
public:
    void render() override { ++renders; }
    void setScene(lyr::Scene* scene) override
    {
        ++scenes;
        last_scene = scene;
    }
    void rendererChanged() override { ++renderer_changes; }
    double rightWidth() const override { return right_width; }
    const lyr::Point2D& columnOffset() const override { return offset; }
    double columnWidth() const override { return column_width; }
    double columnHeight() const override { return 0.0; }
    void run(lyr::Renderer*) override { ++runs; }
    PortraitOverlay stylePortraitOverlay() const override { return overlay; }
    const lyr::Vector<lyr::AColor>& portraitColors() const override
    {
        return colors.empty() ? HUDAppearance::portraitColors() : colors;
    }

    double right_width = 0.0;
    double column_width = 0.0;
    lyr::Point2D offset;
    PortraitOverlay overlay;
    lyr::Vector<lyr::AColor> colors;
    int renders = 0;
    int scenes = 0;
    int renderer_changes = 0;
    int runs = 0;
    lyr::Scene* last_scene = nullptr;
};

class TestStyle : public widgets::HUDStyle
{
public:
    widgets::HUDAppearance* makeAppearance(lyr::Renderer*) const override
    {
        auto* look = new TestLook();
        look->setParent(this);
        return look;
    }
};

inline void expectRect(const lyr::Rect2D& rect, double x0, double y0, double x1, double y1)
{
    EXPECT_DOUBLE_EQ(rect[0].x(), x0);
    EXPECT_DOUBLE_EQ(rect[0].y(), y0);
    EXPECT_DOUBLE_EQ(rect[2].x(), x1);
    EXPECT_DOUBLE_EQ(rect[2].y(), y1);
}

} // namespace hudtesting
