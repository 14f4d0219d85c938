#pragma once

namespace lyr::jsglue
{

class Context;

/// Makes the state machine available to scripts as lyr.hfsm (the script object lyr must exist).
void registerHFSMBindings(Context* context);

} // namespace lyr::jsglue
