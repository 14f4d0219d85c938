/*
 * Builds a popup frame from four strips and four corner sprites that spread out from the middle on
 * opening and return on closing. The constructor ties each piece to one opening and one closing
 * animation; later calls change only the pieces and the animations' values. setOptions must come
 * before updateLayout, which takes the strips' thickness from the stored options. node() fixes the
 * order shared by the loops: top, bottom, left and right strip, then top left, top right, bottom
 * left and bottom right corner.
 */
#include "game/menu/portalbpmenuappearance.h"

#include "game/natives/treelookup.h"

#include "animations/animationsgroup.h"
#include "core/refcountable.h"
#include "scene/scene.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

namespace game::menu
{

namespace
{

/// The corner takes the options' texture, texture rectangle and rectangle; a missing piece leaves it as it was.
void applyCornerOptions(lyr::Renderer* renderer, lyr::Sprite2D* corner, const lyr::String& name)
{
    auto* options = natives::findResource<lyr::Sprite2D::Options>(renderer, name);
    // Both lookups come before the first setter, so a failed one cannot leave the corner half
    // changed.
    if (!options || !natives::findResource<lyr::Texture>(renderer, options->Texture)) {
        return;
    }
    corner->setTexureName(options->Texture);
    corner->setTextureCoordinates(options->TextureRectangle);
    corner->setArea(options->Rectangle);
}

void copyCorner(lyr::Sprite2D* to, const lyr::Sprite2D* from)
{
    // A source without a texture name leaves the copy with neither texture nor name, whatever it
    // held before.
    if (from->textureName().empty()) {
        to->setTexture(nullptr);
        to->setTexureName(lyr::String());
    } else {
        to->setTexureName(from->textureName());
    }
    to->setTextureCoordinates(from->textureCoordinates());
    to->setAngle(from->angle());
    to->setArea(from->area());
}

// The closing gets the same two points swapped, so it retraces the opening's path.
void setMovement(lyr::animations::SimpleMovement* opening, lyr::animations::SimpleMovement* closing,
                 const lyr::Point2D& from, const lyr::Point2D& to)
{
    opening->setStartingPoint(from);
    opening->setEndingPoint(to);
    closing->setStartingPoint(to);
    closing->setEndingPoint(from);
}

} // namespace

PortalBPMenuAppearance::PortalBPMenuAppearance()
{
    m_top_strip->setHorizontalLayout(sfx::SpanningSprite::HL_Center);
    m_top_strip->setVerticalLayout(sfx::SpanningSprite::VL_Top);
    m_bottom_strip->setHorizontalLayout(sfx::SpanningSprite::HL_Center);
    m_bottom_strip->setVerticalLayout(sfx::SpanningSprite::VL_Top);
    m_left_strip->setHorizontalLayout(sfx::SpanningSprite::HL_Left);
    m_left_strip->setVerticalLayout(sfx::SpanningSprite::VL_Middle);
    m_right_strip->setHorizontalLayout(sfx::SpanningSprite::HL_Left);
    m_right_strip->setVerticalLayout(sfx::SpanningSprite::VL_Middle);

    // Position i here is paired with position i of the animations array in bind, so the two must
    // be reordered together, and in step with node().
    lyr::db::Object* targets[8] = {m_top_strip.get(), m_bottom_strip.get(), m_left_strip.get(),
                                   m_right_strip.get(), m_top_left.get(),   m_top_right.get(),
                                   m_bottom_left.get(), m_bottom_right.get()};
    const auto bind = [&targets](lyr::ARCUPtr<lyr::animations::Instance>* instances,
                                 lyr::ARCUPtr<lyr::animations::Resize>* resizes,
                                 lyr::ARCUPtr<lyr::animations::SimpleMovement>* movements,
                                 lyr::animations::Group* group) {
        // The top and bottom strips and the corners move, while the left and right strips resize.
        // Movements 0 and 1 therefore belong to the strips and 2 to 5 to the corners, the
        // numbering updateLayout relies on.
        lyr::animations::Animation* animations[8] = {movements[0].get(), movements[1].get(), resizes[0].get(),
                                                      resizes[1].get(),   movements[2].get(), movements[3].get(),
                                                      movements[4].get(), movements[5].get()};
        for (int i = 0; i < 8; ++i) {
            // A common start time of zero, with the equal durations from setTime, keeps the eight
            // pieces in step.
            instances[i]->setStartTime(0);
            instances[i]->setObject(targets[i]);
            instances[i]->setAnimation(animations[i]);
        }
        for (int i = 0; i < 8; ++i) {
            group->add(instances[i].get());
        }
    };
    bind(m_opening_instances, m_opening_resizes, m_opening_movements, openingGroup());
    bind(m_closing_instances, m_closing_resizes, m_closing_movements, closingGroup());
}

PortalBPMenuAppearance::~PortalBPMenuAppearance() = default;

lyr::Sprite2D* PortalBPMenuAppearance::corner(int index) const
{
    lyr::Sprite2D* corners[] = {m_top_left.get(), m_top_right.get(), m_bottom_left.get(), m_bottom_right.get()};
    return index >= 0 && index < 4 ? corners[index] : nullptr;
}

lyr::animations::SimpleMovement* PortalBPMenuAppearance::movement(int index, bool opening) const
{
    if (index < 0 || index >= 6) {
        return nullptr;
    }
    return opening ? m_opening_movements[index].get() : m_closing_movements[index].get();
}

lyr::animations::Resize* PortalBPMenuAppearance::resize(bool left, bool opening) const
{
    const int index = left ? 0 : 1;
    return opening ? m_opening_resizes[index].get() : m_closing_resizes[index].get();
}

// The index must be 0 to 7; it is not checked, unlike in corner() and movement(). Casting the
// result to SpanningSprite holds for 0 to 3 only.
lyr::SceneNode* PortalBPMenuAppearance::node(int index) const
{
    lyr::SceneNode* nodes[] = {m_top_strip.get(), m_bottom_strip.get(), m_left_strip.get(), m_right_strip.get(),
                               m_top_left.get(),  m_top_right.get(),    m_bottom_left.get(), m_bottom_right.get()};
    return nodes[index];
}

void PortalBPMenuAppearance::render()
{
    // Only drawing depends on being active; scene, renderer and time changes reach the pieces of
    // an inactive frame too.
    if (!active()) {
        return;
    }
    for (int i = 0; i < 8; ++i) {
        node(i)->render();
    }
}

void PortalBPMenuAppearance::setScene(lyr::Scene* scene)
{
    for (int i = 0; i < 8; ++i) {
        node(i)->setScene(scene);
    }
}

void PortalBPMenuAppearance::rendererChanged()
{
    for (int i = 0; i < 8; ++i) {
        node(i)->rendererChanged();
    }
}

void PortalBPMenuAppearance::onAddedToScene()
{
    for (int i = 0; i < 8; ++i) {
        node(i)->onAddedToScene();
    }
}

void PortalBPMenuAppearance::setTime(double time)
{
    // The base class gets the time as well, and clone later reads it back through time().
    BPMenuAppearance::setTime(time);
    for (int i = 0; i < 2; ++i) {
        m_opening_resizes[i]->setTime(time);
    }
    for (int i = 0; i < 6; ++i) {
        m_opening_movements[i]->setTime(time);
    }
    for (int i = 0; i < 2; ++i) {
        m_closing_resizes[i]->setTime(time);
    }
    for (int i = 0; i < 6; ++i) {
        m_closing_movements[i]->setTime(time);
    }
}

void PortalBPMenuAppearance::setOptions(lyr::Renderer* renderer, const lyr::String& o1, const lyr::String& o2,
                                        const lyr::String& o3, const lyr::String& o4, const lyr::String& o5,
                                        const lyr::String& o6)
{
    // The strips resolve their names only in a scene with a renderer; they keep no hold on it.
    lyr::Ref<lyr::Scene> resolving = lyr::makeRef<lyr::Scene>();
    resolving->setRenderer(renderer);
    // Kept beyond this call because updateLayout needs the rectangles' width and height.
    m_horizontal_options = natives::findResource<lyr::Sprite2D::Options>(renderer, o1);
    m_vertical_options = natives::findResource<lyr::Sprite2D::Options>(renderer, o2);
    // Top and bottom share the first name, left and right the second.
    const lyr::String* names[] = {&o1, &o1, &o2, &o2};
    for (int i = 0; i < 4; ++i) {
        auto* strip = static_cast<sfx::SpanningSprite*>(node(i));
        // The scene must be in place before setOptions for the lookup to work, and is removed at
        // once because its Ref ends with this method. A strip is left without a scene, so setScene
        // has to be called after this.
        strip->setScene(resolving.get());
        strip->setOptions(*names[i]);
        strip->setScene(nullptr);
    }
    const lyr::String* corners[] = {&o3, &o4, &o5, &o6};
    for (int i = 0; i < 4; ++i) {
        applyCornerOptions(renderer, corner(i), *corners[i]);
    }
}

void PortalBPMenuAppearance::updateLayout(const lyr::Rect2D& rect)
{
    const double L = rect.p0().x();
    const double B = rect.p0().y();
    const double R = rect.p2().x();
    const double T = rect.p2().y();
    const double cx = (L + R) / 2;
    const double cy = (B + T) / 2;
    // A strip whose options were not found counts as zero thick.
    const double W = m_vertical_options ? m_vertical_options->Rectangle.width() : 0.0;
    const double S = m_horizontal_options ? m_horizontal_options->Rectangle.height() : 0.0;

    // With L = 100, R = 500, B = 100, T = 400, W = 20 and S = 30, the top strip covers x 80 to 520
    // and y 400 to 430. The bottom one covers y 72 to 102, reaching 2 units into the rectangle.
    m_top_strip->setArea(lyr::Rect2D(L - W, T, R + W, T + S));
    m_bottom_strip->setArea(lyr::Rect2D(L - W, B - S + 2, R + W, B + 2));
    // In the same example the top strip travels from the centre (300, 250) to (300, 415), the
    // middle of its area.
    setMovement(m_opening_movements[0].get(), m_closing_movements[0].get(), lyr::Point2D(cx, cy),
                lyr::Point2D(cx, T + S / 2));
    setMovement(m_opening_movements[1].get(), m_closing_movements[1].get(), lyr::Point2D(cx, cy),
                lyr::Point2D(cx, B - S / 2));

    m_left_strip->setArea(lyr::Rect2D(L - W, B, L, T));
    m_right_strip->setArea(lyr::Rect2D(R, B, R + W, T));
    for (int i = 0; i < 2; ++i) {
        // The width stays at W, so the side strips grow in height alone, from 0 to 300 in the
        // example.
        m_opening_resizes[i]->setStartSize(lyr::Point2D(W, 0));
        m_opening_resizes[i]->setEndSize(lyr::Point2D(W, T - B));
        m_closing_resizes[i]->setStartSize(lyr::Point2D(W, T - B));
        m_closing_resizes[i]->setEndSize(lyr::Point2D(W, 0));
    }

    // A corner is centred where the strips' thicknesses cross, top left at (90, 415) in the
    // example; its own size plays no part.
    const lyr::Point2D places[] = {lyr::Point2D(L - W / 2, T + S / 2), lyr::Point2D(R + W / 2, T + S / 2),
                                   lyr::Point2D(L - W / 2, B - S / 2), lyr::Point2D(R + W / 2, B - S / 2)};
    for (int i = 0; i < 4; ++i) {
        corner(i)->moveTo(places[i]);
    }
    for (int i = 0; i < 4; ++i) {
        // Read after moveTo. The start has the same x and the height cy, so corners travel
        // straight up or down, the top left one from (90, 250) to (90, 415).
        const lyr::Point2D centre = corner(i)->middle();
        setMovement(m_opening_movements[2 + i].get(), m_closing_movements[2 + i].get(),
                    lyr::Point2D(places[i].x(), cy), lyr::Point2D(places[i].x(), centre.y()));
    }
}

BPMenuAppearance* PortalBPMenuAppearance::clone() const
{
    // The constructor has already tied the copy's animations to its own pieces, so what follows
    // carries over state and must not share nodes or instances with the source.
    auto* copy = new PortalBPMenuAppearance();
    copy->copyState(this);
    for (int i = 0; i < 4; ++i) {
        static_cast<sfx::SpanningSprite*>(copy->node(i))->copyState(*static_cast<sfx::SpanningSprite*>(node(i)));
    }
    // The copy refers to the same options objects, so its updateLayout works with the same
    // thicknesses without another lookup.
    copy->m_horizontal_options = m_horizontal_options;
    copy->m_vertical_options = m_vertical_options;
    for (int i = 0; i < 4; ++i) {
        copyCorner(copy->corner(i), corner(i));
    }
    // Goes through this class's setTime, because the copy's sixteen movements and resizes are new
    // and need the duration too.
    copy->setTime(time());
    return copy;
}

} // namespace game::menu
