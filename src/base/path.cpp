#include "base/path.h"

#include <vector>

namespace quarn::base {

std::string CleanPath(std::string_view path) {
  const bool rooted = !path.empty() && path.front() == '/';
  std::vector<std::string_view> kept;
  size_t ups = 0;  // leading ".." of a relative path, which nothing can remove
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view elem = path.substr(0, slash);
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    if (elem.empty() || elem == ".") continue;
    if (elem != "..") {
      kept.push_back(elem);
    } else if (!kept.empty()) {
      kept.pop_back();
    } else if (!rooted) {
      ++ups;
    }
  }
  std::string out = rooted ? "/" : "";
  for (size_t i = 0; i < ups; ++i) out += i == 0 ? ".." : "/..";
  for (std::string_view elem : kept) {
    if (!out.empty() && out.back() != '/') out += '/';
    out += elem;
  }
  return out.empty() ? "." : out;
}

std::string JoinPath(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (std::string_view p : parts) {
    if (p.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += p;
  }
  return joined.empty() ? "" : CleanPath(joined);
}

}  // namespace quarn::base
