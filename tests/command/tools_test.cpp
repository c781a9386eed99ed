// The built swath command: run, list, demo, verify and bench as a user calls them, and the
// conventions of its command line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "memory_budget.h"
#include "npy.h"
#include "npy_test_files.h"
#include "scratch_dir_test_base.h"
#include "swath/engine.h"
#include "swath/version.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using swath::test::float_array;

// The bytes of these values as a little-endian machine stores them.
template <class T>
std::string bytes_of(std::initializer_list<T> values) {
  std::string bytes(values.size() * sizeof(T), '\0');
  std::memcpy(bytes.data(), std::data(values), bytes.size());
  return bytes;
}
using swath::test::float_bits;
using swath::test::npy_bytes;
using swath::test::npy_dict;
using swath::test::read_text;
using swath::tools::NpyArray;
using swath::tools::read_npy;
using swath::tools::write_npy;

class ToolsTest : public swath::test::ScratchDirTest {
 protected:
  struct Outcome {
    int status;
    std::string out, err;
  };

  // Runs a shell script in the scratch directory, with $SWATH the built command, under a time
  // limit (status 124 when it is reached); its stdout and stderr land outside the directory.
  Outcome shell(const std::string& script) const {
    const std::string out = dir_.string() + ".stdout", err = dir_.string() + ".stderr";
    std::string quoted;
    for (char c : script) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    const std::string command = "cd '" + dir_.string() +
                                "' && SWATH='" SWATH_COMMAND "' timeout -k 10 " +
                                std::to_string(swath::test::kWaitLimit.count() * 5) + " sh -c '" +
                                quoted + "' >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(command.c_str());
    Outcome o{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_text(out), read_text(err)};
    fs::remove(out);
    fs::remove(err);
    return o;
  }
  // Runs the built command with these arguments.
  Outcome swath(const std::string& args) const { return shell("\"$SWATH\" " + args); }
};

TEST_F(ToolsTest, RunWritesExactResultsWithTheInputsShape) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    std::string args;
    std::vector<float> input, expected;
  } cases[] = {
      {"SqrtKernel",
       {0, 1, 4, 2.25f, 0x1p-148f, inf, -0.0f, 0x1.fffffep127f},
       {0, 1, 2, 1.5f, 0x1p-74f, inf, -0.0f, 0x1.fffffep63f}},
      {"affine --set alpha=2 --set beta=0.5",
       {1, -3, 0, -0.25f, 1e38f, -inf, 0.5f, 4},
       {2.5f, -5.5f, 0.5f, 0, 2e38f, -inf, 1.5f, 8.5f}},
      // Decimals below the float range round to zero; inf and nan are spelled out.
      {"affine --set alpha=1e-46 --set beta=-inf",
       {1, -3, 0, -0.25f, 1e38f, 7, 0.5f, 4},
       {-inf, -inf, -inf, -inf, -inf, -inf, -inf, -inf}},
      // By identifier, with range size and thread count.
      {"4844af4a28479dc5cd5bc7183712878a --set minValue=-1 --set maxValue=6 --range-size 3 "
       "--threads 2",
       {-7, -1, 0, 5.5f, 6, 7, -inf, inf},
       {-1, -1, 0, 5.5f, 6, 6, -1, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    write_npy(path("x.npy"), float_array({2, 2, 2}, c.input));
    const Outcome o = swath("run " + c.args + " --in x.npy --out y.npy");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const NpyArray y = read_npy(path("y.npy"));
    EXPECT_EQ(y.descr, "<f4");
    EXPECT_EQ(y.shape, (std::vector<std::size_t>{2, 2, 2}));
    EXPECT_EQ(float_bits(y), float_bits(float_array({8}, c.expected)));
    EXPECT_EQ(files(), (std::set<std::string>{"x.npy", "y.npy"}));
  }
}

// Kernels whose arrays are not one input and one output: a generator sized by --n, named
// arrays, checked buffers, and an array read and written in place.
TEST_F(ToolsTest, RunHandlesEveryArrayShapeOfTheTable) {
  const auto u32_array = [](const std::vector<uint32_t>& values) {
    NpyArray a{"<u4", {values.size()}, false, std::vector<std::byte>(values.size() * 4)};
    std::memcpy(a.data.data(), values.data(), a.data.size());
    return a;
  };
  const auto u32_values = [](const NpyArray& a) {
    std::vector<uint32_t> v(a.data.size() / 4);
    std::memcpy(v.data(), a.data.data(), a.data.size());
    return v;
  };
  Outcome o;
  for (const char* length : {"--length", "--n"}) {
    o = swath("run RangeKernel " + std::string(length) +
              " 4 --set start=1 --set delta=0.5 --out r.npy");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(float_bits(read_npy(path("r.npy"))),
              float_bits(float_array({4}, {1, 1.5f, 2, 2.5f})));
  }

  write_npy(path("x.npy"), u32_array({0x12345678u, 0, 0xFFFFFFFFu}));
  o = swath(
      "run UnpackUInt32ToFloatPairKernel --in x.npy --out lowOutput=lo.npy "
      "--out highOutput=hi.npy --threads 2 --range-size 1");
  ASSERT_EQ(o.status, 0) << o.err;
  const NpyArray lo = read_npy(path("lo.npy")), hi = read_npy(path("hi.npy"));
  EXPECT_EQ(lo.descr, "<f4");
  EXPECT_EQ(u32_values(lo), (std::vector<uint32_t>{0x3F805678u, 0x3F800000u, 0x3F80FFFFu}));
  EXPECT_EQ(u32_values(hi), (std::vector<uint32_t>{0x3F801234u, 0x3F800000u, 0x3F80FFFFu}));
  o = swath(
      "run PackFloatPairToUInt32Kernel --in highInput=hi.npy --in lowInput=lo.npy "
      "--out back.npy");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(u32_values(read_npy(path("back.npy"))), u32_values(read_npy(path("x.npy"))));

  o = swath("run NoOpUIntKernel --in x.npy --out same.npy");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(u32_values(read_npy(path("same.npy"))), u32_values(read_npy(path("x.npy"))));
}

// "-", /dev/stdout and /proc/self/fd/1 are standard output, whether a pipe or a file that other
// commands write to as well; "--in -" is standard input; a FIFO is read as its writer writes.
TEST_F(ToolsTest, RunReadsAndWritesTheStandardStreams) {
  write_npy(path("x.npy"), float_array({3}, {1, 4, 9}));
  ASSERT_EQ(swath("run SqrtKernel --in x.npy --out y.npy").status, 0);
  const std::string y = read_text(path("y.npy"));
  for (const char* out : {"-", "/dev/stdout", "/proc/self/fd/1"}) {
    SCOPED_TRACE(out);
    const std::string run = "\"$SWATH\" run SqrtKernel --in x.npy --out " + std::string(out);
    Outcome o = shell(run + " | cat");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, y) << o.err;
    o = shell("{ echo before; " + run + "; echo after; } > log.txt");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(read_text(path("log.txt")), "before\n" + y + "after\n");
    fs::remove(path("log.txt"));
  }
  for (const char* script :
       {"\"$SWATH\" run SqrtKernel --in - --out - < x.npy",
        "cat x.npy | \"$SWATH\" run SqrtKernel --in - --out -",
        "mkfifo p && { cat x.npy > p & c=$!; \"$SWATH\" run SqrtKernel --in p --out -; s=$?; "
        "kill $c 2>/dev/null; rm p; exit $s; }"}) {
    SCOPED_TRACE(script);
    const Outcome o = shell(script);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, y);
  }
  EXPECT_EQ(files(), (std::set<std::string>{"x.npy", "y.npy"}));
}

