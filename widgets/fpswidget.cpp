#include "widgets/fpswidget.h"
