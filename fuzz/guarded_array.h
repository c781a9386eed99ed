// An array in a mapping of its own, with inaccessible pages on both sides; pages that hold none
// of a job's handed-out elements can be made inaccessible too, so that a kernel touching memory
// it was not handed faults at once.
#pragma once

#include <cstddef>
#include <vector>

namespace swath::fuzz {

class GuardedArray {
 public:
  // count elements of elementSize bytes; alignEnd puts the last element against the guard page
  // after the array, otherwise the first lies against the guard page before it.
  GuardedArray(std::size_t count, std::size_t elementSize, bool alignEnd);
  ~GuardedArray();
  GuardedArray(const GuardedArray&) = delete;
  GuardedArray& operator=(const GuardedArray&) = delete;

  std::byte* data() const { return data_; }
  std::size_t bytes() const { return count_ * elementSize_; }

  // Makes every page that holds no element i with handed[i] inaccessible.
  void protect_all_but(const std::vector<bool>& handed);
  void unprotect();  // all of the array readable and writable again

 private:
  std::size_t count_, elementSize_, page_, pages_;
  std::byte* base_;  // the mapping: a guard page, pages_ pages of data, a guard page
  std::byte* data_;
};

}  // namespace swath::fuzz