// The arrays of a kernel that reads several are paired element by element in memory, which is
// the same logical element only when their shapes and memory orders agree.
TEST_F(ToolsTest, RunRefusesInputsThatDoNotAgree) {
  const auto write = [&](const std::string& name, const std::string& shape, bool fortran,
                         std::size_t count) {
    write_raw(name, npy_bytes(npy_dict("<f4", shape, fortran), std::string(4 * count, '\x3f')));
  };
  const struct {
    std::string lowShape, highShape;
    bool lowFortran, highFortran;
    std::size_t lowCount, highCount;
    std::string error;  // empty: accepted
  } cases[] = {
      {"(6,)", "(5,)", false, false, 6, 5, "hi.npy has 5 elements but lo.npy has 6"},
      {"(2, 3)", "(6,)", false, false, 6, 6, "hi.npy has shape (6,) but lo.npy has (2, 3)"},
      {"(2, 3)", "(3, 2)", false, false, 6, 6, "hi.npy has shape (3, 2) but lo.npy has (2, 3)"},
      {"(2, 3)", "(2, 3)", true, false, 6, 6,
       "hi.npy is in C order but lo.npy is in Fortran order (the arrays are paired element by "
       "element in memory)"},
      {"(2, 3)", "(2, 3)", true, true, 6, 6, ""},
      {"(1, 3, 1)", "(1, 3, 1)", true, false, 3, 3, ""},  // one layout in either order
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lowShape + " " + c.highShape);
    write("lo.npy", c.lowShape, c.lowFortran, c.lowCount);
    write("hi.npy", c.highShape, c.highFortran, c.highCount);
    const Outcome o = swath(
        "run PackFloatPairToUInt32Kernel --in lowInput=lo.npy --in highInput=hi.npy --out p.npy");
    if (c.error.empty()) {
      EXPECT_EQ(o.status, 0) << o.err;
      const NpyArray p = read_npy(path("p.npy"));
      EXPECT_EQ(p.fortranOrder, c.lowFortran);
      EXPECT_EQ(p.count(), c.lowCount);
      fs::remove(path("p.npy"));
      continue;
    }
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "swath: " + c.error + "\n");
    EXPECT_EQ(files(), (std::set<std::string>{"lo.npy", "hi.npy"}));
  }
}

// The element limit of a job and the memory the arrays need are judged from the header, before
// any data is read or allocated; an allocation that fails anyway says what and how much.
TEST_F(ToolsTest, RunJudgesSizesFromTheHeader) {
  write_raw("big.npy", npy_bytes(npy_dict("|b1", "(2147483648,)"), ""));
  Outcome o = swath("run CastBoolToIntKernel --in big.npy --out y.npy");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "swath: big.npy: 2147483648 elements; a job takes at most 2^31-1\n");
  write_raw("short.npy", npy_bytes(npy_dict("<f4", "(1000000,)"), "1234"));
  o = swath("run SqrtKernel --in short.npy --out y.npy");
  EXPECT_EQ(o.err, "swath: short.npy: truncated data (4 of 4000000 bytes)\n");
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address space limit";
#else
  write_raw("huge.npy", npy_bytes(npy_dict("<f4", "(2147483647,)"), ""));
  o = shell("ulimit -v 1048576 && \"$SWATH\" run SqrtKernel --in huge.npy --out y.npy");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err,
            "swath: the arrays of 2147483647 elements need 16.0 GiB, more than the 1.0 GiB "
            "address space limit (ulimit -v)\n");
  EXPECT_EQ(files(), (std::set<std::string>{"big.npy", "short.npy", "huge.npy"}));
  try {
    swath::tools::allocate_bytes(std::size_t{1} << 50, "a test buffer");
    ADD_FAILURE() << "allocated";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "out of memory: cannot allocate 1.0 PiB (1125899906842624 bytes) for a test "
                 "buffer");
  }
#endif
}

// Two outputs naming one file are refused before the kernel runs, whatever the spelling.
TEST_F(ToolsTest, RunRefusesTwoOutputsNamingOneFile) {
  write_raw("u.npy", npy_bytes(npy_dict("<u4", "(1,)"), "1234"));
  for (const std::string outputs :
       {"--out lowOutput=a.npy --out highOutput=./a.npy", "--out lowOutput=- --out highOutput=-",
        "--out lowOutput=- --out highOutput=/dev/stdout"}) {
    SCOPED_TRACE(outputs);
    const Outcome o = swath("run UnpackUInt32ToFloatPairKernel --in u.npy " + outputs);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(": the same file as the output "), std::string::npos) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(files(), std::set<std::string>{"u.npy"});
  }
}

