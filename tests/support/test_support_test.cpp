// The test support's own fork helper: exit codes, and no hang when the child cannot be waited for.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace swath::test {
namespace {

TEST(RunInChild, ReportsHowTheChildEnded) {
  EXPECT_EQ(run_in_child([] {}), 0);
  EXPECT_EQ(run_in_child([] { ADD_FAILURE() << "expected: the child's own failure"; }), 1);
  EXPECT_EQ(run_in_child([] { std::abort(); }), 128 + SIGABRT);
}

// With SIGCHLD ignored the kernel reaps the child itself and waitpid fails with ECHILD.
TEST(RunInChild, GivesUpWhenTheChildCannotBeWaitedFor) {
  struct sigaction ignore = {}, saved = {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGCHLD, &ignore, &saved), 0);
  const int code = run_in_child([] {});
  sigaction(SIGCHLD, &saved, nullptr);
  EXPECT_EQ(code, -1);
}

}  // namespace
}  // namespace swath::test
