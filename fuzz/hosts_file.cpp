// hosts.yml: any text is loaded or refused with a message; what loads saves, and loads again
// as the same entries.
#include <string>

#include "config/hosts.h"
#include "fuzz_input.h"

using namespace quarn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::ScratchDir() + "/hosts.yml";
  fuzz::WriteScratchFile(path, fuzz::Text(data, size));
  auto hosts = config::LoadHostsFrom(path);
  if (!hosts) {
    fuzz::Check(hosts.error().Message().starts_with("parse " + path + ": "), "a refused file says which and why",
                hosts.error().Message());
    return 0;
  }
  auto saved = hosts->Save();
  fuzz::Check(saved.has_value(), "what loads saves", saved ? "" : saved.error().Message());
  auto again = config::LoadHostsFrom(path);
  fuzz::Check(again.has_value(), "what was saved loads", again ? "" : again.error().Message());
  fuzz::Check(again->Entries() == hosts->Entries(), "what was saved loads as the same entries");
  return 0;
}
