#include "base/embedded_fs.h"

namespace quarn::base {
namespace {

std::string baseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

EmbeddedFS::EmbeddedFS(Loader loader) : loader_(std::move(loader)) {}

bool EmbeddedFS::ValidPath(std::string_view path) {
  if (path == ".") return true;
  for (;;) {
    const size_t slash = path.find('/');
    const std::string_view elem = path.substr(0, slash);
    if (elem.empty() || elem == "." || elem == "..") return false;
    if (slash == std::string_view::npos) return true;
    path.remove_prefix(slash + 1);
  }
}

const EmbeddedFS::Tree& EmbeddedFS::tree() const {
  std::call_once(once_, [this] {
    tree_.dirs["."];
    for (EmbeddedFile& f : loader_()) {
      // Each missing parent becomes a directory of its own parent.
      std::string child = f.path;
      for (size_t slash = child.rfind('/');; slash = child.rfind('/')) {
        const std::string parent = slash == std::string::npos ? "." : child.substr(0, slash);
        auto [it, fresh] = tree_.dirs.try_emplace(parent);
        it->second.insert(baseName(child));
        if (!fresh || parent == ".") break;
        child = parent;
      }
      tree_.files[f.path] = std::move(f.contents);
    }
  });
  return tree_;
}

void EmbeddedFS::walk(const Tree& t, const std::string& path, const std::function<bool(const Entry&)>& visit) const {
  auto dir = t.dirs.find(path);
  const bool is_dir = dir != t.dirs.end();
  if (!visit({path, baseName(path), is_dir, is_dir ? 0755u : 0644u}) || !is_dir) return;
  for (const std::string& name : dir->second) walk(t, path == "." ? name : path + "/" + name, visit);
}

Status EmbeddedFS::Walk(std::string_view root, const std::function<bool(const Entry&)>& visit) const {
  const Tree& t = tree();
  const std::string path(root);
  if (!t.dirs.contains(path) && !t.files.contains(path)) return Fail("open " + path + ": file does not exist");
  walk(t, path, visit);
  return {};
}

Result<std::string_view> EmbeddedFS::ReadFile(std::string_view path) const {
  const Tree& t = tree();
  auto it = t.files.find(path);
  if (it == t.files.end()) return Fail("open " + std::string(path) + ": file does not exist");
  return std::string_view(it->second);
}

}  // namespace quarn::base
