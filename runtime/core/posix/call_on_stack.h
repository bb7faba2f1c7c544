// The call of the program body on its own stack, one file per processor
// architecture (call_on_stack_<architecture>.cpp).
#pragma once

#include "core/frame.h"

// Calls the body with the frame pointer cleared, on the stack that ends at
// top, or, when top is nullptr, on the current stack below this routine's
// red zone, so that the body's frame record links to nil either way.
void CallOnStack(void* top, TProcedure body);
