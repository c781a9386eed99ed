// Writing output files the way users expect of a command that replaces its output.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace swath::tools {

struct OutputFile {
  std::string path;
  std::vector<std::string_view> parts;  // written in order
};

// Writes every output to its path:
// - "-", and any path that names this process's standard output or standard error (such as
//   /dev/stdout or /proc/self/fd/1, whatever the stream is), is written to that stream;
// - a regular file, a new file, or a symbolic link to either is replaced: the parts go to a
//   temporary file beside the link's final target, renamed over the target once all of it is
//   on disk (readers see the old file or the whole new one), keeping the old file's owner and
//   group where the user may set them (root may) and its permission bits, the set-user-ID and
//   set-group-ID bits only with the owner and group they belong to; an existing file that may
//   not be written (access(W_OK) refuses it) is refused, and so is a file whose directory does
//   not exist or does not take a new file;
// - anything else (a device, a FIFO) is written directly.
// Several outputs are all or nothing as far as the system allows: every temporary is written
// before any file is replaced, and a failure before the renames replaces none. Only a failed
// rename can leave some replaced; its message says which. Temporaries are removed on failure
// (a file beyond the file-size limit fails with EFBIG: SIGXFSZ is held back on this thread
// while writing) and on SIGINT, SIGTERM or SIGHUP, whichever thread the signal reaches, unless
// the signal was ignored on entry (it then stays ignored). Two outputs naming the same file are
// refused. Throws std::runtime_error naming the path and the reason.
void write_output_files(const std::vector<OutputFile>& outputs);
void write_output_file(const std::string& path, std::initializer_list<std::string_view> parts);

// The checks write_output_files makes before it writes anything (a directory, a file that may
// not be written, a missing or unwritable directory, a link loop, two paths naming the same
// file), so that a command can refuse its outputs before doing the work.
void check_output_paths(const std::vector<std::string>& paths);

// Whether path is written to this process's standard output ("-", /dev/stdout, ...): a command
// whose report goes there prints its human-readable text to standard error instead.
bool names_standard_output(const std::string& path);

}  // namespace swath::tools
