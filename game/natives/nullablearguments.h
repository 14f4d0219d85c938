#pragma once

#include "animations/animationsanimation.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "core/maybe.h"
#include "db/dbtypename.h"
#include "log/log.h"
#include "scene/scenenode.h"

#include <fmt/format.h>

namespace lyr
{
class Scene;
}

// Pointer arguments that scripts may give as null: read as lyr::Maybe<T*> (null is an empty pointer), named in
// argument errors as the pointer type itself.
LYR_DB_TYPENAME("lyr::animations::Instance*", false, lyr::Maybe<lyr::animations::Instance*>);
LYR_DB_TYPENAME("lyr::animations::Animation*", false, lyr::Maybe<lyr::animations::Animation*>);
LYR_DB_TYPENAME("lyr::animations::TextureCoordinatesList*", false,
                lyr::Maybe<lyr::animations::TextureCoordinatesList*>);
LYR_DB_TYPENAME("lyr::SceneNode*", false, lyr::Maybe<lyr::SceneNode*>);
LYR_DB_TYPENAME("lyr::Scene*", false, lyr::Maybe<lyr::Scene*>);

namespace game::natives
{

/// The pointer a nullable argument holds; null, with a WARNING naming the native, when the script gave null.
template <typename T>
T* nonNull(const lyr::Maybe<T*>& argument, const char* native, const char* what)
{
    T* pointer = argument.exists() ? argument.value() : nullptr;
    if (!pointer) {
        lyr::log::Log::ref()->warning(fmt::format("{0}: the {1} is null; nothing is done", native, what));
    }
    return pointer;
}

} // namespace game::natives
