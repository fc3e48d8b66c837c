// The code page's table lives at the top of the platform layer now; this name is kept so that
// code written against it still builds.
#pragma once

#include "platform/cp437.h"
