/*
 * Passes as soon as the test program compiles, links against GoogleTest and runs.
 */
#include <gtest/gtest.h>
TEST(EndToEndSmoke, Builds) { SUCCEED(); }
