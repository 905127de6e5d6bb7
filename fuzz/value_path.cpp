// Value paths: the first line is a path, the rest a JSON document. Reading never fails
// loudly, and a value the nested setter wrote is found again at the same path.
#include "base/json.h"
#include "base/value_path.h"
#include "fuzz_input.h"

using namespace quarn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto [path, rest] = fuzz::FirstLine(fuzz::Text(data, size));
  auto doc = base::ParseJson(rest);
  nlohmann::json target = doc ? *doc : nlohmann::json();
  (void)base::FindPath(target, path, base::PathSyntax::kIndexed);
  (void)base::FindPath(target, path, base::PathSyntax::kDotted);
  const auto segments = base::ParsePath(path);
  (void)base::GetNestedPath(target, segments);

  if (!target.is_object()) target = nlohmann::json::object();
  const nlohmann::json planted = "planted-value";
  if (!base::SetNestedPath(target, segments, planted) || path.empty()) return 0;
  const nlohmann::json* found = base::GetNestedPath(target, segments);
  fuzz::Check(found != nullptr && *found == planted, "a written value is found at its path", path);
  fuzz::Check(base::EncodeJson(target, base::JsonLayout::kCompact).has_value(), "the written document can be encoded",
              path);
  return 0;
}
