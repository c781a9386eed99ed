// All-or-nothing file writes.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace swath::tools {

// Writes the parts, in order, to a temporary file in path's directory and renames it over path
// once all of it is on disk: readers see the old file or the whole new one, never part of it.
// On failure the temporary file is removed, path is left as it was, and std::runtime_error
// names path and the reason.
void write_file_atomically(const std::string& path, std::initializer_list<std::string_view> parts);

}  // namespace swath::tools
