#pragma once

#include "plugins/jsglue/jshandler.h"
#include "plugins/jsglue/livehandle.h"

#include "db/dbtypename.h"
#include "hfsm/handler.h"

#include <memory>

namespace lyr::jsglue
{

/// A state-machine handler that runs a stored script function with no arguments. Holds a reference on its
/// context while it lives.
class JSHFSMHandler : public lyr::hfsm::AbstractHandler, public JSHandler
{
public:
    JSHFSMHandler(Context* context, ::jsglue::CompiledFunction function);
    ~JSHFSMHandler() override;

    void invoke() override;

    /// Expires when the handler is destroyed.
    std::weak_ptr<const void> liveness() const { return m_alive; }

private:
    std::shared_ptr<const void> m_alive;
};

/// What a script holds for a state handler it added.
using HFSMHandlerHandle = LiveHandle<lyr::hfsm::AbstractHandler>;

} // namespace lyr::jsglue

LYR_DB_TYPENAME("lyr::jsglue::HFSMHandlerHandle", false, lyr::jsglue::HFSMHandlerHandle);
