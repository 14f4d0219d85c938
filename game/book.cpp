#include "game/book.h"
