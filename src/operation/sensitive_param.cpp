#include "operation/sensitive_param.h"

#include <cctype>

#include "base/text.h"

namespace quarn::operation {
namespace {

constexpr std::string_view kSecretWords[] = {"password",   "secret",       "credential",  "apikey",   "privatekey",
                                             "accesstoken", "refreshtoken", "bearertoken", "authtoken"};

}  // namespace

std::string sensitiveNameKey(std::string_view text) {
  std::string key;
  for (char c : text) {
    char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if ((l >= 'a' && l <= 'z') || (l >= '0' && l <= '9')) key += l;
  }
  return key;
}

bool isSensitiveStringParam(const ParamSpec& p) {
  if (p.value_type != "string") return false;
  if (base::ToLower(p.format) == "password") return true;
  const std::string both = sensitiveNameKey(p.name + " " + p.flag);
  for (std::string_view word : kSecretWords) {
    if (both.find(word) != std::string::npos) return true;
  }
  return sensitiveNameKey(p.name) == "token" || sensitiveNameKey(p.flag) == "token";
}

}  // namespace quarn::operation
