// require: a fuzz target's check, naming the broken condition before it aborts.
#pragma once

#include <cstdio>
#include <cstdlib>

#define require(condition)                                                         \
  do {                                                                             \
    if (!(condition)) {                                                            \
      std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                \
    }                                                                              \
  } while (false)
