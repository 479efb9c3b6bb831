// A stage's file that calls the system itself: the layer check must refuse <unistd.h> (only the
// sides may include it) and let <string>, the standard library's, through.
#pragma once

#include <unistd.h>

#include <string>
