#include "game/jsonwriter.h"
