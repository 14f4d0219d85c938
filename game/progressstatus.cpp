#include "game/progressstatus.h"
