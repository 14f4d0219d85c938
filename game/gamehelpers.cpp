#include "game/gamehelpers.h"
