// The two kinds of failure the swath command reports, each as one line on stderr.
#pragma once

#include <stdexcept>

namespace swath::tools {

// A bad command line (unknown kernel, missing or unknown parameter, ...): exit status 2.
// Every other failure is any other std::exception: exit status 1.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace swath::tools
