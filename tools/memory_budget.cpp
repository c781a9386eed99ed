/*
 * Compares a planned allocation with what the process could hold at most, and words the errors.
 * The limit is the smallest of machine memory with swap and the two soft resource limits; it
 * ignores what is already in use, so an allocation can still fail after the check passes. That
 * later failure is turned into a runtime_error of its own.
 */
#include "memory_budget.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <stdexcept>

namespace swath::tools {

namespace {

// On a tie the machine is named before a ulimit, and the address space limit before the data
// limit.
std::string limit_source(uint64_t machine, uint64_t as, uint64_t data, uint64_t limit) {
  if (limit == as && as < machine) return "address space limit (ulimit -v)";
  if (limit == data && data < machine) return "data limit (ulimit -d)";
  return "memory and swap of this machine";
}

// An unlimited or unreadable limit becomes the largest value, so it drops out of the minimum.
uint64_t soft_limit(int resource) {
  struct rlimit r;
  if (getrlimit(resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return r.rlim_cur;
}

uint64_t machine_memory() {
  struct sysinfo info;
  if (sysinfo(&info) != 0) return UINT64_MAX;
  return (uint64_t{info.totalram} + info.totalswap) * info.mem_unit;
}

}  // namespace

std::string byte_size_text(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  // 3145728 bytes start as 3072 KiB and are divided once more to give "3.0 MiB".
  while (value >= 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

uint64_t memory_limit() {
  return std::min({machine_memory(), soft_limit(RLIMIT_AS), soft_limit(RLIMIT_DATA)});
}

void check_fits_in_memory(uint64_t bytes, const std::string& what) {
  // Each limit is read once, so the message names the same figures that decided the check.
  const uint64_t machine = machine_memory(), as = soft_limit(RLIMIT_AS),
                 data = soft_limit(RLIMIT_DATA);
  const uint64_t limit = std::min({machine, as, data});
  if (bytes <= limit) return;
  throw std::runtime_error(what + " need " + byte_size_text(bytes) + ", more than the " +
                           byte_size_text(limit) + " " + limit_source(machine, as, data, limit));
}

void throw_out_of_memory(std::size_t bytes, std::string_view what) {
  throw std::runtime_error("out of memory: cannot allocate " + byte_size_text(bytes) +
                           (bytes >= 1024 ? " (" + std::to_string(bytes) + " bytes)" : "") +
                           " for " + std::string(what));
}

std::vector<std::byte> allocate_bytes(std::size_t bytes, std::string_view what) {
  try {
    return std::vector<std::byte>(bytes);
  } catch (const std::bad_alloc&) {
    throw_out_of_memory(bytes, what);
  } catch (const std::length_error&) {
    // A vector throws length_error, not bad_alloc, for a size beyond its max_size; both get the
    // same message.
    throw_out_of_memory(bytes, what);
  }
}

}  // namespace swath::tools
