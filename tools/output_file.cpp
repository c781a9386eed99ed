#include "output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace swath::tools {

namespace {

namespace fs = std::filesystem;

std::runtime_error write_error(const std::string& path, int error) {
  return std::runtime_error("cannot write " + path + ": " + std::strerror(error));
}

bool write_all(int fd, std::initializer_list<std::string_view> parts) {
  for (std::string_view bytes : parts) {
    while (!bytes.empty()) {
      const ssize_t n = write(fd, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  return true;
}

// The file a chain of symbolic links ends at (path itself when it is not a link); it need not
// exist. Throws for a loop.
fs::path final_target(const std::string& path) {
  fs::path at = path;
  for (int hops = 0;; ++hops) {
    struct stat info;
    if (lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
    if (hops == 40) throw write_error(path, ELOOP);
    std::error_code error;
    const fs::path next = fs::read_symlink(at, error);
    if (error) throw write_error(path, error.value());
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
}

// The temporary file being written, for the signal handler to remove.
char pendingTemporary[PATH_MAX + 1];
volatile sig_atomic_t temporaryPending = 0;

extern "C" void remove_temporary_and_die(int signal) {
  if (temporaryPending) unlink(pendingTemporary);
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// Removes the temporary file on the signals that end a command run by hand, while it exists.
// The signals are held back from before the file is created until the handler knows its name,
// so that none can end the command in between and leave the file behind.
class TemporaryGuard {
 public:
  // Holds the signals back; `created` hands them the temporary's name once it exists.
  TemporaryGuard() {
    sigset_t held;
    sigemptyset(&held);
    for (int s : kSignals) sigaddset(&held, s);
    pthread_sigmask(SIG_BLOCK, &held, &mask_);
    struct sigaction action {};
    action.sa_handler = remove_temporary_and_die;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &old_[i]);
  }
  // Called once the temporary exists (or failed to): a signal held back meanwhile arrives now.
  void created(const std::string& path) {
    std::memcpy(pendingTemporary, path.c_str(), path.size() + 1);
    temporaryPending = 1;
    release();
  }
  ~TemporaryGuard() {
    temporaryPending = 0;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &old_[i], nullptr);
    release();
  }
  TemporaryGuard(const TemporaryGuard&) = delete;
  TemporaryGuard& operator=(const TemporaryGuard&) = delete;

 private:
  void release() {
    if (released_) return;
    released_ = true;
    pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
  }

  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction old_[std::size(kSignals)];
  sigset_t mask_;
  bool released_ = false;
};

// ".<name>.swath-<pid>-<n>" beside target, the name shortened to keep within NAME_MAX.
std::string temporary_name(const fs::path& target, int attempt) {
  const std::string suffix = ".swath-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
  std::string name = target.filename().string();
  name.resize(std::min<std::size_t>(name.size(), NAME_MAX - 1 - suffix.size()));
  const fs::path dir = target.has_parent_path() ? target.parent_path() : ".";
  return (dir / ("." + name + suffix)).string();
}

void replace_file(const std::string& path, const fs::path& target,
                  std::initializer_list<std::string_view> parts) {
  struct stat old;
  const bool exists = stat(target.c_str(), &old) == 0;
  std::string temp;
  int fd = -1;
  TemporaryGuard guard;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = temporary_name(target, attempt);
    if (temp.size() > PATH_MAX) throw write_error(path, ENAMETOOLONG);
    // 0666 less the umask, as for any file the user creates; an old file's bits below.
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) throw write_error(path, errno);
  }
  guard.created(temp);
  bool ok = !exists || fchmod(fd, old.st_mode & 07777) == 0;
  if (ok && exists) (void)!fchown(fd, old.st_uid, old.st_gid);  // kept where allowed
  ok = ok && write_all(fd, parts) && fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    throw write_error(path, error);
  }
}

void write_directly(const std::string& path, int fd,
                    std::initializer_list<std::string_view> parts) {
  if (!write_all(fd, parts)) throw write_error(path, errno);
}

}  // namespace

void write_output_file(const std::string& path, std::initializer_list<std::string_view> parts) {
  if (path == "-") return write_directly("standard output", STDOUT_FILENO, parts);
  const fs::path target = final_target(path);
  struct stat info;
  if (stat(target.c_str(), &info) != 0 || S_ISREG(info.st_mode)) {
    return replace_file(path, target, parts);
  }
  if (S_ISDIR(info.st_mode)) throw write_error(path, EISDIR);
  const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw write_error(path, errno);
  try {
    write_directly(path, fd, parts);
  } catch (...) {
    close(fd);
    throw;
  }
  if (close(fd) != 0) throw write_error(path, errno);
}

}  // namespace swath::tools
