// app/standard_descriptors.h - descriptors 0, 1 and 2 made safe to rely on.
#pragma once

// A closed descriptor 0, 1 or 2 would be taken by the next file opened, an
// OBJ file among them, and what is meant for standard output or error would
// be written into it. Opens each closed one on /dev/null; false when that
// cannot be done. Called first thing, before anything else is opened.
bool OpenClosedStandardDescriptors();
