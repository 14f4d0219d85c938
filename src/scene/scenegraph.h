#pragma once

namespace lyr
{

/// Makes the scene graph known to the database layer: provides its classes ("lyr::Scene",
/// "lyr::Sprite2D", "lyr::Sprite3D", "lyr::Way" and "lyr::dialogue::Dialogue") as default classes of every object factory made afterwards, and installs the
/// hooks through which databases place nodes into scenes. Call it once at start-up, before any
/// database is made; later calls do nothing.
void registerSceneGraphClasses();

} // namespace lyr
