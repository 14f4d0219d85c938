#pragma once

#include "jsglue/compiledfunction.h"

namespace lyr::jsglue
{

class Context;

/// One script input handler: the context it runs in and its stored function.
struct JSHandler
{
    Context* context = nullptr;
    ::jsglue::CompiledFunction function;
};

} // namespace lyr::jsglue
