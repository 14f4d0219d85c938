#include "utils/resourcetransferprocess.h"
