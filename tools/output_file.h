// Writing an output file the way users expect of a command that replaces its output.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace swath::tools {

// Writes the parts, in order, to path:
// - "-" is standard output;
// - a regular file, a new file, or a symbolic link to either is replaced all-or-nothing: the
//   parts go to a temporary file beside the link's final target, which is renamed over the
//   target once all of it is on disk (readers see the old file or the whole new one), keeping
//   the old file's permission bits; the temporary is removed on failure and on SIGINT, SIGTERM
//   or SIGHUP;
// - anything else (a device, a FIFO, /dev/stdout) is written directly.
// Throws std::runtime_error naming path and the reason.
void write_output_file(const std::string& path, std::initializer_list<std::string_view> parts);

}  // namespace swath::tools
