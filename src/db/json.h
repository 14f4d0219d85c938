#pragma once

// The one place that configures picojson: every unit that uses picojson includes this header
// instead of <picojson.h>, so that all of them see the same value type.

#if defined(PICOJSON_USE_INT64)
#error "Numbers are doubles in every JSON value: do not define PICOJSON_USE_INT64"
#endif

// Numbers are written with "." and read back through the thread's numeric locale, which
// parse_string pins to "C" for the duration of a parse.
#if defined(PICOJSON_USE_LOCALE) && PICOJSON_USE_LOCALE != 1
#error "picojson must be built with PICOJSON_USE_LOCALE 1 everywhere"
#endif
#ifndef PICOJSON_USE_LOCALE
#define PICOJSON_USE_LOCALE 1
#endif

#include <picojson.h>
