// Search queries over the platform's generated operation table: the first byte picks the
// limit and whether hidden commands count, the rest is the query. Results come best first,
// never more than the limit, and their JSON reads back.
#include <memory>

#include "base/json.h"
#include "catalog/search.h"
#include "config/manifest.h"
#include "fuzz_input.h"
#include "generated/mount.h"
#include "quarn/app.h"

extern const std::string_view kEmbeddedManifest;

using namespace quarn;

namespace {

const cli::Command& appRoot() {
  static const std::unique_ptr<cli::Command> root = [] {
    auto manifest = config::Load(kEmbeddedManifest);
    fuzz::Check(manifest.has_value(), "the embedded manifest loads");
    auto app = NewApp(std::make_shared<config::Manifest>(*manifest));
    fuzz::Check(generated::MountModules(*app).has_value(), "the generated module mounts");
    return app;
  }();
  return *root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool hidden = (data[0] & 0x80) != 0;
  const int64_t limit = static_cast<int8_t>(data[0] << 1) / 2;  // -64 to 63
  const std::string_view query = fuzz::Text(data + 1, size - 1);
  const auto results = catalog::SearchCatalog(appRoot(), query, "telvio", "", hidden, {}, limit);
  fuzz::Check(results.size() <= static_cast<size_t>(limit > 0 ? limit : 20), "no more results than the limit");
  for (size_t i = 1; i < results.size(); ++i) {
    fuzz::Check(results[i - 1].score >= results[i].score, "results come best first");
  }
  const std::string json = catalog::SearchResultsJson(results, base::JsonLayout::kCompact);
  fuzz::Check(base::IsJsonDocument(json), "the results' JSON reads back", json);
  return 0;
}
