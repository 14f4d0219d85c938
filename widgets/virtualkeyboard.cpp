#include "widgets/virtualkeyboard.h"

namespace widgets
{

VirtualKeyboard::VirtualKeyboard() = default;

VirtualKeyboard::~VirtualKeyboard() = default;

bool VirtualKeyboard::tryInitContext(lyr::jsglue::Context&, std::string&)
{
    return true;
}

} // namespace widgets
