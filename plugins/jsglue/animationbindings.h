#pragma once

#include "plugins/jsglue/context.h"

#include "jsglue/classbinding.h"

#include <string>

// The animation bindings, one function per class or family, called in order by exposeAnimations. A binding that
// names a parent looks it up when it is built, so parents come first.
namespace lyr::jsglue::animationbindings
{

/// "lyr.animations.easing.Function".
void exposeEasingFunction(Context* context);
/// The animation base binding (no constructor, no alias): parent of every animation type.
void exposeAnimation(Context* context);
/// "lyr.animations.Factory".
void exposeFactory(Context* context);
/// The process base binding (no constructor, no alias): parent of instances and groups.
void exposeProcess(Context* context);
/// "lyr.animations.Animations": the renderer's animations process (no constructor).
void exposeAnimationsObject(Context* context);
/// "lyr.animations.Instance" and "lyr.animations.Group".
void exposeInstance(Context* context);
void exposeGroup(Context* context);

/// The animation types whose parent is the animation base, up to TextureCoordinatesContinuous.
void exposeFirstTypes(Context* context);
/// Resize, Rotate, the composite and its two kinds, WayMoving.
void exposeLaterTypes(Context* context);
/// WayInstance (its parent is the instance binding).
void exposeInstanceTypes(Context* context);

/// Registers the binding under the type name; a refused one is logged and deleted.
void registerBinding(Context* context, const std::string& type_name, ::jsglue::ClassBinding* binding);
/// Appends the binding registered under parent_name as a parent (nothing when there is none).
void addParent(Context* context, ::jsglue::ClassBinding* binding, const std::string& parent_name);
/// Evaluates an alias snippet; a failure is logged and the exposure goes on.
void evalSnippet(Context* context, const std::string& code);

} // namespace lyr::jsglue::animationbindings
