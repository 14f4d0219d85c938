#include "game/config.h"
