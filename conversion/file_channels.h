// conversion/file_channels.h - the channel numbers of the conversion's files.
#pragma once

#include <cstdint>

constexpr int32_t OUTPUT_CHANNEL = 12;  // the OBJ file
constexpr int32_t INPUT_CHANNEL = 13;   // the Inventor file
