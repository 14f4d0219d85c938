#pragma once

#include "core/color.h"
#include "core/lyrstring.h"
#include "core/vector.h"

#include <cstdint>

namespace lyr
{
class Font;
}

namespace widgets
{

/// What the HUD shares with its rows: fonts, colours, spacings and the two x positions its layout computes. The
/// HUD alone writes it; the rows keep a pointer and read it whenever they lay out or draw.
struct HUDLayoutSettings
{
    /// Not owned: a resource of the renderer's trees.
    lyr::Font* font = nullptr;
    uint32_t font_size = 0;
    lyr::AColor text_color = lyr::AColor(0, 0, 0, 0);
    lyr::AColor warning_color = lyr::AColor(0, 0, 0, 0);
    /// Put in front of the count when a row shows one icon and a number.
    lyr::String count_prefix;
    /// Between the time caption and its seconds.
    double line_spacing = 0.0;
    /// Between icons, and between the last icon and the count.
    double gap = 0.0;
    /// How far an icon's top lies below its row's top.
    double drop = 0.0;
    /// Left edge of the row captions.
    double caption_x = 0.0;
    /// Where the row values begin.
    double value_x = 0.0;
};

} // namespace widgets
