#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"
#include "scene/sprite2d.h"

#include <cstdint>

namespace lyr
{
class Renderer;
class Scene;
class Texture;
} // namespace lyr

namespace widgets
{

class HUD;

/// The player's face in the HUD, chosen by the lives among pictures with life thresholds, over a plain background
/// tinted with the look's colour for it, with the look's overlay at its top-left corner. Drawn by the HUD; never
/// listed in a scene. Reference counted.
class HUDPortraitWidget : public lyr::SceneNode
{
public:
    /// A life threshold, its picture's sprite options and the texture they name (both held by their trees).
    using Portrait = lyr::Triplet<int, lyr::Sprite2D::Options*, lyr::Texture*>;

    HUDPortraitWidget();
    ~HUDPortraitWidget() override;

    LYR_CLASS_METADATA("widgets::HUDPortraitWidget", lyr::SceneNode)

    /// The HUD whose look gives the colours and the overlay.
    void setParent(HUD* parent) { m_parent = parent; }
    /// The bottom-left corner (x from the left, y down from the top), thresholds and picture options by name (of
    /// equal lengths, else nothing changes); when a picture or its texture is missing the previous pictures come
    /// back (the position stays).
    void setProperties(lyr::Renderer* renderer, const lyr::Point2D& position, const lyr::Vector<int>& thresholds,
                       const lyr::Vector<lyr::String>& options);
    /// Shows the picture for the lives; nothing without pictures.
    void run(lyr::Renderer* renderer, uint32_t life);
    /// Shows the picture for the lives with the scene's renderer; nothing out of a scene or without pictures.
    void onLifeUpdated(uint32_t life);
    /// Picks the picture for the lives and its colour.
    void updatePortrait(lyr::Renderer* renderer, uint32_t life);
    /// Shows one picture over the background in that colour; nothing without a renderer.
    void updatePortraitFrom(lyr::Renderer* renderer, const Portrait& portrait, const lyr::AColor& color) const;
    /// Takes the look's colour and overlay again.
    void onStyleChanged(lyr::Scene* scene);
    /// Height of the picture shown; 0 before any.
    double height() const;

    void render() override;
    void setScene(lyr::Scene* scene) override;
    void rendererChanged() override;
    void onRemovedFromScene() override;

    const lyr::Point2D& position() const { return m_position; }
    const lyr::Vector<Portrait>& portraits() const { return m_portraits; }
    lyr::Sprite2D* background() const { return m_background; }
    lyr::Sprite2D* picture() const { return m_picture; }
    lyr::Sprite2D* overlay() const { return m_overlay; }
    int colorSlot() const { return m_color_slot; }

private:
    const lyr::Vector<lyr::AColor>& styleColors() const;

    lyr::Point2D m_position;
    lyr::Vector<Portrait> m_portraits;
    lyr::Sprite2D* m_background;
    lyr::Sprite2D* m_picture;
    /// The look's, not held.
    lyr::Sprite2D* m_overlay = nullptr;
    int m_color_slot = 0;
    HUD* m_parent = nullptr;
};

} // namespace widgets

LYR_DB_TYPENAME("widgets::HUDPortraitWidget", true, widgets::HUDPortraitWidget);
