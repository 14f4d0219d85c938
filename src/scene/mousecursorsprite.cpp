#include "scene/mousecursorsprite.h"

#include "gl/camera.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

namespace lyr
{

MouseCursorSprite::MouseCursorSprite(Sprite2D* sprite) : m_sprite(sprite)
{
    if (m_sprite) {
        m_sprite->addRef();
    }
}

MouseCursorSprite::~MouseCursorSprite()
{
    if (m_sprite) {
        // The sprite is drawn in a scene that does not list it: it must not keep pointing there.
        m_sprite->setScene(nullptr);
        m_sprite->delRef();
    }
}

void MouseCursorSprite::setPos(const Point2D& p)
{
    if (m_sprite) {
        m_sprite->moveTo(p);
    }
}

void MouseCursorSprite::render(Renderer* renderer)
{
    if (!renderer || !m_sprite || renderer->scenes().empty()) {
        return;
    }
    auto* first = dynamic_cast<Scene*>(renderer->scenes()[0]);
    if (!first) {
        return;
    }
    if (m_sprite->scene() != first) {
        m_sprite->setScene(first);
    }
    // The camera is applied on both paths (and restored), so the sprite lands on the mouse point on the
    // fixed-function path too.
    Camera* camera = first->getCamera();
    if (camera) {
        camera->apply();
    }
    m_sprite->render();
    if (camera) {
        camera->restore();
    }
}

void MouseCursorSprite::setShaderFunction(ShaderFunction* function)
{
    if (m_sprite) {
        m_sprite->setShaderFunction(function);
    }
}

ShaderFunction* MouseCursorSprite::shaderFunction() const
{
    return m_sprite ? m_sprite->shaderFunction() : nullptr;
}

} // namespace lyr

void lyr::MouseCursor::setImage(lyr::Sprite2D* sprite)
{
    if (sprite) {
        setImage(new MouseCursorSprite(sprite));
    }
}
