/*
 * Reserves the whole mapping without access, then opens and closes its data pages with mprotect;
 * after protect_all_but, unprotect must run before the full array is read.
 */
#include "guarded_array.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace swath::fuzz {

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::perror(what);
    std::abort();
  }
}

}  // namespace

GuardedArray::GuardedArray(std::size_t count, std::size_t elementSize, bool alignEnd)
    : count_(count), elementSize_(elementSize), page_(static_cast<std::size_t>(getpagesize())) {
  pages_ = (bytes() + page_ - 1) / page_;
  void* map = mmap(nullptr, (pages_ + 2) * page_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  check(map != MAP_FAILED, "mmap");
  base_ = static_cast<std::byte*>(map);
  unprotect();
  // With 4096-byte pages, 3000 four-byte elements fill 12000 of 12288 bytes, so alignEnd starts
  // them 288 bytes in.
  data_ = base_ + page_ + (alignEnd ? pages_ * page_ - bytes() : 0);
}

GuardedArray::~GuardedArray() { munmap(base_, (pages_ + 2) * page_); }

// Only removes access: pages closed by an earlier call stay closed until unprotect. Elements
// beyond handed's size count as not handed.
void GuardedArray::protect_all_but(const std::vector<bool>& handed) {
  std::vector<bool> used(pages_, false);
  const std::size_t start = static_cast<std::size_t>(data_ - (base_ + page_));
  for (std::size_t i = 0; i < count_ && i < handed.size(); ++i) {
    if (!handed[i]) continue;
    const std::size_t first = start + i * elementSize_;
    // The last byte's page counts too, as an element may straddle two.
    for (std::size_t p = first / page_; p <= (first + elementSize_ - 1) / page_; ++p)
      used[p] = true;
  }
  for (std::size_t p = 0; p < pages_; ++p) {
    if (!used[p]) check(mprotect(base_ + (p + 1) * page_, page_, PROT_NONE) == 0, "mprotect");
  }
}

void GuardedArray::unprotect() {
  // An empty array has only the two guard pages.
  if (pages_ > 0) {
    check(mprotect(base_ + page_, pages_ * page_, PROT_READ | PROT_WRITE) == 0, "mprotect");
  }
}

}  // namespace swath::fuzz
