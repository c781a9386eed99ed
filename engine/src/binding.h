// Binding a loaded image to the engine's host functions.
#pragma once

#include <string>

#include "swath/engine.h"

namespace swath::internal {

// Calls the image's swath_initialize with the engine's resolver, then swath_setup_abort, unless
// the image is already bound. Throws Error when the image lacks either function.
void bind_image(void* handle, const std::string& path);

}  // namespace swath::internal
