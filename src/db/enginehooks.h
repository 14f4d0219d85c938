#pragma once

#include "core/lyrstring.h"

namespace lyr
{
class Renderer;
}

namespace lyr::db
{

class Object;

/// What databases ask of the renderer. The renderer sits above this layer and installs its
/// answers when it starts; until then there is no global renderer, the executable folder comes
/// from the platform layer and scenes cannot be handed to a renderer. Tests install their own.
struct RendererHooks
{
    /// The process-wide renderer, used where a caller gives none.
    lyr::Renderer* (*defaultRenderer)() = nullptr;
    /// The folder of the running executable, as that renderer reports it.
    lyr::String (*executableFolder)(lyr::Renderer* renderer) = nullptr;
    /// Adds a scene to the renderer's scene list (the renderer takes a reference on it).
    void (*addScene)(lyr::Renderer* renderer, lyr::db::Object* scene) = nullptr;
    /// Clears the renderer's scene list.
    void (*clearScenes)(lyr::Renderer* renderer) = nullptr;
};

/// What the scene populator asks of scenes and scene nodes, installed by the scene graph.
struct SceneGraphHooks
{
    /// A scene's position in its renderer, else its stored layer.
    unsigned int (*sceneLayer)(lyr::db::Object* scene) = nullptr;
    /// A node's position in its scene, else its cached layer.
    unsigned int (*nodeLayer)(lyr::db::Object* node) = nullptr;
    /// The minor id of the node's scene.
    unsigned long long (*nodeSceneId)(lyr::db::Object* node) = nullptr;
    /// Adds the node to the scene (the scene takes a reference on it).
    void (*addNode)(lyr::db::Object* scene, lyr::db::Object* node) = nullptr;
};

/// Replace the hooks; safe from any thread.
void setRendererHooks(const RendererHooks& hooks);
RendererHooks rendererHooks();
void setSceneGraphHooks(const SceneGraphHooks& hooks);
SceneGraphHooks sceneGraphHooks();

/// The global renderer, or null while none is installed.
lyr::Renderer* defaultRenderer();
/// The renderer's executable folder, or the platform's when no hook is installed.
lyr::String executableFolder(lyr::Renderer* renderer);

} // namespace lyr::db
