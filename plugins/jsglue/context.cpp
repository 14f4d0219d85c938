#include "plugins/jsglue/context.h"

#include "jsglue/classbinding.h"
#include "jsglue/variants.h"

namespace lyr::jsglue
{

Context::Context(const lyr::os::Clock* clock) : ::jsglue::Context(clock)
{
}

Context::~Context()
{
    m_destroying = true;
    destroyHeap();
}

void Context::delRef()
{
    if (!m_destroying) {
        lyr::RefCountable::delRef();
    }
}

bool Context::addClassBinding(const std::string& name, ::jsglue::ClassBinding* binding)
{
    if (!::jsglue::Context::addClassBinding(name, binding)) {
        return false;
    }
    const std::string pointer_name = name + " *";
    if (name.size() < 2 || name.compare(name.size() - 2, 2, " *") != 0) {
        if (!getClassBinding(pointer_name)) {
            auto* copy = new ::jsglue::ClassBinding(*binding);
            if (!::jsglue::Context::addClassBinding(pointer_name, copy)) {
                delete copy;
            }
        }
    }
    return true;
}

void Context::wrapValue(lyr::db::Variant* variant, bool bound)
{
    WrapValue::perform(this, variant, bound);
}

} // namespace lyr::jsglue
