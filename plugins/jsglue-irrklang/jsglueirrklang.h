#pragma once

namespace lyr::jsglue
{
class Context;
}

namespace lyr::jsglueirrklang
{

/// Makes the sound device, sound resources (with look-up and stop callbacks) and the single-sound player
/// available to scripts as lyr.irrklang (the script object lyr must exist). Running it again re-creates
/// lyr.irrklang; class bindings already on the context stay.
void init(lyr::jsglue::Context* context);

} // namespace lyr::jsglueirrklang
