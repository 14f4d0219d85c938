#include "utils/rand15.h"
