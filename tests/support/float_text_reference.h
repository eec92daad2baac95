// tests/support/float_text_reference.h - the float text form built from two
// snprintf passes ("% .6E", then the fixed form with the digits it needs),
// the reference that FloatText must match byte for byte.
#pragma once

#include "runtime/text.h"

Text FloatTextReference(float value);
