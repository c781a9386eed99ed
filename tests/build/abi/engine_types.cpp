// Every class and record engine.h declares, reachable from one exported function, so that abidw
// records their layouts (sizes, members, offsets, base classes): the baseline in abi-baseline/ compares
// them. The engine's own exports carry no debug information, and a host compiles the size of
// swath::Library and swath::Engine into its own code.
#include "swath/engine.h"

extern "C" __attribute__((visibility("default"))) void swath_abi_engine_types(
    swath::Library*, swath::Engine*, swath::EngineOptions*, swath::RunOptions*, swath::JobResult*,
    swath::KernelInfo*, swath::ArrayInfo*, swath::ParamInfo*, swath::Accuracy*, swath::Error*) {}
