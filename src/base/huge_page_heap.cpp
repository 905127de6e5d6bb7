#include "base/huge_page_heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace quarn::base {

#ifdef TELVIO_ADDRESS_SANITIZER

// AddressSanitizer brings its own allocator: there is no glibc heap to arrange.
HeapRange ReserveHugePageHeap() { return {}; }

#else

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
// Address space kept at the top of the heap; touched pages are the only real cost.
constexpr int kReserve = 16 << 20;

uintptr_t heapEnd() { return reinterpret_cast<uintptr_t>(sbrk(0)); }

}  // namespace

HeapRange ReserveHugePageHeap() {
  // The first allocation sets the arena up, so its top chunk (the free space at the end of the
  // heap) can be located. volatile: a malloc/free pair may otherwise be dropped as dead code.
  void* volatile first = std::malloc(1);
  std::free(first);

  // Keep requests up to 32 MiB (the allocator's limit) in the heap rather than in separate
  // mappings, grow the heap by the reserve each time, and never hand the reserve back.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TOP_PAD, kReserve);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);

  const uintptr_t end = heapEnd();
  const uintptr_t top = end - mallinfo2().keepcost;
  // The first huge-page boundary past the heap's end: a filler block that reaches up to it cannot
  // fit in the top chunk, so the heap grows, and what is allocated afterwards lies above it.
  const uintptr_t boundary = (end + kHugePage) & ~(kHugePage - 1);
  // Never freed and never written beyond its header, so it costs no memory. The 64 bytes of slack
  // keep the next block's header below the boundary: a small page touched inside the range
  // before it is marked would keep its first huge page from forming.
  void* filler = std::malloc(boundary - top - 64);
  if (filler == nullptr) return {};
  const uintptr_t last = heapEnd() & ~(kHugePage - 1);
  if (last <= boundary) return {};  // the filler came from a separate mapping: the heap cannot grow
  auto* begin = reinterpret_cast<char*>(boundary);
  if (madvise(begin, last - boundary, MADV_HUGEPAGE) != 0) return {};
  return {begin, reinterpret_cast<char*>(last)};
}

#endif

}  // namespace quarn::base
