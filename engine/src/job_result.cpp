// One-line descriptions of job results.
#include "swath/engine.h"

namespace swath {

std::string JobResult::describe() const {
  switch (status) {
    case Status::completed:
      return "completed";
    case Status::aborted:
      // The library may pass null for either; an empty part is named, never left blank.
      return (exceptionType.empty() ? "abort without an exception type" : exceptionType) +
             (message.empty() ? " (no message)" : ": " + message);
    case Status::rejected:
      return "error: " + message;
  }
  return "error: unknown status";
}

}  // namespace swath
