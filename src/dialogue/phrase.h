#pragma once

// The phrase record lives with the database's value encodings, which read and write it.
#include "db/dialoguephrase.h"
