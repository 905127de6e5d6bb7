// The trace's masking: whatever the body, a secret planted under a sensitive name is gone
// from what the trace would show: JSON members and name=value text inside a JSON body, text
// bodies, a JSON body that does not parse, URL queries and headers.
#include <string>

#include "base/json.h"
#include "fuzz_input.h"
#include "http/redact.h"

using namespace quarn;

namespace {

constexpr std::string_view kSecret = "Qx7vPlantedZ9";

void checkGone(const std::string& shown, std::string_view where) {
  fuzz::Check(shown.find(kSecret) == std::string::npos, "no planted secret survives masking: " + std::string(where),
              shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = fuzz::Text(data, size);
  // An input that holds the secret itself, outside any sensitive name, may show it.
  if (input.find(kSecret) != std::string_view::npos) return 0;
  const std::string secret(kSecret);

  auto doc = base::ParseJson(input);
  nlohmann::json planted = {
      {"data", doc ? *doc : nlohmann::json(std::string(input))},
      {"password", secret},
      {"nested", {{"api_key", secret}, {"list", {{{"Authorization", secret}}}}}},
      {"note", "mode=fast&token=" + secret},
  };
  checkGone(http::redactDebugBody("application/json", base::WriteJsonCompact(planted)), "JSON body");

  const std::string text = std::string(input) + "\naccess_token=" + secret + "\n";
  checkGone(http::redactDebugBody("text/plain", text), "text body");
  checkGone(http::redactDebugBody("application/json", text), "JSON body that does not parse");
  checkGone(http::redactDebugText(text), "text");

  checkGone(http::redactURLQuery("https://api.example.com/v1?" + std::string(input) + "&token=" + secret), "URL query");

  auto [name, value] = fuzz::FirstLine(input);
  http::Header header;
  header.Set("Authorization", "Bearer " + secret);
  header.Set(name, std::string(value) + secret);
  for (const auto& [shown_name, shown] : http::redactHeaders(header, "")) {
    if (http::isSensitiveHeader(shown_name, "")) checkGone(shown, "header " + shown_name);
  }
  return 0;
}
