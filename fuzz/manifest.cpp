// The manifest loader: any document is loaded or refused with a message, never a crash.
#include "config/manifest.h"
#include "fuzz_input.h"

using namespace quarn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto manifest = config::Load(fuzz::Text(data, size));
  if (!manifest) fuzz::Check(!manifest.error().Message().empty(), "a refused manifest says why");
  return 0;
}
