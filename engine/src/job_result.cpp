// One-line descriptions of job results.
#include "swath/engine.h"

namespace swath {

std::string JobResult::describe() const {
  switch (status) {
    case Status::completed:
      return "completed";
    case Status::aborted:
      return exceptionType + ": " + message;
    case Status::rejected:
      return "error: " + message;
  }
  return "error: unknown status";
}

}  // namespace swath