// A signal ignored when the command starts stays ignored while it writes its outputs (nohup, a
// background job of a shell, which ignores SIGINT); one not ignored still ends it, removing
// its temporary and leaving the old output. The run is caught writing: its first output's
// temporary exists and its second, a FIFO, waits for a reader (who is sent away when the run
// ends without writing to it).
TEST_F(ToolsTest, RunKeepsASignalIgnoredAtStartIgnoredWhileWriting) {
  write_raw("u.npy", npy_bytes(npy_dict("<u4", "(2,)"), "\x78\x56\x34\x12\x01\x02\x03\x04"));
  ASSERT_EQ(swath("run UnpackUInt32ToFloatPairKernel --in u.npy --out lowOutput=lo.ref "
                  "--out highOutput=hi.ref")
                .status,
            0);
  const struct {
    const char* setup;   // before the run, in its shell
    const char* prefix;  // before the command
    const char* signal;
    int status;  // the shell's status of the run: 128 + the signal when it ends the run
  } cases[] = {
      {"", "nohup", "HUP", 0},
      {"", "", "INT", 0},  // a background job of a non-interactive shell ignores SIGINT
      {"trap '' TERM;", "", "TERM", 0},
      {"", "", "TERM", 128 + SIGTERM},
      {"", "", "HUP", 128 + SIGHUP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.setup) + c.prefix + " " + c.signal);
    write_raw("lo.npy", "old");
    const Outcome o =
        shell(std::string("mkfifo hi.npy; ") + c.setup + " " + c.prefix +
              " \"$SWATH\" run UnpackUInt32ToFloatPairKernel --in u.npy --out lowOutput=lo.npy "
              "--out highOutput=hi.npy </dev/null & run=$!\n"
              "n=0; until ls -A | grep -q '^\\.lo\\.npy\\.swath-'; do\n"
              "  n=$((n+1)); [ $n -lt 6000 ] && kill -0 $run || exit 99; sleep 0.01\n"
              "done\n"
              "kill -" +
              c.signal +
              " $run\n"
              ": > got.npy; cat hi.npy >> got.npy & reader=$!\n"
              "wait $run; status=$?\n"
              "[ $status = 0 ] || kill $reader; wait $reader; rm hi.npy; exit $status");
    ASSERT_EQ(o.status, c.status) << o.err;
    EXPECT_EQ(files(), (std::set<std::string>{"u.npy", "lo.ref", "hi.ref", "lo.npy", "got.npy"}));
    if (c.status == 0) {
      EXPECT_EQ(o.err, "");
      EXPECT_EQ(read_text(path("lo.npy")), read_text(path("lo.ref")));
      EXPECT_EQ(read_text(path("got.npy")), read_text(path("hi.ref")));
    } else {
      EXPECT_EQ(read_text(path("lo.npy")), "old");
    }
    fs::remove(path("got.npy"));
  }
}

// Beyond the file-size limit (ulimit -f), with SIGXFSZ's default action as a shell leaves it,
// the run ends with its one-line error, replaces nothing and leaves no temporary.
TEST_F(ToolsTest, RunBeyondTheFileSizeLimitFailsWithOneLine) {
  write_npy(path("x.npy"), float_array({65536}, std::vector<float>(65536, 4)));
  write_raw("old.npy", "old");
  for (const std::string output : {"new.npy", "old.npy"}) {
    SCOPED_TRACE(output);
    const Outcome o = shell("ulimit -f 64 && \"$SWATH\" run SqrtKernel --in x.npy --out " + output);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "swath: cannot write " + output + ": File too large\n");
    EXPECT_EQ(read_text(path("old.npy")), "old");
    EXPECT_EQ(files(), (std::set<std::string>{"x.npy", "old.npy"}));
  }
}

// Every output path is checked before the work: a run refuses an output in a missing or
// unwritable directory before it reads its input's data (short.npy would be refused then),
// and demo, verify and bench refuse their --json and --svg before they print anything.
TEST_F(ToolsTest, OutputPathsAreCheckedBeforeTheWork) {
  write_raw("short.npy", npy_bytes(npy_dict("<f4", "(1000,)"), "1234"));
  write_raw("file", "x");
  struct Case {
    std::string args, error;
    bool asNobody = false;  // run as uid 65534, whom root's permissions bind
  };
  std::vector<Case> cases = {
    {"run SqrtKernel --in short.npy --out missing/y.npy",
     "cannot write missing/y.npy: No such file or directory"},
    {"run SqrtKernel --in short.npy --out file/y.npy", "cannot write file/y.npy: Not a directory"},
    {"demo --length 100 --json missing/d.json",
     "cannot write missing/d.json: No such file or directory"},
    {"verify SqrtKernel --json missing/v.json",
     "cannot write missing/v.json: No such file or directory"},
#if defined(__x86_64__)
    {"bench SqrtKernel --n 100 --json missing/b.json",
     "cannot write missing/b.json: No such file or directory"},
    {"bench SqrtKernel --n 100 --svg missing/b.svg",
     "cannot write missing/b.svg: No such file or directory"},
    {"bench SqrtKernel --n 100 --json b.out --svg ./b.out",
     "cannot write ./b.out: the same file as the output b.out"},
    {"bench SqrtKernel --n 100 --json - --svg -",
     "cannot write -: the same file as the output standard output"},
    {"bench SqrtKernel --n 100 --json - --svg /dev/stdout",
     "cannot write /dev/stdout: the same file as the output standard output"},
#endif
  };
  // As root, the unwritable directory is tested as uid 65534, where that user can reach the
  // built command at all (a build under a directory only root may enter cannot be).
  const bool nobodyRuns =
      geteuid() == 0 &&
      shell("setpriv --reuid=65534 --regid=65534 --clear-groups \"$SWATH\" --version").status == 0;
  if (nobodyRuns) {
    fs::create_directory(path("readonly"));
    chmod(path("readonly").c_str(), 0555);
    chmod(dir_.c_str(), 0755);
    cases.push_back({"run SqrtKernel --in short.npy --out readonly/y.npy",
                     "cannot write readonly/y.npy: Permission denied", true});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome o =
        shell(std::string(c.asNobody ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") +
              "\"$SWATH\" " + c.args);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "swath: " + c.error + "\n");
    EXPECT_EQ(o.out, "");
  }
  fs::remove(path("readonly"));
  EXPECT_EQ(files(), (std::set<std::string>{"short.npy", "file"}));
}

