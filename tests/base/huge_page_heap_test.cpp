#include "base/huge_page_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quarn::base {
namespace {

// The VmFlags line of the mapping that starts at `begin`, from /proc/self/smaps.
std::string vmFlagsOf(const char* begin) {
  std::ifstream smaps("/proc/self/smaps");
  std::ostringstream want;
  want << std::hex << reinterpret_cast<uintptr_t>(begin) << "-";
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    if (line.find('-') != std::string::npos && line.find(' ') > line.find('-') && !line.starts_with("VmFlags")) {
      if (line.find(':') == std::string::npos || line.find(':') > line.find(' ')) inside = line.starts_with(want.str());
    }
    if (inside && line.starts_with("VmFlags:")) return line;
  }
  return "";
}

TEST(HugePageHeap, LaterAllocationsComeFromTheMarkedRange) {
  const HeapRange range = ReserveHugePageHeap();
#ifdef TELVIO_ADDRESS_SANITIZER
  GTEST_SKIP() << "AddressSanitizer's allocator replaces the heap this arranges";
#endif
  if (range.empty()) GTEST_SKIP() << "no transparent huge pages here, or the heap cannot grow in place";
  EXPECT_EQ(reinterpret_cast<uintptr_t>(range.begin) % (2u << 20), 0u);
  EXPECT_GE(range.end - range.begin, 2 << 20);

  // Blocks the free lists cannot serve come from the range: new large ones, and small ones once
  // the earlier freed space is used up. The first block may start up to 64 bytes early, in the
  // slack left below the boundary.
  for (size_t size : {300'000u, 3'000'000u}) {
    void* p = std::malloc(size);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(static_cast<char*>(p), range.begin - 64) << size;
    EXPECT_LT(static_cast<char*>(p) + size, range.end) << size;
    std::free(p);
  }
  std::vector<void*> small(2000);
  for (void*& p : small) p = std::malloc(1000);
  EXPECT_GE(static_cast<char*>(small.back()), range.begin);
  EXPECT_LT(static_cast<char*>(small.back()), range.end);
  for (void* p : small) std::free(p);
  EXPECT_NE(vmFlagsOf(range.begin).find(" hg"), std::string::npos) << vmFlagsOf(range.begin);
}

}  // namespace
}  // namespace quarn::base
