// The operations of the program's command catalog, as the server reads them from
// `commands --json`.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace quarn::mcp {

/// One flag of an operation, as the catalog publishes it.
struct OperationFlag {
  std::string flag;      ///< the command line's name, without "--"
  std::string location;  ///< "path", "query", "header", ...
  std::string type;      ///< "string", "bool", "int64", "float64", "[]string", ...
  bool required = false;
  std::string default_;
  std::vector<std::string> enum_;
  std::string format;
  bool deprecated = false;
  std::string help;
};

struct OperationBody {
  bool required = false;
  nlohmann::json schema;  ///< the catalog's body shape; null when it publishes none
};

struct Operation {
  std::vector<std::string> path;
  std::string summary;
  std::string method;
  std::string path_template;
  std::vector<OperationFlag> flags;
  std::optional<OperationBody> body;
  bool paged = false;
  bool deprecated = false;

  /// The path words joined by blanks, as typed on the command line.
  [[nodiscard]] std::string CommandPath() const;
  /// GET and HEAD: operations that only read.
  [[nodiscard]] bool ReadOnly() const;
  /// The methods whose commands take --wait (a long-running operation to poll).
  [[nodiscard]] bool CanWait() const;
  /// Whether a flag must be given: required without a default, unless a body can carry it.
  [[nodiscard]] bool FlagRequired(const OperationFlag& f) const;
  [[nodiscard]] const OperationFlag* FindFlag(std::string_view flag) const;
};

/// The visible operations of a catalog document (the output of `commands --json`), in its
/// order. Fails with "read the command catalog: ..." when the text is not such a document.
[[nodiscard]] base::Result<std::vector<Operation>> ReadOperations(std::string_view catalog_json);

}  // namespace quarn::mcp
