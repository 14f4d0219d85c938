#include "utils/cp1251.h"
