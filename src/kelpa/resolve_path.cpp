#include "kelpa/resolve_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <deque>
#include <string_view>

namespace kelpa {
namespace {

// As many links as the system follows in one lookup before it gives up.
constexpr int kMaxLinks = 40;

// One element still to walk, or, with `ends_link` set, the end of a link's own text.
struct Step {
  std::string name;
  int ends_link = -1;
};

// The elements of `text` placed before everything still to walk.
void pushFront(std::deque<Step>& todo, std::string_view text) {
  std::vector<Step> steps;
  while (!text.empty()) {
    const size_t slash = text.find('/');
    const std::string_view name = text.substr(0, slash);
    if (!name.empty() && name != ".") steps.push_back({std::string(name)});
    text = slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1);
  }
  todo.insert(todo.begin(), steps.begin(), steps.end());
}

std::optional<std::string> linkText(const std::string& link) {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
  if (n < 0 || static_cast<size_t>(n) == sizeof buf) return std::nullopt;
  return std::string(buf, static_cast<size_t>(n));
}

bool within(const std::string& path, const std::string& root) {
  return root == "/" || path == root || (path.starts_with(root) && path[root.size()] == '/');
}

}  // namespace

ResolvedPath resolvePath(const std::string& path) {
  ResolvedPath out;
  if (!path.starts_with('/')) {
    out.path = path;
    return out;
  }
  std::deque<Step> todo;
  pushFront(todo, path);
  std::string at;  // what is resolved so far; "" is the root directory
  bool missing = false;
  while (!todo.empty()) {
    Step step = std::move(todo.front());
    todo.pop_front();
    if (step.ends_link >= 0) {
      out.links[static_cast<size_t>(step.ends_link)].points_to = at.empty() ? "/" : at;
      continue;
    }
    if (step.name == "..") {
      at.erase(at.empty() ? 0 : at.rfind('/'));
      continue;
    }
    std::string next = at + "/" + step.name;
    // Nothing below a missing element can be a link: the rest is taken as written.
    struct stat st {};
    if (!missing && ::lstat(next.c_str(), &st) != 0) missing = true;
    if (!missing && S_ISLNK(st.st_mode)) {
      auto text = out.links.size() < kMaxLinks ? linkText(next) : std::nullopt;
      if (text) {
        todo.push_front({.name = "", .ends_link = static_cast<int>(out.links.size())});
        pushFront(todo, *text);
        out.links.push_back({.link = std::move(next), .points_to = ""});
        if (text->starts_with('/')) at.clear();
        continue;
      }
      missing = true;
    }
    at = std::move(next);
  }
  out.path = at.empty() ? "/" : at;
  return out;
}

std::optional<LinkHop> linkLeavingRoot(const ResolvedPath& resolved, const std::string& root) {
  if (within(resolved.path, root)) return std::nullopt;
  for (const LinkHop& hop : resolved.links) {
    if (within(hop.link, root) && !within(hop.points_to, root)) return hop;
  }
  return std::nullopt;
}

}  // namespace kelpa
