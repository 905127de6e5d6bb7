// Writes the operation table as C++ sources for the generated module.
#pragma once

#include <map>
#include <string>

#include "base/error.h"
#include "tools/gen/openapi_reader.h"

namespace telvio::gen {

/// Generated files by path relative to the module directory.
using FileSet = std::map<std::string, std::string>;

struct TableOptions {
  /// Shown in the generated files' header comment.
  std::string source_label;
  /// How many source files the records are spread over; groups are never split.
  int parts = 6;
};

/// table.h (the public `Groups()` and `Table()`), table.cpp, table_parts.h and
/// table_part_NN.cpp with one function per group. Each body shape is stored as the compact text
/// of the runtime's schema codec and decoded on first use. Fails when two groups would get the
/// same C++ function name.
[[nodiscard]] quarn::base::Result<FileSet> EmitTable(const ApiDocument& doc, const TableOptions& options);

/// A C++ string literal holding `text` exactly.
[[nodiscard]] std::string CppString(std::string_view text);

}  // namespace telvio::gen
