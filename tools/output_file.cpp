#include "output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>

namespace swath::tools {

namespace {

namespace fs = std::filesystem;

std::runtime_error write_error(const std::string& path, int error) {
  return std::runtime_error("cannot write " + path + ": " + std::strerror(error));
}

bool write_all(int fd, const std::vector<std::string_view>& parts) {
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

// Where one output goes, decided before anything is written.
struct Destination {
  enum class Kind { stream, direct, replace } kind = Kind::replace;
  std::string path{};      // as given, for messages
  int fd = -1;             // stream: the descriptor written
  fs::path target{};       // direct: the path opened; replace: the file replaced
  bool exists = false;     // replace: whether the target exists
  struct stat old {};      // replace: the existing target
  std::string identity{};  // the same for two paths naming one file
};

std::string file_identity(const struct stat& info) {
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// The temporary of a replaced file is created in its directory, which must exist and take a new
// file: checked up front, so that a command can refuse its outputs before doing the work.
void check_directory(const Destination& d) {
  const fs::path dir = d.target.has_parent_path() ? d.target.parent_path() : ".";
  struct stat info;
  if (stat(dir.c_str(), &info) != 0) throw write_error(d.path, errno);
  if (!S_ISDIR(info.st_mode)) throw write_error(d.path, ENOTDIR);
  if (access(dir.c_str(), W_OK | X_OK) != 0) throw write_error(d.path, errno);
}

Destination stream(const std::string& path, int fd) {
  Destination d{.kind = Destination::Kind::stream, .path = path, .fd = fd};
  struct stat info;
  d.identity = fstat(fd, &info) == 0 ? file_identity(info) : "fd " + std::to_string(fd);
  return d;
}

Destination classify(const std::string& path) {
  if (path == "-") return stream("standard output", STDOUT_FILENO);
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    // A new file, possibly through a dangling link: named by where it will be.
    Destination d{.path = path, .target = final_target(path)};
    std::error_code error;
    fs::path where = fs::weakly_canonical(fs::absolute(d.target), error);
    if (error) where = fs::absolute(d.target).lexically_normal();
    d.identity = where.string();
    check_directory(d);
    return d;
  }
  // Our own standard streams are written as streams: replacing the file behind one would lose
  // what else is written to it, and a pipe behind one has no directory to put a temporary in.
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat ours;
    if (fstat(fd, &ours) == 0 && ours.st_dev == info.st_dev && ours.st_ino == info.st_ino) {
      return stream(path, fd);
    }
  }
  if (S_ISDIR(info.st_mode)) throw write_error(path, EISDIR);
  Destination d{.path = path, .target = path, .identity = file_identity(info)};
  if (!S_ISREG(info.st_mode)) {
    d.kind = Destination::Kind::direct;
    return d;
  }
  d.target = final_target(path);
  // Refused where writing the file in place would be refused (root may, as for cp).
  if (access(d.target.c_str(), W_OK) != 0) throw write_error(path, errno);
  check_directory(d);
  d.exists = true;
  d.old = info;
  return d;
}

std::vector<Destination> classify_all(const std::vector<std::string>& paths) {
  std::vector<Destination> out;
  for (const std::string& path : paths) {
    Destination d = classify(path);
    for (const Destination& other : out) {
      if (other.identity == d.identity) {
        throw std::runtime_error("cannot write " + path + ": the same file as the output " +
                                 other.path);
      }
    }
    out.push_back(std::move(d));
  }
  return out;
}

// The temporary files that exist, for the signal handler to remove. A slot is armed before its
// file is created and disarmed once the file is renamed or removed, so a signal arriving on any
// thread at any moment finds every temporary that may exist.
constexpr std::size_t kMaxTemporaries = 16;
struct TemporarySlot {
  std::atomic<int> armed{0};
  char name[PATH_MAX + 1];
};
std::array<TemporarySlot, kMaxTemporaries> temporaries;
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void remove_temporaries_and_die(int signal) {
  for (TemporarySlot& slot : temporaries) {
    if (slot.armed.load()) unlink(slot.name);
  }
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// Gives the temporary fd the old file's owner and group where the user may (root always) and
// then its permission bits, in that order: a change of owner clears the set-user-ID and
// set-group-ID bits, and so does a write by a user without CAP_FSETID. Where the owner (group)
// cannot be kept, the set-user-ID (set-group-ID) bit is dropped, as cp -p does, so that no one
// gains a set-ID file of another owner. False (with errno) on failure.
bool keep_owner_and_mode(int fd, const struct stat& old) {
  (void)!fchown(fd, old.st_uid, old.st_gid);
  struct stat now;
  if (fstat(fd, &now) != 0) return false;
  mode_t mode = old.st_mode & 07777;
  if (now.st_uid != old.st_uid) mode &= ~S_ISUID;
  if (now.st_gid != old.st_gid) mode &= ~S_ISGID;
  return fchmod(fd, mode) == 0;
}

// Past the file-size limit (ulimit -f) a write raises SIGXFSZ, whose default action ends the
// process and leaves the temporary behind. Held back on the writing thread, the write fails with
// EFBIG instead and is reported as any other failure; what the writes raised is discarded.
class FileSizeSignalHeld {
 public:
  FileSizeSignalHeld() {
    sigemptyset(&xfsz_);
    sigaddset(&xfsz_, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &xfsz_, &old_);
  }
  ~FileSizeSignalHeld() {
    if (sigismember(&old_, SIGXFSZ)) return;  // held by the caller: left as it was
    const timespec now{};
    while (sigtimedwait(&xfsz_, nullptr, &now) == SIGXFSZ) {
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  FileSizeSignalHeld(const FileSizeSignalHeld&) = delete;
  FileSizeSignalHeld& operator=(const FileSizeSignalHeld&) = delete;

 private:
  sigset_t xfsz_, old_;
};

// The temporaries of one write_output_files call, removed by the destructor unless renamed;
// the signal handler is installed for the call's duration, for each signal not ignored on
// entry: a signal ignored at start (nohup, a shell's background job) stays ignored.
class Temporaries {
 public:
  Temporaries() {
    struct sigaction action {};
    action.sa_handler = remove_temporaries_and_die;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals) sigaddset(&action.sa_mask, s);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
      sigaction(kSignals[i], nullptr, &old_[i]);
      installed_[i] = (old_[i].sa_flags & SA_SIGINFO) != 0 || old_[i].sa_handler != SIG_IGN;
      if (installed_[i]) sigaction(kSignals[i], &action, nullptr);
    }
  }
  ~Temporaries() {
    for (std::size_t i = 0; i < used_; ++i) {
      if (temporaries[i].armed.load()) {
        unlink(temporaries[i].name);
        temporaries[i].armed.store(0);
      }
    }
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
      if (installed_[i]) sigaction(kSignals[i], &old_[i], nullptr);
    }
  }
  Temporaries(const Temporaries&) = delete;
  Temporaries& operator=(const Temporaries&) = delete;

  // Writes the parts to a new temporary beside d.target, with the old file's permission bits;
  // returns its slot. Throws, leaving nothing, on failure.
  std::size_t write(const Destination& d, const std::vector<std::string_view>& parts) {
    if (used_ == kMaxTemporaries) throw std::invalid_argument("write_output_files: too many files");
    const std::size_t slot = used_++;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
      const std::string name = temporary_name(d.target, attempt);
      if (name.size() > PATH_MAX) throw write_error(d.path, ENAMETOOLONG);
      arm(slot, name);
      // 0666 less the umask, as for any file the user creates; an old file's bits below.
      fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) {
        const int error = errno;
        temporaries[slot].armed.store(0);  // not ours: someone else's file or none
        if (error != EEXIST || attempt == 100) throw write_error(d.path, error);
      }
    }
    bool ok =
        write_all(fd, parts) && (!d.exists || keep_owner_and_mode(fd, d.old)) && fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
      ok = false;
      error = errno;
    }
    if (!ok) throw write_error(d.path, error);  // the destructor removes it
    return slot;
  }

  // Renames the temporary of `slot` over target; false (with errno) on failure.
  bool rename_over(std::size_t slot, const fs::path& target) {
    if (rename(temporaries[slot].name, target.c_str()) != 0) return false;
    temporaries[slot].armed.store(0);
    return true;
  }

 private:
  static void arm(std::size_t slot, const std::string& name) {
    temporaries[slot].armed.store(0);
    std::memcpy(temporaries[slot].name, name.c_str(), name.size() + 1);
    temporaries[slot].armed.store(1);
  }

  // ".<name>.swath-<pid>-<n>" beside target, the name shortened to keep within NAME_MAX.
  static std::string temporary_name(const fs::path& target, int attempt) {
    const std::string suffix = ".swath-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    std::string name = target.filename().string();
    name.resize(std::min<std::size_t>(name.size(), NAME_MAX - 1 - suffix.size()));
    const fs::path dir = target.has_parent_path() ? target.parent_path() : ".";
    return (dir / ("." + name + suffix)).string();
  }

  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction old_[std::size(kSignals)];
  bool installed_[std::size(kSignals)] = {};
  std::size_t used_ = 0;
};

