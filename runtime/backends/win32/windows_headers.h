// The system's own headers, as the Windows backend files take them: after
// core/platform.h (whose constants the system declares as macros of the same
// names and values), and without the parts and macros we do not use.
#pragma once

#include "core/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
