// Stand-in until subsystem 20: the second boss's background node handing out the ground, pyramid and five lightning sprites it makes and releases, and keeping its colours, transition time and child nodes; it draws nothing and runs no colour transition.
#pragma once

#include "core/color.h"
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
    const lyr::AColor& color() const { return m_color; }
    const lyr::AColor& targetColor() const { return m_target_color; }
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
