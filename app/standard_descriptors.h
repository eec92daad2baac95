// app/standard_descriptors.h - descriptors 0, 1 and 2 made safe to rely on.
#pragma once

#include <optional>

// Which standard descriptors were found closed (and are now /dev/null).
struct ClosedDescriptors {
  bool input = false;
  bool output = false;
  bool error = false;
};

// A closed descriptor 0, 1 or 2 would be taken by the next file opened, an
// OBJ file among them, and what is meant for standard output or error would
// be written into it. Opens each closed one on /dev/null and says which
// were closed (the batch converter refuses to write an OBJ into a closed
// standard output); nothing when that cannot be done. Called first thing,
// before anything else is opened.
std::optional<ClosedDescriptors> OpenClosedStandardDescriptors();
