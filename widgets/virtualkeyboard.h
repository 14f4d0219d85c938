// Stand-in until subsystem 19: the on-screen keyboard's script registration (nothing to register); it leaves out the keyboard itself.
#pragma once

#include <string>

namespace lyr::jsglue
{
class Context;
}

namespace widgets
{

/// The on-screen keyboard of the highscore name entry.
class VirtualKeyboard
{
public:
    VirtualKeyboard();
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;
    ~VirtualKeyboard();

    /// Registers the keyboard's script API; false with a text in error on failure.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);
};

} // namespace widgets
