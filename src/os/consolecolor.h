#pragma once

namespace lyr::log
{

/// Console colours of the log's console target; NONE keeps the console's own colour.
enum Color : int
{
    NONE = 0,
    LIGHT_RED = 1,
    LIGHT_GREEN = 2,
    LIGHT_BLUE = 3,
    RED = 4,
    GREEN = 5,
    BLUE = 6,
    WHITE = 7,
    GRAY = 8,
    DARK_GRAY = 9,
    BLACK = 10,
    YELLOW = 11,
    DARK_YELLOW = 12,
    LIGHT_MAGENTA = 13,
    MAGENTA = 14,
    LIGHT_CYAN = 15,
    CYAN = 16
};

}
