// A progress sink for tests of paging and polling: every line shown and every clear, in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/progress.h"

namespace quarn::runtime {

struct RecordingSink : ProgressSink {
  std::vector<std::string> events;
  void Show(std::string_view line) override { events.push_back(std::string(line)); }
  void Clear() override { events.push_back("<clear>"); }
};

}  // namespace quarn::runtime
