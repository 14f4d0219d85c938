#pragma once

#include "game/menu/bpmenuappearance.h"

#include "animations/animationsgeometry.h"
#include "animations/animationsinstance.h"
#include "animations/animationsmovement.h"
#include "core/arcuptr.h"
#include "core/lyrstring.h"
#include "scene/sprite2d.h"
#include "sfx/spanningsprite.h"

namespace lyr
{
class Renderer;
}

namespace game::menu
{

/// The portal look: four tiled strips around the panel and four corner stones. Opening slides the top and bottom
/// strips out of the centre, grows the side strips to the panel's height and slides the corners from the
/// horizontal centre line into place; closing plays it all backwards.
class PortalBPMenuAppearance : public BPMenuAppearance
{
public:
    PortalBPMenuAppearance();
    ~PortalBPMenuAppearance() override;

    void render() override;
    void setScene(lyr::Scene* scene) override;
    void rendererChanged() override;
    void onAddedToScene() override;
    void setTime(double time) override;
    void updateLayout(const lyr::Rect2D& rect) override;
    BPMenuAppearance* clone() const override;

    /// Names 1 and 2 are the horizontal and vertical strips' options, 3 to 6 the corners' (top-left, top-right,
    /// bottom-left, bottom-right). A corner whose options or texture is missing stays as it was.
    void setOptions(lyr::Renderer* renderer, const lyr::String& o1, const lyr::String& o2, const lyr::String& o3,
                    const lyr::String& o4, const lyr::String& o5, const lyr::String& o6);

    sfx::SpanningSprite* topStrip() const { return m_top_strip.get(); }
    sfx::SpanningSprite* bottomStrip() const { return m_bottom_strip.get(); }
    sfx::SpanningSprite* leftStrip() const { return m_left_strip.get(); }
    sfx::SpanningSprite* rightStrip() const { return m_right_strip.get(); }
    /// 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
    lyr::Sprite2D* corner(int index) const;
    /// The opening (closing when false) movement of 0 top strip, 1 bottom strip, 2 to 5 the corners in the order
    /// of corner().
    lyr::animations::SimpleMovement* movement(int index, bool opening = true) const;
    lyr::animations::Resize* resize(bool left, bool opening = true) const;
    const lyr::Sprite2D::Options* horizontalStripOptions() const { return m_horizontal_options; }
    const lyr::Sprite2D::Options* verticalStripOptions() const { return m_vertical_options; }

private:
    lyr::SceneNode* node(int index) const;

    lyr::ARCUPtr<lyr::Sprite2D> m_bottom_left;
    lyr::ARCUPtr<lyr::Sprite2D> m_bottom_right;
    lyr::ARCUPtr<lyr::Sprite2D> m_top_left;
    lyr::ARCUPtr<lyr::Sprite2D> m_top_right;
    lyr::ARCUPtr<sfx::SpanningSprite> m_top_strip;
    lyr::ARCUPtr<sfx::SpanningSprite> m_bottom_strip;
    lyr::ARCUPtr<sfx::SpanningSprite> m_left_strip;
    lyr::ARCUPtr<sfx::SpanningSprite> m_right_strip;
    lyr::ARCUPtr<lyr::animations::Resize> m_opening_resizes[2];
    lyr::ARCUPtr<lyr::animations::SimpleMovement> m_opening_movements[6];
    lyr::ARCUPtr<lyr::animations::Instance> m_opening_instances[8];
    lyr::ARCUPtr<lyr::animations::Resize> m_closing_resizes[2];
    lyr::ARCUPtr<lyr::animations::SimpleMovement> m_closing_movements[6];
    lyr::ARCUPtr<lyr::animations::Instance> m_closing_instances[8];
    const lyr::Sprite2D::Options* m_horizontal_options = nullptr;
    const lyr::Sprite2D::Options* m_vertical_options = nullptr;
};

} // namespace game::menu
