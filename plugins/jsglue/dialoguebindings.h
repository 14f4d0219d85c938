#pragma once

namespace lyr::jsglue
{

class Context;

/// Makes dialogues and their phrases available to scripts as lyr.dialogue (the script object lyr must exist).
void registerDialogueBindings(Context* context);

} // namespace lyr::jsglue
