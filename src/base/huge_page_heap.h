// Backs the process heap with transparent huge pages where the kernel offers them.
#pragma once

#include <cstddef>

namespace quarn::base {

struct HeapRange {
  char* begin = nullptr;
  char* end = nullptr;
  [[nodiscard]] bool empty() const { return begin == end; }
};

/// Call once, early in main, before the heap grows. Arranges for the allocator's next memory to
/// come from a 2 MiB-aligned stretch of the heap marked for huge pages, so a command that builds
/// a few megabytes of data takes a handful of page faults instead of hundreds (each fault costs
/// microseconds, more so inside a virtual machine). Only address space is reserved; untouched
/// pages cost nothing. Returns the marked range, empty when the heap could not be arranged
/// (no huge-page support, the heap cannot grow in place, or AddressSanitizer's allocator stands
/// in for the heap); the allocator works either way.
HeapRange ReserveHugePageHeap();

}  // namespace quarn::base
