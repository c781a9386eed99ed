// Loading the kernel library and looking up its exports.
#include <dlfcn.h>

#include <algorithm>
#include <vector>

#include "library_state.h"
#include "swath/engine.h"

namespace swath {
namespace {

// A library's state; a moved-from library has none.
template <typename State>
const State& checked(const std::shared_ptr<State>& state) {
  if (!state) throw Error("use of a moved-from swath::Library");
  return *state;
}

std::string loader_error() {
  const char* message = dlerror();
  return message ? message : "unknown loader error";
}

}  // namespace

namespace internal {

KernelPlan KernelPlan::of(const KernelInfo& kernel, KernelEntry entry) {
  KernelPlan plan;
  plan.entry = entry;
  // Requests for a row this plan cannot check take the checks that say what is wrong.
  if (!entry || has_checked_windows(kernel) || kernel.jobSize > 0xFF ||
      kernel.arrays.size() > kMaxArrays)
    return plan;
  plan.arrayCount = static_cast<uint8_t>(kernel.arrays.size());
  for (std::size_t i = 0; i < kernel.arrays.size(); ++i)
    plan.arrayOffsets[i] = static_cast<uint8_t>(kernel.arrays[i].offset);
  plan.checksRequests = true;
  return plan;
}

}  // namespace internal

Library Library::open(const std::string& path, bool freshImage) {
  dlerror();
  void* handle = freshImage ? dlmopen(LM_ID_NEWLM, path.c_str(), RTLD_NOW | RTLD_LOCAL)
                            : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) throw Error("cannot load " + path + ": " + loader_error());

  auto state = std::make_shared<State>();
  state->path = path;
  state->handle = handle;
  // Resolve every table entry once, so that run() never pays for a symbol lookup.
  std::span<const KernelInfo> table = kernel_table();
  state->plans.reserve(table.size());
  for (const KernelInfo& k : table) {
    state->plans.push_back(internal::KernelPlan::of(
        k, reinterpret_cast<KernelEntry>(
               dlsym(handle, (SWATH_KERNEL_PREFIX + std::string(k.id)).c_str()))));
  }
  return Library(std::move(state));
}

Library::Library(std::shared_ptr<State> state) : state_(std::move(state)) {}
Library::Library(Library&&) noexcept = default;
Library& Library::operator=(Library&&) noexcept = default;
// The image is never unloaded: kernels may still be referenced by other engines or by threads
// that outlive this object, and the library has no shutdown function. The state goes with the
// last of this object and the engines that use it.
Library::~Library() = default;

const std::string& Library::path() const { return checked(state_).path; }

void* Library::symbol(const std::string& name) const {
  return dlsym(checked(state_).handle, name.c_str());
}

KernelEntry Library::entry(const KernelInfo& kernel) const { return checked(state_).entry(kernel); }

KernelEntry Library::State::entry(const KernelInfo& kernel) const {
  if (const internal::KernelPlan* p = plan(kernel)) return p->entry;
  return reinterpret_cast<KernelEntry>(
      dlsym(handle, (SWATH_KERNEL_PREFIX + std::string(kernel.id)).c_str()));
}

}  // namespace swath
