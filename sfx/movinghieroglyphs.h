#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/refcountable.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"
#include "sfx/movinghieroglyphsprocess.h"

namespace lyr
{
class Scene;
class Sprite2D;
} // namespace lyr

namespace sfx
{

/// A field of turning symbols that drifts without a seam: the field is drawn three by three around its home,
/// shifted by the process's drift fraction of one field size along the signs of the move vector. Each symbol
/// is drawn as its sprite, then its companion at the same place and angle. The sprites are not in the scene's
/// list: the node hands them its scene and draws them itself.
class MovingHieroglyphs : public lyr::SceneNode
{
public:
    MovingHieroglyphs();
    ~MovingHieroglyphs() override;

    LYR_CLASS_METADATA("sfx::MovingHieroglyphs", lyr::SceneNode)

    void render() override;
    void rendererChanged() override;
    /// Handed to the companions, then the sprites; the node itself keeps no scene.
    void setScene(lyr::Scene* scene) override;
    void onAddedToScene() override;

    /// Releases the current process and sprites, then takes the new ones when the angles, turns, positions,
    /// sprites and companions all have one length; otherwise the node stays empty. Starts the process and
    /// resets the move vector.
    void init(MovingHieroglyphsProcess* process, const lyr::Point2D& fieldSize, const lyr::Vector<double>& angles,
              const lyr::Vector<double>& turns, const lyr::Vector<lyr::Point2D>& positions,
              const lyr::Vector<lyr::Sprite2D*>& sprites, const lyr::Vector<lyr::Sprite2D*>& companions);
    /// Colours the symbols; the companions keep theirs.
    void setColor(const lyr::AColor& color);
    /// Stores the unit vector; only the signs of its components count.
    void setMoveVector(const lyr::Point2D& vector);
    const lyr::Point2D& moveVector() const { return m_move_vector; }

    MovingHieroglyphsProcess* process() const { return m_process.get(); }
    const lyr::Point2D& fieldSize() const { return m_field_size; }
    const lyr::Vector<lyr::Sprite2D*>& sprites() const { return m_sprites; }
    const lyr::Vector<lyr::Sprite2D*>& companions() const { return m_companions; }

private:
    void release();

    lyr::Ref<MovingHieroglyphsProcess> m_process;
    lyr::Point2D m_move_vector;
    lyr::Point2D m_field_size;
    lyr::Vector<double> m_angles;
    lyr::Vector<double> m_turns;
    lyr::Vector<lyr::Point2D> m_positions;
    lyr::Vector<lyr::Sprite2D*> m_sprites;
    lyr::Vector<lyr::Sprite2D*> m_companions;
};

} // namespace sfx

LYR_DB_TYPENAME("sfx::MovingHieroglyphs", true, sfx::MovingHieroglyphs);
