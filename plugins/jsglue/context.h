#pragma once

#include "jsglue/context.h"

#include "core/refcountable.h"
#include "db/dbtypename.h"

namespace lyr::jsglue
{

/// The engine's script context: the binding context with the engine's value-wrapping policy, class bindings
/// stored under the type name and the pointer type name, and a reference count that listeners and adapters hold.
/// The script library, file helpers and exposures are added by the engine script context's own unit.
class Context : public ::jsglue::Context, public lyr::RefCountable
{
public:
    explicit Context(const lyr::os::Clock* clock = nullptr);
    /// Destroys the heap first; references released meanwhile (by finalizers) are ignored.
    ~Context() override;

    /// Ignored while the context is being destroyed.
    void delRef() override;

    /// Also stores a copy under the pointer type name (name followed by " *") when that is free.
    bool addClassBinding(const std::string& name, ::jsglue::ClassBinding* binding) override;

protected:
    void wrapValue(lyr::db::Variant* variant, bool bound) override;

private:
    bool m_destroying = false;
};

} // namespace lyr::jsglue

LYR_DB_TYPENAME("lyr::jsglue::Context", false, lyr::jsglue::Context);
