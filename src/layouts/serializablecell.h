#pragma once

// The plain record of one cell and its JSON encoding live in the database layer; the layouts
// area uses them from there.
#include "db/layoutrecords.h"
#include "db/valueencodings.h"
