#pragma once

// How the audio layer's objects cross into scripts. Include before any binding that pushes a sound instance.

#include "jsglue/values.h"
#include "plugins/jsglue/livehandle.h"

#include "db/dbtypename.h"
#include "os/irrklang/irrklang.h"

LYR_DB_TYPENAME("::irrklang::ISoundEngine", false, ::irrklang::ISoundEngine);
LYR_DB_TYPENAME("::irrklang::ISoundSource", false, ::irrklang::ISoundSource);
LYR_DB_TYPENAME("::irrklang::ISound", false, ::irrklang::ISound);

namespace lyr::jsglueirrklang
{

/// What a script holds for a sound source. Its device owns it and deletes it when its sound is destroyed or the
/// device goes, so a handle to a source that is gone is refused rather than followed.
using SourceHandle = lyr::jsglue::LiveHandle<::irrklang::ISoundSource>;

} // namespace lyr::jsglueirrklang

LYR_DB_TYPENAME("lyr::jsglueirrklang::SourceHandle", false, lyr::jsglueirrklang::SourceHandle);
// A nullable argument: null reads as an empty value.
LYR_DB_TYPENAME("lyr::jsglueirrklang::SourceHandle*", false, lyr::Maybe<lyr::jsglueirrklang::SourceHandle*>);

namespace jsglue
{

// A sound instance: the script's wrapper holds one reference of its own, given back when the wrapper is
// collected; whoever else holds the instance keeps its reference. Null as null.
template <>
struct PushValue<::irrklang::ISound*>
{
    static void perform(jsglue::Context* context, ::irrklang::ISound* value);
};

// A sound source reaches scripts as a handle decorated with the binding of "::irrklang::ISoundSource"; null as
// null.
template <>
struct PushValue<::irrklang::ISoundSource*>
{
    static void perform(jsglue::Context* context, ::irrklang::ISoundSource* value);
};

} // namespace jsglue
