// Where the swath command's output goes: files replaced all-or-nothing through links with their
// permissions kept, several files all or nothing, devices and FIFOs written in place, "-" and
// paths naming our standard streams written as the stream, long names, and no temporary file
// left behind by a failure or a signal, with the engine's workers alive.
#include "output_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "scratch_dir_test_base.h"
#include "support/test_support.h"
#include "swath/engine.h"

namespace {

namespace fs = std::filesystem;
using swath::test::read_text;
using swath::test::run_in_child;
using swath::test::wait_for_child;
using swath::test::wait_until;
using swath::tools::OutputFile;
using swath::tools::write_output_file;
using swath::tools::write_output_files;

using OutputFileTest = swath::test::ScratchDirTest;

// The message of the runtime_error that writing throws; empty when it succeeds.
template <class Write>
std::string failure_of(Write&& write) {
  try {
    write();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST_F(OutputFileTest, ReplacesFilesThroughLinksKeepingTheirPermissions) {
  std::ofstream(path("private")) << "old";
  chmod(path("private").c_str(), 0600);
  fs::create_symlink("private", path("link"));
  fs::create_symlink("link", path("link-to-link"));
  fs::create_symlink("new-target", path("dangling"));
  const mode_t umask_bits = umask(0);
  umask(umask_bits);
  const struct {
    const char* written;  // the path given
    const char* file;     // the regular file that must hold the output
    mode_t mode;          // its permission bits afterwards
  } cases[] = {
      {"dangling", "new-target", 0666 & ~umask_bits},  // creates the link's target
      {"private", "private", 0600},
      {"link", "private", 0600},
      {"link-to-link", "private", 0600},
  };
  const std::set<std::string> names{"private", "link", "link-to-link", "dangling", "new-target"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    write_output_file(path(c.written), {"new ", c.written});
    EXPECT_EQ(read_text(path(c.file)), std::string("new ") + c.written);
    EXPECT_EQ(fs::status(path(c.file)).permissions(), static_cast<fs::perms>(c.mode));
    for (const char* link : {"link", "link-to-link", "dangling"})
      EXPECT_TRUE(fs::is_symlink(path(link)));
    EXPECT_EQ(files(), names);  // no temporary left
  }
}

TEST_F(OutputFileTest, WritesDevicesAndFifosInPlace) {
  write_output_file("/dev/null", {"nothing"});
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = read_text(path("fifo")); });
  const std::string failure = failure_of([&] {
    write_output_file(path("fifo"), {"through ", "the fifo"});
  });
  EXPECT_EQ(failure, "");
  if (!failure.empty()) close(open(path("fifo").c_str(), O_WRONLY | O_NONBLOCK));  // frees it
  reader.join();
  EXPECT_EQ(received, "through the fifo");
  EXPECT_TRUE(fs::is_fifo(path("fifo")));
  EXPECT_EQ(files(), std::set<std::string>{"fifo"});
}

// "-" and every path naming our standard output are written as the stream, whether it is a
// file (written where it stands, never replaced) or a pipe (which has no directory for a
// temporary).
TEST_F(OutputFileTest, StandardOutputIsWrittenAsTheStream) {
  const int saved = dup(STDOUT_FILENO);
  for (const char* name : {"-", "/dev/stdout", "/proc/self/fd/1"}) {
    SCOPED_TRACE(name);
    const int file = open(path("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_EQ(write(file, "before ", 7), 7);
    dup2(file, STDOUT_FILENO);
    const std::string toFile = failure_of([&] { write_output_file(name, {"to ", "stdout"}); });
    const ssize_t after = write(STDOUT_FILENO, " after", 6);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    dup2(ends[1], STDOUT_FILENO);
    const std::string toPipe = failure_of([&] { write_output_file(name, {"to a pipe"}); });
    dup2(saved, STDOUT_FILENO);
    close(ends[1]);
    close(file);
    EXPECT_EQ(toFile, "");
    EXPECT_EQ(toPipe, "");
    EXPECT_EQ(after, 6);
    char piped[64] = {};
    EXPECT_EQ(read(ends[0], piped, sizeof piped), 9);
    close(ends[0]);
    EXPECT_EQ(std::string(piped), "to a pipe");
    EXPECT_EQ(read_text(path("stdout")), "before to stdout after");
    EXPECT_EQ(files(), std::set<std::string>{"stdout"});
  }
  close(saved);
}

TEST_F(OutputFileTest, LongNamesWork) {
  const std::string name(255, 'n');  // NAME_MAX
  write_output_file(path(name), {"long"});
  EXPECT_EQ(read_text(path(name)), "long");
  EXPECT_EQ(files(), std::set<std::string>{name});
}
// Each is refused by the checks a command makes before its work, and by the write itself.
TEST_F(OutputFileTest, FailuresNameThePathAndLeaveNothing) {
  fs::create_directory(path("dir"));
  fs::create_symlink("loop", path("loop"));
  fs::create_symlink("missing/out", path("dangling"));
  std::ofstream(path("file")) << "x";
  const struct {
    std::string target, reason;
  } cases[] = {
      {path("dir"), "Is a directory"},
      {path("missing/out"), "No such file or directory"},
      {path("dangling"), "No such file or directory"},  // to a new file in a missing directory
      {path("file/out"), "Not a directory"},
      {path("loop"), "Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const std::string expected = "cannot write " + c.target + ": " + c.reason;
    EXPECT_EQ(failure_of([&] { swath::tools::check_output_paths({c.target}); }), expected);
    EXPECT_EQ(failure_of([&] { write_output_file(c.target, {"x"}); }), expected);
  }
  EXPECT_EQ(files(), (std::set<std::string>{"dir", "loop", "dangling", "file"}));
}

// Every temporary is written before any file is replaced: with an output beyond the file-size
// limit (a full disk as far as the writer sees), no old file changes and no temporary is left.
TEST_F(OutputFileTest, SeveralOutputsAreAllOrNothing) {
  const std::string big(4096, 'x');
  const struct {
    const char* what;
    std::vector<std::string_view> first, second;  // the second empty: a single output
  } cases[] = {
      {"one output beyond the limit", {big}, {}},
      {"the second of two beyond the limit", {"small"}, {"header", big}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(path("a")) << "old a";
    std::ofstream(path("b")) << "old b";
    // SIGXFSZ as a shell user has it: its default action would end the process.
    EXPECT_EQ(run_in_child([&] {
                signal(SIGXFSZ, SIG_DFL);
                const rlimit limit{1024, 1024};
                setrlimit(RLIMIT_FSIZE, &limit);
                std::vector<OutputFile> outputs{{path("a"), c.first}};
                if (!c.second.empty()) outputs.push_back({path("b"), c.second});
                EXPECT_EQ(
                    failure_of([&] { write_output_files(outputs); }),
                    "cannot write " + path(c.second.empty() ? "a" : "b") + ": File too large");
              }),
              0);
    EXPECT_EQ(read_text(path("a")), "old a");
    EXPECT_EQ(read_text(path("b")), "old b");
    EXPECT_EQ(files(), (std::set<std::string>{"a", "b"}));
  }
}

TEST_F(OutputFileTest, RefusesTwoOutputsNamingOneFile) {
  std::ofstream(path("a")) << "old";
  fs::create_symlink("a", path("link"));
  const struct {
    std::string first, second;
  } cases[] = {
      {path("a"), path("link")},                // an existing file, through a link
      {path("new"), dir_.string() + "/./new"},  // a new file, spelled two ways
      {"-", "/dev/stdout"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    const std::string failure = failure_of([&] {
      write_output_files({{c.first, {"one"}}, {c.second, {"two"}}});
    });
    EXPECT_EQ(failure, "cannot write " + c.second + ": the same file as the output " +
                           (c.first == "-" ? "standard output" : c.first));
    EXPECT_EQ(read_text(path("a")), "old");
    EXPECT_EQ(files(), (std::set<std::string>{"a", "link"}));
  }
}

// As a user other than the files' owner: an existing file the user may not write is refused
// (root, which may write it, replaces it, as cp does), and a rename refused after another
// output was replaced says which one was.
TEST_F(OutputFileTest, PermissionRefusalsSayWhatWasReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to own files another user then writes over";
  std::ofstream(path("readonly")) << "old";
  chmod(path("readonly").c_str(), 0444);
  std::ofstream(path("roots")) << "old";
  chmod(path("roots").c_str(), 0666);
  const struct {
    const char* what;
    mode_t dirMode;
    std::vector<std::string> paths;
    std::string failure;
    bool upFront;  // refused by the checks before the work, too
  } cases[] = {
      {"read-only file",
       0777,
       {path("readonly")},
       "cannot write " + path("readonly") + ": Permission denied",
       true},
      {"new file in a directory that takes none",
       0555,
       {path("new")},
       "cannot write " + path("new") + ": Permission denied",
       true},
      {"writable file in a directory that takes no temporary",
       0555,
       {path("roots")},
       "cannot write " + path("roots") + ": Permission denied",
       true},
      // In a sticky directory another owner's file cannot be renamed over.
      {"second rename refused",
       01777,
       {path("mine"), path("roots")},
       "cannot write " + path("roots") + ": Operation not permitted; already replaced: " +
           path("mine") + "; not replaced: " + path("roots"),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    chmod(dir_.c_str(), c.dirMode);
    EXPECT_EQ(run_in_child([&] {
                ASSERT_TRUE(setgid(65534) == 0 && setuid(65534) == 0);
                std::vector<OutputFile> outputs;
                for (const std::string& p : c.paths) outputs.push_back({p, {"new"}});
                if (c.upFront) {
                  EXPECT_EQ(failure_of([&] { swath::tools::check_output_paths(c.paths); }),
                            c.failure);
                }
                EXPECT_EQ(failure_of([&] { write_output_files(outputs); }), c.failure);
              }),
              0);
    EXPECT_EQ(read_text(path("readonly")), "old");
    EXPECT_EQ(read_text(path("roots")), "old");
    fs::remove(path("mine"));
    EXPECT_EQ(files(), (std::set<std::string>{"readonly", "roots"}));
  }
  chmod(dir_.c_str(), 0700);
}

// A replaced file keeps its owner, group and every permission bit, special bits included,
// where the user may set them: root always; another user keeps the set-user-ID (set-group-ID)
// bit only when the new file keeps the owner (group) it belongs to, as cp -p does.
TEST_F(OutputFileTest, ReplacingKeepsOwnerGroupAndEveryModeBit) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files owners and set-ID bits";
  constexpr uid_t kNobody = 65534;
  chmod(dir_.c_str(), 0777);
  const struct {
    bool asNobody;  // written by uid and gid 65534 (no other groups), else by root
    mode_t mode;
    uid_t uid;
    gid_t gid;
    mode_t modeAfter;
    uid_t uidAfter;
    gid_t gidAfter;
  } cases[] = {
      {false, 0640, 0, 0, 0640, 0, 0},
      {false, 0755, kNobody, kNobody, 0755, kNobody, kNobody},
      {false, 01755, kNobody, 0, 01755, kNobody, 0},
      {false, 02755, 0, kNobody, 02755, 0, kNobody},
      {false, 04755, kNobody, kNobody, 04755, kNobody, kNobody},
      {false, 06755, kNobody, kNobody, 06755, kNobody, kNobody},
      {false, 07777, 0, kNobody, 07777, 0, kNobody},
      {false, 0000, kNobody, kNobody, 0000, kNobody, kNobody},
      {true, 06755, kNobody, kNobody, 06755, kNobody, kNobody},
      {true, 04700, kNobody, kNobody, 04700, kNobody, kNobody},
      {true, 02750, kNobody, kNobody, 02750, kNobody, kNobody},
      {true, 01644, kNobody, kNobody, 01644, kNobody, kNobody},
      // Another owner's writable file: the owner cannot be kept, so neither is its set-user-ID
      // bit; the group is one the writer has, and keeps its bit.
      {true, 06777, 0, kNobody, 02777, kNobody, kNobody},
      {true, 06777, 0, 0, 0777, kNobody, kNobody},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.mode << std::dec << " " << c.uid << ":"
                                    << c.gid << (c.asNobody ? " by nobody" : " by root"));
    std::ofstream(path("out")) << "old";
    ASSERT_EQ(chown(path("out").c_str(), c.uid, c.gid), 0);
    ASSERT_EQ(chmod(path("out").c_str(), c.mode), 0);
    EXPECT_EQ(
        run_in_child([&] {
          if (c.asNobody) {
            ASSERT_TRUE(setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0);
          }
          write_output_file(path("out"), {"new"});
        }),
        0);
    struct stat after;
    ASSERT_EQ(stat(path("out").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, c.modeAfter) << std::oct << (after.st_mode & 07777);
    EXPECT_EQ(after.st_uid, c.uidAfter);
    EXPECT_EQ(after.st_gid, c.gidAfter);
    EXPECT_EQ(read_text(path("out")), "new");
    EXPECT_EQ(files(), std::set<std::string>{"out"});
    fs::remove(path("out"));
  }
  chmod(dir_.c_str(), 0700);
}

// A child rewrites a large file over and over with the engine's workers alive; each signal
// arrives once a temporary exists, and must remove it whichever thread it reaches.
TEST_F(OutputFileTest, TerminationSignalsRemoveTheTemporary) {
  constexpr std::size_t kBytes = std::size_t{64} << 20;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const swath::Engine engine({.threads = 4});
      void* zeros = mmap(nullptr, kBytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      for (;;)
        write_output_file(path("big"), {std::string_view(static_cast<char*>(zeros), kBytes)});
    }
    const bool started =
        wait_until([&] { return files().size() >= (fs::exists(path("big")) ? 2u : 1u); });
    kill(child, signal);
    const auto status = wait_for_child(child);
    ASSERT_TRUE(started) << "no temporary appeared";
    ASSERT_TRUE(status.has_value()) << "the child did not end";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << *status;
    const std::set<std::string> left = files();
    EXPECT_TRUE(left.empty() || left == std::set<std::string>{"big"});
  }
}

// The engine's workers never take these signals: sent to the process while its own thread
// holds them back, they stay pending, where a worker taking one would end the process.
TEST_F(OutputFileTest, EngineWorkersLeaveTheSignalsToTheProcesssThreads) {
  EXPECT_EQ(run_in_child([] {
              const swath::Engine engine({.threads = 4});
              sigset_t held;
              sigemptyset(&held);
              for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, s);
              pthread_sigmask(SIG_BLOCK, &held, nullptr);
              for (int s : {SIGINT, SIGTERM, SIGHUP}) kill(getpid(), s);
              usleep(50000);
              sigset_t pending;
              sigpending(&pending);
              for (int s : {SIGINT, SIGTERM, SIGHUP}) EXPECT_TRUE(sigismember(&pending, s)) << s;
            }),
            0);
}

}  // namespace
