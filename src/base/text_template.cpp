#include "base/text_template.h"

namespace quarn::base {

std::string RenderTemplate(std::string_view tpl, const std::map<std::string, std::string, std::less<>>& fields) {
  std::string out;
  size_t pos = 0;
  while (pos < tpl.size()) {
    size_t open = tpl.find("{{", pos);
    size_t close = open == std::string_view::npos ? open : tpl.find("}}", open + 2);
    if (close == std::string_view::npos) {
      out.append(tpl.substr(pos));
      break;
    }
    out.append(tpl.substr(pos, open - pos));
    std::string_view action = tpl.substr(open + 2, close - open - 2);
    while (!action.empty() && action.front() == ' ') action.remove_prefix(1);
    while (!action.empty() && action.back() == ' ') action.remove_suffix(1);
    if (action.starts_with('.')) {
      if (auto it = fields.find(action.substr(1)); it != fields.end()) out += it->second;
    }
    pos = close + 2;
  }
  return out;
}

}  // namespace quarn::base
