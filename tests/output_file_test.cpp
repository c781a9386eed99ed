// Where the swath command's output goes: files replaced all-or-nothing through links with their
// permissions kept, devices and FIFOs written in place, "-" as standard output, long names, and
// no temporary file left behind by a failure or a signal.
#include "output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "scratch_dir_test_base.h"

namespace {

namespace fs = std::filesystem;
using swath::test::read_text;
using swath::tools::write_output_file;

using OutputFileTest = swath::test::ScratchDirTest;

// The cases share one directory and run in order: "dangling" comes first and creates new-target,
// so the same set of names holds after every case.
TEST_F(OutputFileTest, ReplacesFilesThroughLinksKeepingTheirPermissions) {
  std::ofstream(path("private")) << "old";
  // 0600 differs from the usual mode of a new file, so a replacement that lost the old permissions
  // would be noticed.
  chmod(path("private").c_str(), 0600);
  fs::create_symlink("private", path("link"));
  fs::create_symlink("link", path("link-to-link"));
  fs::create_symlink("new-target", path("dangling"));
  // umask can only be read by setting it, so it is set to 0 and put back at once. With a umask of
  // 022, a new file is expected to have mode 0644.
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
    // Renaming onto the link's own path, not its target's, would turn the link into a regular
    // file.
    for (const char* link : {"link", "link-to-link", "dangling"})
      EXPECT_TRUE(fs::is_symlink(path(link)));
    EXPECT_EQ(files(), names);  // no temporary left
  }
}

// Replacing by rename would leave a regular file where the device or FIFO was, hence the type
// checks after each write.
TEST_F(OutputFileTest, WritesDevicesAndFifosInPlace) {
  write_output_file("/dev/null", {"nothing"});
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO for writing blocks until a reader opens it, so the reader needs its own thread;
  // `received` may be looked at only after the join.
  std::thread reader([&] { received = read_text(path("fifo")); });
  write_output_file(path("fifo"), {"through ", "the fifo"});
  reader.join();
  EXPECT_EQ(received, "through the fifo");
  EXPECT_TRUE(fs::is_fifo(path("fifo")));
  EXPECT_EQ(files(), std::set<std::string>{"fifo"});
}

TEST_F(OutputFileTest, DashIsStandardOutput) {
  const int saved = dup(STDOUT_FILENO);
  const int file = open(path("stdout").c_str(), O_WRONLY | O_CREAT, 0600);
  dup2(file, STDOUT_FILENO);
  write_output_file("-", {"to ", "stdout"});
  // Standard output is restored before the checks, so that gtest's messages don't end up in the
  // captured file.
  dup2(saved, STDOUT_FILENO);
  close(file);
  close(saved);
  EXPECT_EQ(read_text(path("stdout")), "to stdout");
  EXPECT_EQ(files(), std::set<std::string>{"stdout"});
}

TEST_F(OutputFileTest, LongNamesWork) {
  // At the maximum length there is no room for a suffix, so a temporary named by appending to the
  // target's name could not be created.
  const std::string name(255, 'n');  // NAME_MAX
  write_output_file(path(name), {"long"});
  EXPECT_EQ(read_text(path(name)), "long");
  EXPECT_EQ(files(), std::set<std::string>{name});
}

// Covers a directory as target, a missing parent directory and a symlink that points to itself.
TEST_F(OutputFileTest, FailuresNameThePathAndLeaveNothing) {
  fs::create_directory(path("dir"));
  fs::create_symlink("loop", path("loop"));
  for (const std::string& target : {path("dir"), path("missing/out"), path("loop")}) {
    SCOPED_TRACE(target);
    try {
      write_output_file(target, {"x"});
      ADD_FAILURE() << "written";
    } catch (const std::runtime_error& e) {
      // rfind from position 0 tests for a prefix; the system's reason after it is left open.
      EXPECT_EQ(std::string(e.what()).rfind("cannot write " + target + ": ", 0), 0u) << e.what();
    }
  }
  EXPECT_EQ(files(), (std::set<std::string>{"dir", "loop"}));
}

TEST_F(OutputFileTest, TerminationSignalsRemoveTheTemporary) {
  // A child rewrites a large file over and over; each signal arrives once a temporary exists.
  constexpr std::size_t kBytes = std::size_t{64} << 20;
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Anonymous memory reads as zeros, giving 64 MiB of input without filling a buffer.
      void* zeros = mmap(nullptr, kBytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      for (;;)
        write_output_file(path("big"), {std::string_view(static_cast<char*>(zeros), kBytes)});
    }
    while (files().size() < (fs::exists(path("big")) ? 2u : 1u)) usleep(1000);
    // The wait above ends at one file while "big" doesn't exist, or at two once it does; the extra
    // one is the temporary.
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must die of the signal itself; cleaning up and then exiting normally would fail
    // here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    // "big" remains only if some rewrite finished before the signal, so both outcomes are
    // accepted, but a temporary is not.
    const std::set<std::string> left = files();
    EXPECT_TRUE(left.empty() || left == std::set<std::string>{"big"});
  }
}

}  // namespace