// Each element type a kernel reads, in a file of every type string of its size in every byte
// order: read only when the file holds that type, little-endian (any order for one byte), and
// then as NumPy reads the same file; refused otherwise, naming both types.
TEST_F(ToolsTest, RunReadsAnInputOnlyAsTheTypeItHolds) {
  // A kernel reading each type, with NumPy's expression for its result from the input `a`.
  const struct {
    std::string type, kernel, code, expected;
    std::string data;  // four elements, little-endian, no two bytes of one alike
  } kernels[] = {
      {"f16", "CastHalfToFloatKernel", "f2", "a.astype('<f4')",
       std::string("\x00\x3e\x80\xc0\xd0\x63\x01\x08"sv)},
      {"f32", "NegKernel", "f4", "(-a).astype('<f4')",
       bytes_of<float>({1.5f, -2.25f, 1000.1f, 1e-30f})},
      {"f64", "CastDoubleToFloatKernel", "f8", "a.astype('<f4')",
       bytes_of<double>({1.5, -2.25, 1000.125, 0x1.23456p-20})},
      {"i8", "CastInt8ToIntKernel", "i1", "a.astype('<i4')", std::string("\x01\xfe\x7f\x80"sv)},
      {"u8", "CastUInt8ToIntKernel", "u1", "a.astype('<i4')", std::string("\x01\xfe\x7f\x80"sv)},
      {"i16", "CastInt16ToIntKernel", "i2", "a.astype('<i4')",
       std::string("\x01\x02\xfe\xff\x34\x12\x00\x80"sv)},
      {"u16", "CastUInt16ToIntKernel", "u2", "a.astype('<i4')",
       std::string("\x01\x02\xfe\xff\x34\x12\x00\x80"sv)},
      {"i32", "BitwiseNotIntKernel", "i4", "(~a).astype('<i4')",
       bytes_of<int32_t>({1, -2, 0x12345678, INT32_MIN})},
      {"u32", "CastUInt32ToIntKernel", "u4", "np.minimum(a, 2**31 - 1).astype('<i4')",
       bytes_of<uint32_t>({1, 0x87654321u, 0x12345678, 0xfffffffeu})},
      {"i64", "CastInt64ToIntKernel", "i8", "np.clip(a, -2**31, 2**31 - 1).astype('<i4')",
       bytes_of<int64_t>({1, -2, 0x12345678, -0x123456789ab})},
      {"u64", "CastUInt64ToIntKernel", "u8", "np.minimum(a, 2**31 - 1).astype('<i4')",
       bytes_of<uint64_t>({1, 0x12345678, 0x123456789abu, 0xfffffffffffffffeu})},
      {"b8", "CastBoolToIntKernel", "b1", "(a.view('u1') != 0).astype('<i4')",
       std::string("\x00\x01\x02\xff"sv)},
  };
  std::set<std::string> covered, read;
  for (const auto& k : kernels) covered.insert(k.type);
  for (const auto& k : swath::kernel_table()) {
    for (const auto& a : k.arrays)
      if (a.read()) read.insert(std::string(swath::elem_type_name(a.type)));
  }
  EXPECT_EQ(covered, read) << "a type some kernel reads is left out";

  struct Case {
    std::string file, descr, held, kernel, type, want;
    bool accepted;
  };
  std::vector<Case> cases;
  std::string script, numpy;
  for (const auto& k : kernels) {
    const std::size_t size = k.data.size() / 4;
    const std::string want = size == 1 ? "|" + k.code : "<" + k.code;
    for (const auto& other : kernels) {
      if (other.data.size() != k.data.size()) continue;
      for (const std::string order : {"<", ">", "=", "|", ""}) {
        const std::string descr = order + other.code;
        const std::string held = (size == 1 ? "|" : order == ">" ? ">" : "<") + other.code;
        const std::string file = "in" + std::to_string(cases.size()) + ".npy";
        write_raw(file, npy_bytes(npy_dict(descr, "(4,)"), k.data));
        cases.push_back({file, descr, held, k.kernel, k.type, want, held == want});
        script += "\"$SWATH\" run " + k.kernel + " --in " + file + " --out out." + file +
                  " 2>err." + file + "; echo $? > status." + file + "\n";
        if (held == want) numpy += " " + file + " \"" + k.expected + "\"";
      }
    }
  }
  ASSERT_EQ(shell(script).status, 0);
  std::vector<std::string> numpyReading;  // the expected output bytes, in hex, by NumPy
#ifdef SWATH_NUMPY_PYTHON
  const Outcome np = shell(SWATH_NUMPY_PYTHON
                           " -c 'import sys, numpy as np\n"
                           "for f, e in zip(sys.argv[1::2], sys.argv[2::2]):\n"
                           "    a = np.load(f); print(eval(e).tobytes().hex())'" +
                           numpy);
  ASSERT_EQ(np.status, 0) << np.err;
  std::istringstream lines(np.out);
  for (std::string line; std::getline(lines, line);) numpyReading.push_back(line);
#endif
  std::size_t accepted = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kernel + " reading '" + c.descr + "'");
    const std::string status = read_text(path("status." + c.file)),
                      err = read_text(path("err." + c.file));
    if (!c.accepted) {
      EXPECT_EQ(status, "1\n");
      EXPECT_EQ(err.rfind("swath: " + c.file + " holds " + c.held + " but " + c.kernel + " reads " +
                              c.type + " (" + c.want + ") as input",
                          0),
                0u)
          << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
      EXPECT_FALSE(fs::exists(path("out." + c.file)));
      continue;
    }
    ASSERT_EQ(status, "0\n") << err;
    if (accepted < numpyReading.size()) {
      const NpyArray out = read_npy(path("out." + c.file));
      std::string hex;
      for (std::byte b : out.data) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(b));
        hex += digits;
      }
      EXPECT_EQ(hex, numpyReading[accepted]);
    }
    ++accepted;
  }
  EXPECT_EQ(accepted, 9u * 4 + 3u * 5);  // "<", "=", "|" and no mark; any order for one byte
