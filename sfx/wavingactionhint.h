// Stand-in until subsystem 20: a scene node whose init keeps the picture names once all resolve and refuses unknown options or textures with std::invalid_argument ("Unable to find options:" or "Unable to find texture:" and the name); it draws no hint.
#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"

class Game;

namespace lyr
{
class Renderer;
class Scene;
class Sprite2D;
class Texture;
namespace animations
{
class Animation;
}
} // namespace lyr

namespace sfx
{

/// An action hint picture rippling like a flag for a while.
class WavingActionHint : public lyr::SceneNode
{
public:
    WavingActionHint();
    ~WavingActionHint() override;

    LYR_CLASS_METADATA("sfx::WavingActionHint", lyr::SceneNode)

    void render() override;
    void setScene(lyr::Scene* scene) override;

    /// Resolves the pictures (one per language) with the game's sprite options and keeps their names; throws
    /// std::invalid_argument ("Unable to find options:" or "Unable to find texture:" and the name) when one is
    /// missing, before anything changes.
    virtual void init(Game* game, const lyr::Vector<lyr::String>& names, unsigned int stripsPerHalfWave,
                      unsigned int waveCount, double moveTime, double restTime, double wavePeriod, double lifetime,
                      double margin, const lyr::AColor& color);
    /// The picture names of the last init that resolved.
    const lyr::Vector<lyr::String>& names() const { return m_names; }

private:
    lyr::Vector<lyr::String> m_names;
};

} // namespace sfx

LYR_DB_TYPENAME("sfx::WavingActionHint", true, sfx::WavingActionHint);
