// A GoogleTest fixture base for the command's suites: each test gets a scratch directory of its
// own, removed afterwards; and waits with a time limit, so that a test fails instead of hanging.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace swath::test {

// Long enough for a sanitizer build on a loaded machine, short of a hung CI job.
inline constexpr std::chrono::seconds kWaitLimit{120};

// Polls done() until it holds (true) or the limit passes (false).
template <class Done>
bool wait_until(Done&& done, std::chrono::seconds limit = kWaitLimit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The wait status of a child, or nothing when it has not ended within the limit (it is then
// killed and reaped).
inline std::optional<int> wait_for_child(pid_t child, std::chrono::seconds limit = kWaitLimit) {
  int status = 0;
  if (wait_until([&] { return waitpid(child, &status, WNOHANG) == child; }, limit)) return status;
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return std::nullopt;
}

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "swath-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Writes bytes to the named file in the directory.
  void write_raw(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }

  // The names in the directory.
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  std::filesystem::path dir_;
};

}  // namespace swath::test
