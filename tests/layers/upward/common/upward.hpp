// A file of the lowest layer that includes the run, above it: the layer check must refuse it.
#pragma once

#include "run/run_program.hpp"
