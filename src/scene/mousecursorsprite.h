#pragma once

#include "render/mousecursor.h"

namespace lyr
{
class ShaderFunction;
class Sprite2D;

/// A cursor image made of a 2D sprite (holds one reference on it), drawn in the renderer's first scene.
class MouseCursorSprite : public MouseCursorImage
{
public:
    explicit MouseCursorSprite(Sprite2D* sprite);
    ~MouseCursorSprite() override;
    MouseCursorSprite(const MouseCursorSprite&) = delete;
    MouseCursorSprite& operator=(const MouseCursorSprite&) = delete;

    /// Puts the sprite's middle at the point.
    void setPos(const Point2D& p) override;
    /// Draws the sprite through the camera of the renderer's first scene; nothing without scenes.
    void render(Renderer* renderer) override;

    void setShaderFunction(ShaderFunction* function);
    ShaderFunction* shaderFunction() const;
    Sprite2D* sprite() const { return m_sprite; }

private:
    Sprite2D* m_sprite;
};

} // namespace lyr
