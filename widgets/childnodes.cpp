/*
 * Builds sprites, nine-piece panels and labels from named resources and keeps them as an ordered
 * list of reference-counted scene nodes. The builders pass each new node to keep(), which takes a
 * reference and, if a scene is already set and alive, hands that scene on. From then on a parent
 * forwards its scene calls and render() draws the list, or moveTo() passes the nodes to a scene.
 * The scene is held as a plain pointer beside a weak liveness token, and the pointer is used only
 * while the token has not expired.
 */
#include "widgets/childnodes.h"

#include "font/font.h"
#include "gl/quadbatch.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <algorithm>

namespace widgets
{

namespace
{

// The root folder of the default tree first (the resource taken only when it has the class), then its subtrees.
template <typename T>
T* findInDefaultTree(lyr::Renderer* renderer, const lyr::String& name)
{
    lyr::resource::Tree* tree = renderer ? renderer->tree("") : nullptr;
    if (!tree || name.empty()) {
        return nullptr;
    }
    // A root resource of another type under this name does not stop the search; the subtrees are
    // tried next.
    if (lyr::resource::Resource* resource = tree->root() ? tree->root()->resource(name) : nullptr) {
        if (T* found = dynamic_cast<T*>(resource)) {
            return found;
        }
    }
    for (lyr::resource::Tree* subtree : tree->subtrees()) {
        if (T* found = subtree->get<T>(name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

lyr::Sprite2D::Options* findSpriteOptions(lyr::Renderer* renderer, const lyr::String& name)
{
    return findInDefaultTree<lyr::Sprite2D::Options>(renderer, name);
}

lyr::Font* findFont(lyr::Renderer* renderer, const lyr::String& name)
{
    return findInDefaultTree<lyr::Font>(renderer, name);
}

lyr::Size2D windowSize(lyr::Renderer* renderer)
{
    // A width or height of 0 also gives the fallback, so layoutScale() does not return 0 for a
    // window without a size.
    if (!renderer || renderer->settings()->width() == 0 || renderer->settings()->height() == 0) {
        return lyr::Size2D(800, 600);
    }
    return lyr::Size2D(renderer->settings()->width(), renderer->settings()->height());
}

double layoutScale(lyr::Renderer* renderer)
{
    // A window 900 high gives 1.5, and the fallback size gives 1.
    return windowSize(renderer).height / 600.0;
}

ChildNodes::~ChildNodes()
{
    clear();
}

lyr::Sprite2D* ChildNodes::addSprite(lyr::Renderer* renderer, const lyr::String& options, const lyr::Rect2D& area,
                                     const lyr::AColor& color)
{
    lyr::Sprite2D::Options* found = findSpriteOptions(renderer, options);
    if (!found) {
        return nullptr;
    }
    // The texture is followed by name, so a tree that reloads it is met.
    auto* sprite = new lyr::Sprite2D(found->Texture, found->TextureRectangle, area);
    sprite->setColor(color);
    return static_cast<lyr::Sprite2D*>(keep(sprite));
}

// Cuts picture and area into a 3 by 3 grid and adds a sprite for each cell that has a size. A
// panel whose area is empty adds no sprites but still returns true.
bool ChildNodes::addPanel(lyr::Renderer* renderer, const lyr::String& options, const lyr::Rect2D& area, double corner)
{
    lyr::Sprite2D::Options* found = findSpriteOptions(renderer, options);
    if (!found) {
        return false;
    }
    const lyr::Rect2D& t = found->TextureRectangle;
    // The smallest coordinates are taken over all four corners, so the order in which the
    // rectangle lists them does not matter.
    const double tx = std::min({t[0].x(), t[1].x(), t[2].x(), t[3].x()});
    const double ty = std::min({t[0].y(), t[1].y(), t[2].y(), t[3].y()});
    const double tw = t.width();
    const double th = t.height();
    const double x0 = std::min(area[0].x(), area[2].x());
    const double y0 = std::min(area[0].y(), area[2].y());
    const double w = area.width();
    const double h = area.height();
    // Neither the picture nor the area is cut into more than its halves.
    const double c = std::max(0.0, std::min({corner, tw / 2.0, th / 2.0}));
    // The two cuts are limited separately. With a corner of 16, a picture 64 by 20 and an area 200
    // by 100, c is 10 and a is 16, so 10 picture pixels are stretched over 16 units.
    const double a = std::max(0.0, std::min({corner, w / 2.0, h / 2.0}));

    // Columns and rows of the texture (y down from its top row) and of the area (y up from the bottom).
    const double textureColumns[4] = {tx, tx + c, tx + tw - c, tx + tw};
    const double textureRows[4] = {ty, ty + c, ty + th - c, ty + th};
    const double areaColumns[4] = {x0, x0 + a, x0 + w - a, x0 + w};
    // Listed from the top down to match the texture rows. With y0 at 0, a height of 100 and a at
    // 16 this gives 100, 84, 16 and 0, so for each piece the entry at row + 1 is the lower edge.
    const double areaRows[4] = {y0 + h, y0 + h - a, y0 + a, y0};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const lyr::Rect2D piece(areaColumns[column], areaRows[row + 1], areaColumns[column + 1], areaRows[row]);
            // An area exactly two corners wide has a middle column of no width: 32 wide with a at
            // 16 gives 0, 16, 16 and 32.
            if (piece.width() <= 0.0 || piece.height() <= 0.0) {
                continue;
            }
            const lyr::Rect2D picture(textureColumns[column], textureRows[row], textureColumns[column + 1],
                                      textureRows[row + 1]);
            keep(new lyr::Sprite2D(found->Texture, picture, piece));
        }
    }
    return true;
}

lyr::Label* ChildNodes::addLabel(lyr::Renderer* renderer, const lyr::String& font, unsigned int size,
                                 const lyr::AColor& color, const lyr::String& text, const lyr::Point2D& point)
{
    // Checked before the label is created, so a missing font leaves nothing to release.
    if (!findFont(renderer, font)) {
        return nullptr;
    }
    auto* label = new lyr::Label();
    label->setSize(size);
    label->setColor(color);
    label->setFont(font, renderer, "");
    label->setString(text);
    label->setPoint(point);
    return static_cast<lyr::Label*>(keep(label));
}

lyr::SceneNode* ChildNodes::keep(lyr::SceneNode* node)
{
    // This is the reference that clear() and moveTo() give back.
    node->addRef();
    m_nodes.push_back(node);
    // The token is expired both before a scene is set and after the scene is gone. In either case
    // the node gets its scene from a later setScene().
    if (!m_scene_alive.expired()) {
        node->setScene(m_scene);
        node->rendererChanged();
    }
    return node;
}

void ChildNodes::clear()
{
    lyr::Vector<lyr::SceneNode*> nodes;
    // The list is emptied first, so it no longer holds these nodes while they are being told and
    // released.
    nodes.swap(m_nodes);
    for (lyr::SceneNode* node : nodes) {
        if (m_given_scene) {
            node->onRemovedFromScene();
        }
        node->delRef();
    }
}

// The references move along with the pointers, so no counts change. If this list has a live scene,
// the nodes take it straight away.
void ChildNodes::append(ChildNodes& other)
{
    if (&other == this) {
        return;
    }
    lyr::Vector<lyr::SceneNode*> nodes;
    nodes.swap(other.m_nodes);
    for (lyr::SceneNode* node : nodes) {
        // The other's reference becomes this one's.
        m_nodes.push_back(node);
        if (!m_scene_alive.expired()) {
            node->setScene(m_scene);
            node->rendererChanged();
        }
    }
}

void ChildNodes::moveTo(lyr::Scene* scene)
{
    lyr::Vector<lyr::SceneNode*> nodes;
    nodes.swap(m_nodes);
    for (lyr::SceneNode* node : nodes) {
        if (scene) {
            // Added before this list's reference is released, so the node is not destroyed on the
            // way. Without a scene the nodes are simply released.
            scene->add(node);
        }
        node->delRef();
    }
}

void ChildNodes::setScene(lyr::Scene* scene)
{
    m_scene = scene;
    m_scene_alive = scene ? scene->liveness() : std::weak_ptr<const void>();
    // Stays true when the scene is set to null; only onRemovedFromScene() clears it.
    m_given_scene = m_given_scene || scene != nullptr;
    for (lyr::SceneNode* node : m_nodes) {
        node->setScene(scene);
    }
}

void ChildNodes::rendererChanged()
{
    for (lyr::SceneNode* node : m_nodes) {
        node->rendererChanged();
    }
}

void ChildNodes::onRemovedFromScene()
{
    // The nodes are told first and the flag is cleared after, so a later clear() does not tell
    // them a second time.
    for (lyr::SceneNode* node : m_nodes) {
        node->onRemovedFromScene();
    }
    m_scene = nullptr;
    m_scene_alive.reset();
    m_given_scene = false;
}

void ChildNodes::render()
{
    if (m_scene_alive.expired()) {
        return;
    }
    lyr::os::GLQuadBatch* batch = m_scene->quadBatch();
    for (lyr::SceneNode* node : m_nodes) {
        // Hidden nodes are passed over before the flush below, so they do not split a batch.
        if (!node->visible()) {
            continue;
        }
        // As the scene's walk does: what the batches hold is drawn before a node that draws by itself.
        if (!node->drawsIntoQuadBatch()) {
            // The scene may have no quad batch, but its fixed-function batch is flushed
            // regardless.
            if (batch) {
                batch->flush();
            }
            m_scene->fixedFunctionBatch()->flush();
        }
        // Its own scene again costs nothing; a node whose scene went stale gets it back.
        node->setScene(m_scene);
        node->render();
    }
}

} // namespace widgets
