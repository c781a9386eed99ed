// What the command may allocate, checked before it reads or allocates an array, and the
// message when an allocation fails anyway.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace swath::tools {

// "512 bytes", "3.0 KiB", "2.0 GiB".
std::string byte_size_text(uint64_t bytes);

// The most this process could hold: the machine's memory and swap, or less under an address
// space or data limit (ulimit -v, ulimit -d).
uint64_t memory_limit();

// Throws std::runtime_error "<what> need(s) N, more than the M ..." when bytes exceed
// memory_limit().
void check_fits_in_memory(uint64_t bytes, const std::string& what);

// Throws std::runtime_error "out of memory: cannot allocate <size> for <what>".
[[noreturn]] void throw_out_of_memory(std::size_t bytes, std::string_view what);

// A zeroed buffer; when memory runs out, std::runtime_error naming what and how much.
std::vector<std::byte> allocate_bytes(std::size_t bytes, std::string_view what);

}  // namespace swath::tools
