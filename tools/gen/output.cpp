#include "tools/gen/output.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace telvio::gen {
namespace {

namespace fs = std::filesystem;

bool readFile(const fs::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

std::vector<std::string> staleFiles(const std::string& dir, const FileSet& files, const OwnedPredicate& owned) {
  std::vector<std::string> stale;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return stale;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string rel = fs::relative(it->path(), dir).generic_string();
    if (owned(rel) && !files.contains(rel)) stale.push_back(rel);
  }
  std::sort(stale.begin(), stale.end());
  return stale;
}

}  // namespace

std::vector<std::string> Compare(const std::string& dir, const FileSet& files, const OwnedPredicate& owned) {
  std::vector<std::string> diffs;
  for (const auto& [rel, content] : files) {
    std::string current;
    if (!readFile(fs::path(dir) / rel, current)) {
      diffs.push_back("missing: " + rel);
    } else if (current != content) {
      diffs.push_back("changed: " + rel);
    }
  }
  for (const auto& rel : staleFiles(dir, files, owned)) diffs.push_back("stale: " + rel);
  return diffs;
}

quarn::base::Status Sync(const std::string& dir, const FileSet& files, const OwnedPredicate& owned) {
  for (const auto& [rel, content] : files) {
    const fs::path target = fs::path(dir) / rel;
    std::string current;
    if (readFile(target, current) && current == content) continue;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return quarn::base::Fail("create " + target.parent_path().string() + ": " + ec.message());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush()) return quarn::base::Fail("write " + target.string());
  }
  for (const auto& rel : staleFiles(dir, files, owned)) {
    std::error_code ec;
    fs::remove(fs::path(dir) / rel, ec);
    if (ec) return quarn::base::Fail("remove " + rel + ": " + ec.message());
  }
  return {};
}

}  // namespace telvio::gen
