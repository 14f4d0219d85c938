// What the working stand-ins of subsystems 17 to 19 draw with: sprites and labels built from the names of the staged
// content, drawn as part of one scene node or added to a scene; deleted with the last of those stand-ins.
#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "scene/sprite2doptions.h"

#include <memory>

namespace lyr
{
class Font;
class Label;
class Renderer;
class Scene;
class SceneNode;
class Sprite2D;
} // namespace lyr

namespace widgets
{

/// The sprite options of that name in the renderer's default tree (its root folder, then its subtrees); null when
/// there are none or no renderer.
lyr::Sprite2D::Options* findSpriteOptions(lyr::Renderer* renderer, const lyr::String& name);
/// The font of that name, looked up the same way; null when there is none.
lyr::Font* findFont(lyr::Renderer* renderer, const lyr::String& name);

/// Child nodes drawn in the order they were added, either as part of a parent scene node (which forwards its scene
/// calls here) or handed to a scene with moveTo. The builders look fonts and graphics up by name in the renderer's
/// default tree; a missing one builds nothing. Holds one reference on each node it keeps. Main thread only.
class ChildNodes
{
public:
    ChildNodes() = default;
    ChildNodes(const ChildNodes&) = delete;
    ChildNodes& operator=(const ChildNodes&) = delete;
    /// Takes the nodes out as clear() does.
    ~ChildNodes();

    /// The named graphic stretched over the area and tinted; null, nothing added, when the graphic is missing.
    lyr::Sprite2D* addSprite(lyr::Renderer* renderer, const lyr::String& options, const lyr::Rect2D& area,
                             const lyr::AColor& color = lyr::AColor(255, 255, 255));
    /// The named graphic as a panel of nine sprites over the area: its corners, corner pixels square, keep their
    /// size, its edges and middle stretch. False, nothing added, when the graphic is missing.
    bool addPanel(lyr::Renderer* renderer, const lyr::String& options, const lyr::Rect2D& area, double corner);
    /// A label of the text, its top-left corner at the point (y grows upwards); null, nothing added, when the font
    /// is missing. The font is followed by name in the renderer's default tree.
    lyr::Label* addLabel(lyr::Renderer* renderer, const lyr::String& font, unsigned int size,
                         const lyr::AColor& color, const lyr::String& text, const lyr::Point2D& point);

    /// Takes every node out of the scene it was given (its GL objects go back to the renderer) and releases it.
    void clear();
    bool empty() const { return m_nodes.empty(); }
    const lyr::Vector<lyr::SceneNode*>& nodes() const { return m_nodes; }

    /// Takes the other's nodes over, after its own.
    void append(ChildNodes& other);
    /// Hands every node to the scene (which draws and holds them from then on) and keeps none.
    void moveTo(lyr::Scene* scene);

    // The calls a parent node forwards: the nodes take its scene without being listed in it.
    void setScene(lyr::Scene* scene);
    void rendererChanged();
    void onRemovedFromScene();
    /// Draws every visible node in order.
    void render();

private:
    lyr::SceneNode* keep(lyr::SceneNode* node);

    lyr::Vector<lyr::SceneNode*> m_nodes;
    /// The parent's scene, which nodes added later take too; its liveness, since the scene may go first.
    lyr::Scene* m_scene = nullptr;
    std::weak_ptr<const void> m_scene_alive;
    /// Whether the nodes were given a scene and not yet told they left it (also when the scene went without
    /// telling), so that they give their GL objects back.
    bool m_given_scene = false;
};

/// The window's size from the renderer's settings; (800, 600) without a renderer.
lyr::Size2D windowSize(lyr::Renderer* renderer);
/// The window's height over the 600 rows the stand-ins are laid out for.
double layoutScale(lyr::Renderer* renderer);

/// Half the difference: where a thing of that size starts to be centred in the space.
inline double centred(double space, double size)
{
    return (space - size) / 2.0;
}

} // namespace widgets
