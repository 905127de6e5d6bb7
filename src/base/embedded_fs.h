// A read-only file tree compiled into the executable, walked in lexical order.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace quarn::base {

struct EmbeddedFile {
  std::string path;  ///< "/"-separated, without a leading "/"
  std::string contents;
};

class EmbeddedFS {
 public:
  using Loader = std::function<std::vector<EmbeddedFile>()>;
  /// `loader` runs once, on first use, so an unused tree costs nothing at start-up.
  /// Directories are implied by the files' paths.
  explicit EmbeddedFS(Loader loader);

  struct Entry {
    std::string path;  ///< as Walk was given it, joined with "/" and the names below it
    std::string name;  ///< the last element of the path
    bool dir = false;
    uint32_t mode = 0;  ///< permission bits: 0755 for directories, 0644 for files
  };
  /// Whether `path` may name an entry: "." (the top) or unrooted "/"-separated elements,
  /// none of them empty, "." or "..".
  [[nodiscard]] static bool ValidPath(std::string_view path);

  /// Visits `root` and everything below it, each directory before its contents and the
  /// entries of a directory in ascending byte order of their names. When `visit` returns
  /// false for a directory, its contents are passed over. Fails with "open <root>: file
  /// does not exist" when the tree holds nothing at `root`.
  Status Walk(std::string_view root, const std::function<bool(const Entry&)>& visit) const;
  /// A file's contents; fails with "open <path>: file does not exist" for anything else.
  [[nodiscard]] Result<std::string_view> ReadFile(std::string_view path) const;

 private:
  struct Tree {
    std::map<std::string, std::string, std::less<>> files;
    std::map<std::string, std::set<std::string>, std::less<>> dirs;  // directory -> child names
  };
  const Tree& tree() const;
  void walk(const Tree& t, const std::string& path, const std::function<bool(const Entry&)>& visit) const;

  Loader loader_;
  mutable std::once_flag once_;
  mutable Tree tree_;
};

}  // namespace quarn::base