void write_directly(const Destination& d, const std::vector<std::string_view>& parts) {
  if (d.kind == Destination::Kind::stream) {
    if (!write_all(d.fd, parts)) throw write_error(d.path, errno);
    return;
  }
  // Opening a FIFO waits for its reader; a signal that interrupts the wait (one the command
  // handles, or under qemu-user any signal) is no failure.
  int fd;
  do {
    fd = open(d.target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw write_error(d.path, errno);
  if (!write_all(fd, parts)) {
    const int error = errno;
    close(fd);
    throw write_error(d.path, error);
  }
  if (close(fd) != 0) throw write_error(d.path, errno);
}

std::string path_list(const std::vector<const Destination*>& ds) {
  std::string out;
  for (const Destination* d : ds) out += (out.empty() ? "" : ", ") + d->path;
  return out;
}

// One call at a time: the temporaries' slots are shared with the signal handler.
std::mutex writing;

}  // namespace

void check_output_paths(const std::vector<std::string>& paths) { classify_all(paths); }

bool names_standard_output(const std::string& path) {
  try {
    const Destination d = classify(path);
    return d.kind == Destination::Kind::stream && d.fd == STDOUT_FILENO;
  } catch (const std::runtime_error&) {
    return false;  // writing it will say why
  }
}

void write_output_files(const std::vector<OutputFile>& outputs) {
  const std::lock_guard lock(writing);
  std::vector<std::string> paths;
  for (const OutputFile& o : outputs) paths.push_back(o.path);
  const std::vector<Destination> destinations = classify_all(paths);

  const FileSizeSignalHeld fileSizeSignal;
  Temporaries temporaries;
  std::vector<std::pair<const Destination*, std::size_t>> replaced;  // with their slots
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (destinations[i].kind == Destination::Kind::replace) {
      replaced.emplace_back(&destinations[i], temporaries.write(destinations[i], outputs[i].parts));
    }
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (destinations[i].kind != Destination::Kind::replace) {
      write_directly(destinations[i], outputs[i].parts);
    }
  }
  for (std::size_t k = 0; k < replaced.size(); ++k) {
    const auto& [d, slot] = replaced[k];
    if (temporaries.rename_over(slot, d->target)) continue;
    std::string message = write_error(d->path, errno).what();
    std::vector<const Destination*> done, left;
    for (std::size_t j = 0; j < replaced.size(); ++j) {
      (j < k ? done : left).push_back(replaced[j].first);
    }
    if (!done.empty()) {
      message += "; already replaced: " + path_list(done) + "; not replaced: " + path_list(left);
    }
    throw std::runtime_error(message);
  }
}

void write_output_file(const std::string& path, std::initializer_list<std::string_view> parts) {
  write_output_files({{path, std::vector<std::string_view>(parts)}});
}

}  // namespace swath::tools
