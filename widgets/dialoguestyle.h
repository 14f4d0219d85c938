#pragma once

namespace lyr
{
class Renderer;
}

namespace widgets
{

class DialogueAppearance;

/// The settings of one speech box look, given by scripts; builds the look on request.
class DialogueStyle
{
public:
    DialogueStyle() = default;
    DialogueStyle(const DialogueStyle&) = delete;
    DialogueStyle& operator=(const DialogueStyle&) = delete;
    virtual ~DialogueStyle();

    /// A new look built from the current settings; the caller owns it.
    virtual DialogueAppearance* toAppearance(lyr::Renderer* renderer) = 0;
};

} // namespace widgets
