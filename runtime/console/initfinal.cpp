// The module table of the five programs: the core module first, the console
// driver last.
#include "console/crt.h"
#include "core/frame.h"

TInitFinalTable INITFINAL = {
    4,
    0,
    {
        {InitSystemModule, nullptr},
        {InitResourceModule, nullptr},
        {nullptr, FinalizeResourceStringModule},
        {InitCrtModule, nullptr},
    },
};
