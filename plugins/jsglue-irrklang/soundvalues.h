#pragma once

// How the audio layer's objects cross into scripts. Include before any binding that pushes a sound instance.

#include "jsglue/values.h"

#include "db/dbtypename.h"
#include "os/irrklang/irrklang.h"

LYR_DB_TYPENAME("::irrklang::ISoundEngine", false, ::irrklang::ISoundEngine);
LYR_DB_TYPENAME("::irrklang::ISoundSource", false, ::irrklang::ISoundSource);
LYR_DB_TYPENAME("::irrklang::ISound", false, ::irrklang::ISound);

namespace jsglue
{

// A sound instance: the script's wrapper holds one reference of its own, given back when the wrapper is
// collected; whoever else holds the instance keeps its reference. Null as null.
template <>
struct PushValue<::irrklang::ISound*>
{
    static void perform(jsglue::Context* context, ::irrklang::ISound* value);
};

} // namespace jsglue