#ifndef SWATH_NUMPY_PYTHON
  GTEST_SKIP() << "no Python with NumPy to read the files: only the refusals were checked";
#endif
}

// A mistyped subcommand, option or kernel is named, with the nearest valid one.
TEST_F(ToolsTest, CommandLineMistakesNameThemselvesAndTheNearestValidWord) {
  write_npy(path("x.npy"), float_array({1}, {1}));
  const struct {
    std::string args, error;
  } cases[] = {
    {"lst", "unknown subcommand 'lst' (did you mean list?); swath --help lists them"},
    {"", "a subcommand is required: list, run, demo, verify or bench; swath --help says more"},
    {"run SqrtKernel --thread 4 --in x.npy --out y.npy",
     "unknown option --thread for swath run (did you mean --threads?); swath run --help lists "
     "them"},
    {"--librar x list",
     "unknown option --librar for swath (did you mean --library?); swath --help lists them"},
    {"demo --lenght=5", "unknown option --lenght for swath demo (did you mean --length?)"},
    {"verify --jsn -", "unknown option --jsn for swath verify (did you mean --json?)"},
    {"run SqrtKernel --in x.npy --out y.npy --zzz",
     "unknown option --zzz for swath run; swath run --help lists them"},
    {"run SqrtKernal --in x.npy --out y.npy",
     "unknown kernel 'SqrtKernal' (did you mean SqrtKernel?); swath list shows them all"},
    {"run rsqtr --in x.npy --out y.npy", "unknown kernel 'rsqtr' (did you mean RsqrtKernel?)"},
    {"verify Lgo", "unknown kernel 'Lgo' (did you mean LogKernel?); swath list shows them all"},
    {"verify NoSuch", "unknown kernel 'NoSuch'; swath list shows them all"},
#if defined(__x86_64__)
    {"bench ExpKernel Sinkernal",
     "unknown kernel 'Sinkernal' (did you mean SinKernel?); swath list shows them all"},
    {"bench --n 0", "--n: Value 0 not in range"},
#endif
    {"run AffineKernel --in x.npy --out y.npy --set alpa=1 --set beta=0",
     "AffineKernel has no parameter 'alpa' (did you mean alpha?) (parameters: alpha, beta)"},
    {"run PackFloatPairToUInt32Kernel --in lowInput=x.npy --in hihgInput=x.npy --out y.npy",
     "PackFloatPairToUInt32Kernel has no array 'hihgInput' to read (did you mean highInput?)"},
    {"run RangeKernel --in x.npy --out y.npy",
     "RangeKernel takes no input array; give the element count with --length N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome o = swath(c.args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err.rfind("swath: " + c.error, 0), 0u) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(o.out, "");
  }
}

TEST_F(ToolsTest, EverySubcommandsHelpEndsWithExamplesAndExitStatuses) {
  for (const std::string command : {"list", "run", "demo", "verify", "bench"}) {
    SCOPED_TRACE(command);
    const Outcome o = swath(command + " --help");
    EXPECT_EQ(o.status, 0);
    const std::size_t examples = o.out.find("\nExamples:\n  swath " + command);
    const std::size_t statuses = o.out.find("\nExit status: 0 ");
    ASSERT_NE(examples, std::string::npos) << o.out;
    ASSERT_NE(statuses, std::string::npos) << o.out;
    EXPECT_LT(examples, statuses);
    EXPECT_EQ(o.out.find("--", statuses), std::string::npos) << "options after the statuses";
  }
}

// --version needs no subcommand and prints the version of the headers the command was built
// with, alone.
TEST_F(ToolsTest, VersionIsOneLineOnStandardOutput) {
  const Outcome o = swath("--version");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "swath " SWATH_VERSION_STRING "\n");
  EXPECT_EQ(o.err, "");
}

