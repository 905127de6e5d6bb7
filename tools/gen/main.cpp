// telvio_gen: the platform's API document -> operation table and skill bundle.
//
//   telvio_gen [--root DIR] [--check]
//
// Paths default to the repository layout under --root (default "."). With --check nothing is
// written; the exit code is 1 and the differences are listed when the committed output is stale.
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/gen/generate.h"
#include "tools/gen/output.h"

int main(int argc, char** argv) {
  telvio::gen::Paths paths;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "telvio_gen: %s needs a value\n", argv[i]);
        return false;
      }
      into = argv[++i];
      return true;
    };
    bool ok = true;
    if (a == "--check") {
      check = true;
    } else if (a == "--root") {
      ok = value(paths.root);
    } else if (a == "--out") {
      ok = value(paths.out);
    } else {
      std::fprintf(stderr, "usage: telvio_gen [--root DIR] [--out DIR] [--check]\n");
      return 2;
    }
    if (!ok) return 2;
  }
  auto files = telvio::gen::Generate(paths);
  if (!files) {
    std::fprintf(stderr, "telvio_gen: %s\n", files.error().Message().c_str());
    return 1;
  }
  const std::string out = telvio::gen::OutputDir(paths);
  if (check) {
    auto diffs = telvio::gen::Compare(out, *files, telvio::gen::IsGeneratedPath);
    for (const auto& d : diffs) std::fprintf(stderr, "%s\n", d.c_str());
    if (!diffs.empty()) {
      std::fprintf(stderr, "telvio_gen: %s is out of date; run telvio_gen --root <repo> to regenerate\n", out.c_str());
      return 1;
    }
    return 0;
  }
  if (auto st = telvio::gen::Sync(out, *files, telvio::gen::IsGeneratedPath); !st) {
    std::fprintf(stderr, "telvio_gen: %s\n", st.error().Message().c_str());
    return 1;
  }
  return 0;
}
