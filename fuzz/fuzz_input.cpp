#include "fuzz_input.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quarn::fuzz {

std::string_view Text(const uint8_t* data, size_t size) {
  return size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size);
}

std::pair<std::string_view, std::string_view> FirstLine(std::string_view text) {
  const size_t eol = text.find('\n');
  if (eol == std::string_view::npos) return {text, {}};
  return {text.substr(0, eol), text.substr(eol + 1)};
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    auto [line, rest] = FirstLine(text);
    out.emplace_back(line);
    text = rest;
  }
  return out;
}

bool DrivesTerminal(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') return true;
  }
  return false;
}

namespace {

// Removed with the process's other statics.
struct OwnDirectory {
  std::string path;
  ~OwnDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

const std::string& ScratchDir() {
  static const OwnDirectory dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "telvio-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) Check(false, "a scratch directory can be made", pattern);
    return OwnDirectory{pattern};
  }();
  return dir.path;
}

void WriteScratchFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  Check(out.good(), "a scratch file can be written", path);
}

void Check(bool ok, std::string_view what, std::string_view detail) {
  if (ok) return;
  std::fprintf(stderr, "fuzz: property broken: %.*s\n%.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

}  // namespace quarn::fuzz