TEST_F(ToolsTest, RunErrorsAreOneLineAndLeaveNoOutput) {
  write_npy(path("x.npy"), float_array({3}, {1, 2, 3}));
  write_npy(path("d.npy"), NpyArray{"<f8", {1}, false, std::vector<std::byte>(8)});
  write_raw("junk.npy", "not an array");
  write_raw("long.npy", npy_bytes("{'descr': '" + std::string(40000, 'x') +
                                      "', 'fortran_order': False, 'shape': (4,), }",
                                  std::string(16, '\0')));
  const struct {
    std::string args;
    int status;
    std::string error = "";  // a part of the message, where it matters
  } cases[] = {
      {"NoSuchKernel --in x.npy", 2},
      {"SqrtKernel --in d.npy", 1},                                 // wrong dtype
      {"AffineKernel --in x.npy --set alpha=2", 2},                 // missing parameter
      {"SqrtKernel --in x.npy --set alpha=2", 2},                   // unknown parameter
      {"AffineKernel --in x.npy --set alpha=two --set beta=1", 2},  // unparsable value
      {"AffineKernel --in x.npy --set alpha=1e39 --set beta=1", 2,
       "parameter alpha: '1e39' is out of range for f32"},
      {"SqrtKernel --in missing.npy", 1},  // unreadable file
      {"SqrtKernel --in junk.npy", 1},     // malformed file
      {"SqrtKernel --in long.npy", 1, "header of 40055 bytes is longer than"},
      {"RangeKernel --in x.npy", 2, "RangeKernel takes no input array"},
      {"PackFloatPairToUInt32Kernel --in lowInput=- --in highInput=-", 2,
       "standard input can be read once"},
      {"RangeKernel --set start=0 --set delta=1", 2},  // no --n
      {"SqrtKernel --in x.npy --n 3", 2},              // --n with an input
      {"PackFloatPairToUInt32Kernel --in x.npy", 2},   // two inputs, one unnamed
      {"PackFloatPairToUInt32Kernel --in lowInput=x.npy --in nope=x.npy", 2},  // no such field
      {"PackFloatPairToUInt32Kernel --in lowInput=x.npy", 2},                  // highInput missing
      {"SqrtKernel --in x.npy --threads 0", 2},                                // bad option
      {"SqrtKernel --in x.npy --library /nonexistent/libswath.so", 1, "cannot load"},
      {"SqrtKernel --in x.npy --library libc.so.6", 1, "libc.so.6 is not a Swath kernel library"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome o = swath("run " + c.args + " --out y.npy");
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.err.rfind("swath: ", 0), 0u) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_NE(o.err.find(c.error), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(files(), (std::set<std::string>{"x.npy", "d.npy", "junk.npy", "long.npy"}));
  }
}

TEST_F(ToolsTest, ListJsonDescribesEveryKernel) {
  const Outcome o = swath("list --json");
  ASSERT_EQ(o.status, 0) << o.err;
  const auto rows = nlohmann::json::parse(o.out);
  ASSERT_EQ(rows.size(), swath::kernel_table().size());
  const auto row_named = [&rows](std::string_view name) {
    for (const auto& row : rows)
      if (row.at("name") == name) return row;
    ADD_FAILURE() << name << " is not listed";
    return nlohmann::json::object();
  };
  const auto affine = row_named("AffineKernel");
  EXPECT_EQ(affine.at("id"), "c50c18bd22d69518f2da6ce6d1831237");
  EXPECT_EQ(affine.at("family"), "arith");
  EXPECT_EQ(affine.at("parameters"), nlohmann::json::parse(
                                         R"([{"name":"alpha","type":"f32","usual":1.5},
                                             {"name":"beta","type":"f32","usual":0.25}])"));
  EXPECT_EQ(affine.at("arrays"), nlohmann::json::parse(
                                     R"([{"name":"input","role":"in","type":"f32","checked":false},
                                         {"name":"output","role":"out","type":"f32","checked":false}])"));
  EXPECT_EQ(affine.at("accuracy"), "exact (NaN payload open)");
  EXPECT_EQ(row_named("ExpKernel").value("accuracy", ""), "ULP(1.0 ulp) exp");
  EXPECT_EQ(affine.at("built"), true);
}

TEST_F(ToolsTest, ListTableShowsEachParametersTypeAndUsualValue) {
  const Outcome o = swath("list");
  ASSERT_EQ(o.status, 0) << o.err;
  for (const char* row : {"AffineKernel", "IsInfKernel", "AffineIntKernel", "SqrtKernel"}) {
    SCOPED_TRACE(row);
    const std::size_t at = o.out.find(std::string(" ") + row + " ");
    ASSERT_NE(at, std::string::npos);
    const std::string line = o.out.substr(at, o.out.find('\n', at) - at);
    const std::string expected =
        row == std::string("AffineKernel")      ? " alpha:f32=1.5 beta:f32=0.25 "
        : row == std::string("IsInfKernel")     ? " detectNegative:b8=true detectPositive:b8=true "
        : row == std::string("AffineIntKernel") ? " alpha:i32=3 beta:i32=-7 "
                                                : " - ";
    EXPECT_NE(line.find(expected), std::string::npos) << line;
  }
}

TEST_F(ToolsTest, ListRefusesALibraryThatIsNotAKernelLibrary) {
  const Outcome o = swath("list --library libc.so.6");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err,
            "swath: libc.so.6 is not a Swath kernel library (it does not export "
            "swath_initialize)\n");
}

TEST_F(ToolsTest, DemoMatchesTheScalarPathForEveryBuiltKernel) {
  const Outcome o = swath("demo --length 20000 --threads 4 --json demo.json");
  ASSERT_EQ(o.status, 0) << o.out << o.err;
  const auto report = nlohmann::json::parse(read_text(path("demo.json")));
  EXPECT_EQ(report.at("ok"), true);
  const auto library = swath::Library::open(SWATH_LIBRARY_DIR "/libswath.so");
  std::size_t built = 0;
  for (const auto& k : swath::kernel_table()) built += library.built(k);
  ASSERT_EQ(report.at("kernels").size(), built);
  for (const auto& k : report.at("kernels")) {
    EXPECT_EQ(k.at("result"), "ok") << k.dump();
    EXPECT_NE(o.out.find(k.at("name").get<std::string>()), std::string::npos);
  }
}

#if defined(__aarch64__)
// The yardsticks are x86-64 loops: an AArch64 build's bench says so, in one line, and fails.
TEST_F(ToolsTest, BenchSaysAnAarch64BuildHasNoYardsticks) {
  const Outcome o = swath("bench ExpKernel --n 3000");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err.rfind("swath: bench is not built for AArch64", 0), 0u) << o.err;
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  EXPECT_EQ(o.out, "");
}
#else
// The peers the command was built with and this CPU runs, as its report names them: libmvec's
// and Eigen's forms, where the build found them.
std::set<std::string> peers_of(const nlohmann::json& report) {
  std::set<std::string> peers;
  for (const auto& p : report.at("peers")) peers.insert(p.get<std::string>());
  return peers;
}

