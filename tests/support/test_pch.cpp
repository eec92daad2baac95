// The translation unit the test framework's precompiled header is made
// from (tests/CMakeLists.txt); the test executables reuse it.
#include <gtest/gtest.h>
