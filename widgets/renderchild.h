#pragma once

namespace lyr
{
class Scene;
class SceneNode;
} // namespace lyr

namespace widgets
{

/// Draws a composite's child in the scene's draw order: a child that does not draw into the quad batch (a label)
/// finds the scene's batches drawn first, as the scene does for its own nodes. Checks no flag of the child; a null
/// child is ignored, a null scene draws the child without flushing.
void renderChild(lyr::Scene* scene, lyr::SceneNode* child);

} // namespace widgets
