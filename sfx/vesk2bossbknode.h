// Stand-in until subsystem 20: the second boss's background node handing out the ground, pyramid and five lightning sprites it makes and releases (their visibility set together), and keeping its colours, transition time, child nodes and the sky's and hieroglyphs' move vectors; it draws nothing and runs no colour transition.
#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"

namespace lyr
{
class Sprite2D;
}

namespace sfx
{

class CirculateSpanningSprite;
class MovingHieroglyphs;
class SpanningSprite;

/// The stage background of the second boss: ground, pyramid, sky, hieroglyphs and lightning. Reference counted.
class Vesk2BossBKNode : public lyr::SceneNode
{
public:
    /// Makes the ground, the pyramid and the five lightning sprites, holding one reference to each.
    Vesk2BossBKNode();
    /// Releases its sprites and the child nodes it holds.
    ~Vesk2BossBKNode() override;

    LYR_CLASS_METADATA("sfx::Vesk2BossBKNode", lyr::SceneNode)

    void render() override;

    lyr::Sprite2D* ground() const { return m_ground; }
    lyr::Sprite2D* pyramid() const { return m_pyramid; }
    /// The five lightning sprites.
    const lyr::Vector<lyr::Sprite2D*>& lightningSprites() const { return m_lightning; }

    /// Starts a timed change to the colour.
    void transitionToColor(const lyr::AColor& color);
    /// Current and target colour at once.
    void setColorImmediately(const lyr::AColor& color);
    /// The target of the running colour change, else the current colour.
    lyr::AColor color() const;
    const lyr::AColor& currentColor() const { return m_color; }
    const lyr::AColor& targetColor() const { return m_target_color; }
    /// Shows or hides the five lightning sprites.
    void setLightningsVisible(bool visible);
    /// The duration of later colour transitions, ms.
    void setTransitionTime(double time) { m_transition_time = time; }
    double transitionTime() const { return m_transition_time; }
    /// Each replaces the node's child (the new one gains a reference, the old one loses one).
    void setSkyNode(SpanningSprite* sky);
    void setSkyCirculation(CirculateSpanningSprite* circulation);
    void setMovingHieroglyphs(MovingHieroglyphs* hieroglyphs);
    SpanningSprite* skyNode() const { return m_sky; }
    CirculateSpanningSprite* skyCirculation() const { return m_sky_circulation; }
    MovingHieroglyphs* movingHieroglyphs() const { return m_hieroglyphs; }
    /// Kept by the sky circulation or the hieroglyphs; nothing without one.
    void setSkyMoveVector(const lyr::Point2D& vector);
    void setHieroglyphsMoveVector(const lyr::Point2D& vector);
    /// (0, 0) without a sky circulation or hieroglyphs.
    lyr::Point2D skyMoveVector() const;
    lyr::Point2D hieroglyphsMoveVector() const;
    /// The colour transition's timer.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }

private:
    lyr::Sprite2D* m_ground = nullptr;
    lyr::Sprite2D* m_pyramid = nullptr;
    lyr::Vector<lyr::Sprite2D*> m_lightning;
    lyr::AColor m_color;
    lyr::AColor m_target_color;
    double m_transition_time = 0.0;
    SpanningSprite* m_sky = nullptr;
    CirculateSpanningSprite* m_sky_circulation = nullptr;
    MovingHieroglyphs* m_hieroglyphs = nullptr;
    bool m_paused = false;
};

} // namespace sfx

LYR_DB_TYPENAME("sfx::Vesk2BossBKNode", true, sfx::Vesk2BossBKNode);
