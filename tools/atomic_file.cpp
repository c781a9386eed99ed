/*
 * Saves text by filling a fresh file beside the target, flushing it and renaming it into place.
 * write_file_atomically drives the helpers: create_temporary opens the file and write_all fills
 * it. The first failure skips the later steps, so the rename is reached only after every write,
 * the fsync and the close have succeeded.
 */
#include "atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace swath::tools {

namespace {

std::runtime_error write_error(const std::string& path, int error) {
  return std::runtime_error("cannot write " + path + ": " + std::strerror(error));
}

// Creates a new, empty file beside path that no one else is using; returns its descriptor.
int create_temporary(const std::filesystem::path& target, std::string& tempPath) {
  // A bare file name has an empty parent, so "." stands in; the file must share the target's file
  // system for rename to work.
  const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
  std::string stem = ".";
  stem += target.filename().string();
  stem += ".swath-" + std::to_string(getpid());
  for (int attempt = 0;; ++attempt) {
    tempPath = (dir / (stem + "-" + std::to_string(attempt))).string();
    // 0666 less the umask, as for any file the user creates.
    const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a taken name leads to another try, from -0 up to -100; other errors return at once with
    // errno set for the caller.
    if (fd >= 0 || errno != EEXIST || attempt == 100) return fd;
  }
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may accept fewer bytes than asked, so the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

void write_file_atomically(const std::string& path, std::initializer_list<std::string_view> parts) {
  std::string tempPath;
  const int fd = create_temporary(path, tempPath);
  if (fd < 0) throw write_error(path, errno);
  bool ok = true;
  for (std::string_view part : parts) ok = ok && write_all(fd, part);
  ok = ok && fsync(fd) == 0;
  // Saved now because close and unlink can overwrite errno.
  int error = ok ? 0 : errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(tempPath.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(tempPath.c_str());
    throw write_error(path, error);
  }
}

}  // namespace swath::tools