// A tiny run's report: every kernel named, in cache on one thread and at --n on --threads, each
// with its rates and the ratios of the yardsticks it has (the copy always; the bare loop of its
// SLEEF function and of its steps where it has them; in cache the fastest peer where one is
// built for its function; at --n the fastest of the copies); the chart beside it. No timing is
// judged.
TEST_F(ToolsTest, BenchReportsEachKernelsRatesAndYardsticks) {
  const Outcome o = swath(
      "bench ExpKernel RangeKernel NegKernel CastDoubleToFloatKernel SinhKernel --n 3000 "
      "--threads 2 --json bench.json --svg bench.svg");
  ASSERT_EQ(o.status, 0) << o.out << o.err;
  const auto report = nlohmann::json::parse(read_text(path("bench.json")));
  EXPECT_EQ(report.at("library"), SWATH_LIBRARY_DIR "/libswath.so");
  EXPECT_TRUE(report.at("loadAverage").contains("before"));
  const std::set<std::string> peers = peers_of(report);
  for (const std::string& p : peers) EXPECT_TRUE(p == "libmvec" || p == "Eigen") << p;
  // Both peers have exp, looser than Exp's 1.0 ulp (libmvec's within 2.52 ulp, Eigen's
  // overflowing from 88.38); only libmvec has sinh, within 1.85 ulp of Sinh's 3.
  const bool expPeer = !peers.empty(), sinhPeer = peers.contains("libmvec");
  const struct {
    std::string name, family;
    std::set<std::string> ratios;
    bool peer;
    const char* peerName;  // where only one peer has the function
    bool looser;
  } expected[] = {{"ExpKernel", "exp_log", {"copy", "Sleef_exp_u10"}, expPeer, nullptr, true},
                  {"RangeKernel", "sequence", {"copy", "steps"}, false, nullptr, false},
                  {"NegKernel", "arith", {"copy"}, false, nullptr, false},
                  {"CastDoubleToFloatKernel", "convert", {"copy"}, false, nullptr, false},
                  {"SinhKernel", "hyperbolic", {"copy"}, sinhPeer, "libmvec", false}};
  const auto& kernels = report.at("kernels");
  ASSERT_EQ(kernels.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].name);
    const auto& k = kernels[i];
    EXPECT_EQ(k.at("name"), expected[i].name);
    EXPECT_EQ(k.at("family"), expected[i].family);
    for (const auto& [where, length, threads] :
         {std::tuple{"inCache", 16384, 1}, std::tuple{"memory", 3000, 2}}) {
      const auto& f = k.at(where);
      EXPECT_EQ(f.at("length"), length);
      EXPECT_EQ(f.at("threads"), threads);
      EXPECT_GT(f.at("elementsPerSecond").get<double>(), 0);
      EXPECT_GT(f.at("bytesPerSecond").get<double>(), f.at("elementsPerSecond").get<double>());
      std::set<std::string> ratios;
      for (const auto& [name, value] : f.at("ratios").items()) {
        ratios.insert(name);
        EXPECT_GT(value.get<double>(), 0);
      }
      std::set<std::string> wanted = expected[i].ratios;
      const bool withPeer = expected[i].peer && std::string(where) == "inCache";
      if (withPeer) wanted.insert("peer");
      EXPECT_EQ(ratios, wanted) << where;
      EXPECT_EQ(f.contains("peer"), withPeer) << where;
      if (withPeer) {
        const auto& peer = f.at("peer");
        EXPECT_TRUE(peers.contains(peer.at("name").get<std::string>())) << peer;
        if (expected[i].peerName) {
          EXPECT_EQ(peer.at("name"), expected[i].peerName);
        }
        EXPECT_NE(peer.at("error").get<std::string>(), "");
        EXPECT_EQ(peer.at("looser"), expected[i].looser) << peer;
      }
    }
    // The large job's copy is the fastest of the three ways of writing.
    const std::set<std::string> ways{"cached", "streamed", "memcpy"};
    EXPECT_EQ(ways.count(k.at("memory").at("copyStores").get<std::string>()), 1u);
    EXPECT_NE(o.out.find(expected[i].name), std::string::npos);
  }
  const std::string svg = read_text(path("bench.svg"));
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_NE(svg.find(">Exp<"), std::string::npos);
  EXPECT_NE(svg.find(">sequence<"), std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

// One <text> of an SVG document and the box it covers, estimated from its font size: 0.6 em per
// character (0.66 bold), 0.8 em above the baseline and 0.2 below, turned with its rotate().
struct SvgText {
  std::string cls, content;
  double left, top, right, bottom;
};

std::string svg_attribute(const std::string& tag, const std::string& name) {
  const std::regex pattern(" " + name + "=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(tag, m, pattern) ? m[1].str() : "";
}

std::vector<SvgText> svg_texts(const std::string& svg) {
  // The style sheet's font size, weight and anchor for text and for each class.
  std::map<std::string, std::map<std::string, std::string> > style;
  const std::regex rule("(text|\\.[\\w-]+)\\{([^}]*)\\}"), declaration("([\\w-]+):([^;]+)");
  for (std::sregex_iterator r(svg.begin(), svg.end(), rule), end; r != end; ++r) {
    const std::string body = (*r)[2];
    for (std::sregex_iterator d(body.begin(), body.end(), declaration); d != end; ++d)
      style[(*r)[1]][(*d)[1]] = (*d)[2];
  }
  const auto property = [&](const std::string& cls, const std::string& name) {
    const auto& own = style["." + cls];
    return own.contains(name) ? own.at(name) : style["text"][name];
  };
  std::vector<SvgText> texts;
  const std::regex element("<text([^>]*)>([^<]*)</text>");
  for (std::sregex_iterator t(svg.begin(), svg.end(), element), end; t != end; ++t) {
    const std::string tag = (*t)[1];
    SvgText text{svg_attribute(tag, "class"), (*t)[2], 0, 0, 0, 0};
    for (const auto& [entity, c] :
         {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
      for (std::size_t at; (at = text.content.find(entity)) != std::string::npos;)
        text.content.replace(at, std::strlen(entity), c);
    }
    const double size = std::stod(property(text.cls, "font-size"));
    const double width =
        text.content.size() * size * (property(text.cls, "font-weight") == "bold" ? 0.66 : 0.6);
    const std::string anchor = property(text.cls, "text-anchor");
    const double x = std::stod(svg_attribute(tag, "x")), y = std::stod(svg_attribute(tag, "y"));
    const double left = anchor == "middle" ? x - width / 2 : anchor == "end" ? x - width : x;
    double xs[2] = {left, left + width}, ys[2] = {y - 0.8 * size, y + 0.2 * size};
    std::smatch turn;
    const std::string transform = svg_attribute(tag, "transform");
    if (std::regex_match(transform, turn, std::regex("rotate\\(90 ([-\\d.]+) ([-\\d.]+)\\)"))) {
      // A quarter turn clockwise about (cx, cy): (x, y) goes to (cx - (y - cy), cy + (x - cx)).
      const double cx = std::stod(turn[1]), cy = std::stod(turn[2]);
      const double turnedX[2] = {cx - (ys[1] - cy), cx - (ys[0] - cy)};
      const double turnedY[2] = {cy + (xs[0] - cx), cy + (xs[1] - cx)};
      std::copy(turnedX, turnedX + 2, xs);
      std::copy(turnedY, turnedY + 2, ys);
    } else {
      EXPECT_EQ(transform, "") << text.content;
    }
    text.left = xs[0];
    text.right = xs[1];
    text.top = ys[0];
    text.bottom = ys[1];
    texts.push_back(text);
  }
  return texts;
}

// The chart of 1, 6 and all kernels: the whole title, a legend of both bars saying what they
// are (no "from memory" for a job that fits in cache), every kernel and family named, and no
// text past the canvas or over another text.
TEST_F(ToolsTest, BenchChartIsLaidOutForAnyNumberOfKernels) {
  const std::vector<std::string> six = {
      "ExpKernel",   "NegIntKernel",   "CastHalfToFloatFlushDenormalsKernel",
      "RangeKernel", "NoOpUIntKernel", "PackFloatPairToUInt32Kernel"};
  std::vector<std::string> all;
  const auto library = swath::Library::open(SWATH_LIBRARY_DIR "/libswath.so");
  for (const auto& k : swath::kernel_table())
    if (library.built(k)) all.emplace_back(k.name);
  for (const std::vector<std::string>& kernels :
       {std::vector<std::string>{"SqrtKernel"}, six, all}) {
    SCOPED_TRACE(kernels.size());
    std::string named;  // none: every built kernel
    if (kernels != all)
      for (const std::string& k : kernels) named += " " + k;
    const Outcome o =
        swath("bench" + named + " --n 3000 --threads 2 --svg chart.svg --json chart.json");
    ASSERT_EQ(o.status, 0) << o.err;
    const std::set<std::string> peers =
        peers_of(nlohmann::json::parse(read_text(path("chart.json"))));
    EXPECT_EQ(o.err, "");  // no progress lines: standard error is not a terminal
    const std::string svg = read_text(path("chart.svg"));
    const std::string root = svg.substr(0, svg.find('>'));
    const double width = std::stod(svg_attribute(root, "width"));
    const double height = std::stod(svg_attribute(root, "height"));
    const std::vector<SvgText> texts = svg_texts(svg);
    std::map<std::string, std::string> joined;  // each class's texts, joined by spaces
    std::multiset<std::string> names;
    for (const SvgText& t : texts) {
      joined[t.cls] += (joined[t.cls].empty() ? "" : " ") + t.content;
      names.insert(t.cls + ":" + t.content);
      EXPECT_TRUE(t.left >= 0 && t.top >= 0 && t.right <= width && t.bottom <= height)
          << t.content << " past the canvas of " << width << " x " << height << ": " << t.left
          << " " << t.top << " " << t.right << " " << t.bottom;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
      for (std::size_t j = i + 1; j < texts.size(); ++j) {
        const SvgText &a = texts[i], &b = texts[j];
        EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
            << "'" << a.content << "' over '" << b.content << "'";
      }
    }
    EXPECT_TRUE(std::regex_match(
        joined["title"],
        std::regex("swath bench: kernel speed over its yardstick's \\(16K elements on 1 thread; "
                   "3000 elements on 2 threads; load average [\\d.]+\\)")))
        << joined["title"];
    // Sqrt has no peer; Exp has one wherever a peer is built, always looser than its 1.0 ulp.
    const bool withPeer = kernels.size() > 1 && !peers.empty();
    EXPECT_EQ(joined["legend"],
              "in cache, 16K elements on 1 thread, against the bare loop of its steps or SLEEF "
              "function, else the copy 3000 elements on 2 threads, against the fastest copy" +
                  std::string(withPeer ? " in cache, against the fastest peer built (named after "
                                         "the kernel; hollow and \"looser\" where that peer is "
                                         "looser than the kernel's bound)"
                                       : ""));
    EXPECT_EQ(svg.find("class=\"peer\"/>") != std::string::npos, withPeer);
    if (withPeer) {
      const bool expLooser = std::any_of(peers.begin(), peers.end(), [&](const std::string& p) {
        return names.count("peer-name:" + p + ", looser") > 0;
      });
      EXPECT_TRUE(expLooser) << joined["peer-name"];
    }
    for (const char* swatch : {"class=\"cache\"/>", "class=\"memory\"/>"})
      EXPECT_NE(svg.find(swatch), std::string::npos) << swatch;
    std::set<std::string> families;
    for (const std::string& k : kernels) {
      EXPECT_EQ(names.count("kernel:" + k.substr(0, k.size() - 6)), 1u) << k;
      families.insert(std::string(swath::find_kernel(k)->family));
    }
    for (const std::string& f : families) EXPECT_EQ(names.count("family:" + f), 1u) << f;
  }
}
#endif

// Progress lines name each kernel on a terminal, and only there.
TEST_F(ToolsTest, ProgressIsShownOnlyOnATerminal) {
  std::vector<std::string> commands = {"demo --length 1000 --threads 1"};
#if defined(__x86_64__)
  commands.push_back("bench SqrtKernel --n 1000 --threads 1");
#endif
  for (const std::string& args : commands) {
    SCOPED_TRACE(args);
    Outcome o = swath(args + " --json out.json");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    // script(1) runs the command on a pseudo-terminal and copies what it writes.
    o = shell("script -qec '\"$SWATH\" " + args + "' /dev/null");
    if (o.status == 127) GTEST_SKIP() << "no script(1) to give the command a terminal";
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_NE(o.out.find("] SqrtKernel ..."), std::string::npos) << o.out;
  }
}

// With --json -, standard output carries the JSON alone; the table goes to standard error.
TEST_F(ToolsTest, JsonToStandardOutputIsAloneThere) {
  std::vector<std::string> commands = {"demo --length 2000 --threads 2", "verify SqrtKernel"};
#if defined(__x86_64__)
  commands.push_back("bench SqrtKernel --n 2000 --threads 2");
#endif
  for (const std::string& args : commands) {
    SCOPED_TRACE(args);
    const Outcome o = swath(args + " --json -");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(nlohmann::json::accept(o.out)) << o.out;
    EXPECT_NE(o.err.find("SqrtKernel"), std::string::npos) << o.err;
    EXPECT_EQ(files(), std::set<std::string>{});
  }
}

}  // namespace
