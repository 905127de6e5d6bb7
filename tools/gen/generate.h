// The whole generation: read the inputs, build every output file.
#pragma once

#include <string>

#include "base/error.h"
#include "tools/gen/emit_table.h"

namespace telvio::gen {

/// Inputs and output, relative to `root` unless absolute.
struct Paths {
  std::string root = ".";
  std::string spec = "api/telvio/openapi.yml";
  std::string source = "api/telvio/source.yml";
  std::string manifest = "src/telvio/cli.yaml";
  /// Empty means src/generated/telvio under the root.
  std::string out;
};

/// The output directory `paths` name.
[[nodiscard]] std::string OutputDir(const Paths& paths);

/// Whether a path under the output directory is one the generator owns: the table sources
/// and everything under skill/.
[[nodiscard]] bool IsGeneratedPath(const std::string& relativePath);

/// Every output file by path relative to the output directory. Fails when an input cannot be
/// read or the document breaks a rule of the reader.
[[nodiscard]] quarn::base::Result<FileSet> Generate(const Paths& paths);

}  // namespace telvio::gen
