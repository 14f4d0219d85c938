#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"
#include "threads/timer.h"

namespace lyr
{
class Sprite2D;
}

namespace sfx
{

class CirculateSpanningSprite;
class MovingHieroglyphs;
class SpanningSprite;

/// The second boss's backdrop: its ground, pyramid and five lightning sprites, and the sky, the sky's circulation
/// and the hieroglyphs a script hands it. It draws nothing: scripts place the parts in scenes. Every frame it is in
/// a scene it fades one colour over the ground, the pyramid, the sky and the symbols (never the lightnings).
class Vesk2BossBKNode : public lyr::SceneNode
{
public:
    /// Makes the ground, the pyramid and the five lightning sprites, holding one reference to each.
    Vesk2BossBKNode();
    /// Releases every part it holds.
    ~Vesk2BossBKNode() override;

    LYR_CLASS_METADATA("sfx::Vesk2BossBKNode", lyr::SceneNode)

    /// The fade step: blends towards the target colour, or settles on it once the transition time has passed.
    void render() override;
    /// Drops a running fade where it stands.
    void onAddedToScene() override;

    lyr::Sprite2D* ground() const { return m_ground; }
    lyr::Sprite2D* pyramid() const { return m_pyramid; }
    /// The five lightning sprites.
    const lyr::Vector<lyr::Sprite2D*>& lightningSprites() const { return m_lightning; }
    void setLightningsVisible(bool visible);

    /// Each holds the new part (null allowed) and releases the old one.
    void setSkyNode(SpanningSprite* sky);
    void setSkyCirculation(CirculateSpanningSprite* circulation);
    void setMovingHieroglyphs(MovingHieroglyphs* hieroglyphs);
    SpanningSprite* skyNode() const { return m_sky; }
    CirculateSpanningSprite* skyCirculation() const { return m_sky_circulation; }
    MovingHieroglyphs* movingHieroglyphs() const { return m_hieroglyphs; }

    /// The circulation's vector, or (0, 0) without one; setting it normalises it, and does nothing without one.
    const lyr::Point2D& skyMoveVector() const;
    void setSkyMoveVector(const lyr::Point2D& vector);
    /// The same with the hieroglyphs.
    const lyr::Point2D& hieroglyphsMoveVector() const;
    void setHieroglyphsMoveVector(const lyr::Point2D& vector);

    /// The length of a fade, ms; at 1 or below the elapsed milliseconds are the fraction themselves.
    void setTransitionTime(double time) { m_transition_time = time; }
    double transitionTime() const { return m_transition_time; }

    /// The colour the node settles on: the target of the running fade.
    const lyr::AColor& color() const { return m_target_color; }
    /// Colours the ground, the pyramid, and the sky and the symbols when set.
    void setNodeColors(const lyr::AColor& color) const;
    /// Current and target colour at once, applied now; a running fade goes on between equal colours.
    void setColorImmediately(const lyr::AColor& color);
    /// Starts a fade to the colour; during a fade, from the blend the ground shows now.
    void transitionToColor(const lyr::AColor& color);

    /// Hold and continue a running fade; nothing outside a scene or without a fade.
    void pause();
    void resume();

private:
    void startTransition();

    lyr::Sprite2D* m_ground = nullptr;
    lyr::Sprite2D* m_pyramid = nullptr;
    SpanningSprite* m_sky = nullptr;
    CirculateSpanningSprite* m_sky_circulation = nullptr;
    MovingHieroglyphs* m_hieroglyphs = nullptr;
    double m_transition_time = 0.0;
    lyr::AColor m_current_color = lyr::AColor(0, 0, 0, 0);
    lyr::AColor m_target_color = lyr::AColor(0, 0, 0, 0);
    lyr::PausableTimer m_transition_timer;
    bool m_running = false;
    lyr::Vector<lyr::Sprite2D*> m_lightning;
};

} // namespace sfx

LYR_DB_TYPENAME("sfx::Vesk2BossBKNode", true, sfx::Vesk2BossBKNode);
