/*
 * Answers check_steps with a message naming the kernel, and compares nothing.
 */
#include "support/steps_check.h"

namespace swath::test {

std::string check_steps(const KernelInfo& kernel, const std::byte*, float, float) {
  return "no steps check for " + std::string(kernel.name);
}

}  // namespace swath::test
