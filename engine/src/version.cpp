// The version the engine was built as, for a host to compare with the headers it compiled with.
#include "swath/engine.h"

namespace swath {

const char* swath_version(void) { return SWATH_VERSION_STRING; }

}  // namespace swath
