#include "game/keymapping.h"
