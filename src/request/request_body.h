// Request bodies from --file, --set and --set-str, and which of them an operation sends.
#pragma once

#include <iosfwd>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/error.h"
#include "operation/command_spec.h"
#include "operation/operation_command.h"
#include "request/request_body_value.h"

namespace quarn::request {

/// The whole body file; "-" reads `in` (the command's input stream) to its end. Fails as
/// ReadWholeFile and ReadWholeStream do ("open PATH: ...", "read PATH: ...", "read stdin:
/// ..."), also for a body larger than 1 GiB or than the memory available.
[[nodiscard]] base::Result<std::string> ReadBody(std::string_view path, std::istream& in);

/// Splits one assignment at its first "=" into key and value text. `flag` names the flag
/// in messages: "invalid --set \"a\" (expected key=value)", "invalid --set \"=1\" (empty key)".
[[nodiscard]] base::Result<std::pair<std::string, std::string>> parseSet(std::string_view assignment,
                                                                         std::string_view flag);

/// The JSON value a --set text stands for: null, true, false, [], an integer (in all its
/// digits, however many: base::JsonInteger), a finite number in decimal notation, else the
/// text itself as a string.
[[nodiscard]] nlohmann::json inferValue(std::string_view text);

/// A compact JSON object from every --set (values inferred), then every --set-str (values
/// as strings), each written at its key path. Fails on the first bad assignment or path
/// conflict.
[[nodiscard]] base::Result<std::string> buildBodyFromSet(std::span<const std::string> set,
                                                         std::span<const std::string> set_str);

/// The body of an operation with a template: the template object, the file's JSON at
/// `merge_path` (null for an empty file), each body variable at merge_path.NAME, then the
/// assignments with their keys under `merge_path`; written compact. Integer literals of the
/// template and the file keep their exact digits. Fails with "invalid request body template:
/// ...", "--file is not supported for this command's body template", "invalid --file JSON:
/// ...", path conflicts, and "json: unsupported value: NaN" (or +Inf, -Inf).
[[nodiscard]] base::Result<std::string> buildEnvelopeBody(std::string_view tmpl, std::string_view merge_path,
                                                          const std::map<std::string, operation::ParamValue>& variables,
                                                          std::span<const std::string> set,
                                                          std::span<const std::string> set_str,
                                                          std::string_view file_bytes, bool file_given);

/// Whether --set and --set-str may build a body of `media_type`: empty, application/json,
/// or any "+json" type, ignoring case, blanks and parameters.
[[nodiscard]] bool supportsJSONBodyBuilder(std::string_view media_type);

/// What an invocation gathered for its body.
struct BodySources {
  std::string file_bytes;
  bool file_given = false;
  std::vector<std::string> set;
  std::vector<std::string> set_str;
  http::FormValues form;                              ///< supplied "formData" parameters
  std::map<std::string, operation::ParamValue> variables;  ///< supplied "variable" parameters
};

/// The body to send: the form when any field was supplied; none without a request body;
/// the template body; the body built from assignments; the file's bytes unchanged; else
/// none, or for a required body "request body required: pass --file, --set, or --set-str"
/// ("request body media type M requires --file" when assignments cannot build it).
[[nodiscard]] base::Result<RequestBodyValue> resolveOperationBody(const BodySources& in, const operation::CommandSpec& spec);

}  // namespace quarn::request
