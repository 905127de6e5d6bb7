#include "output/output.h"

#include <cerrno>
#include <map>
#include <new>
#include <ostream>

#include "base/json.h"
#include "base/os_error.h"
#include "output/json_format.h"
#include "output/raw_format.h"
#include "output/table.h"
#include "output/table_results.h"
#include "output/yaml_format.h"

namespace quarn::output {
namespace {

class TableFormatter final : public Formatter {
 public:
  base::Status Format(std::ostream& sink, std::string_view body, const operation::OutputHints& hints) const override {
    return renderTable(body, sink, hints);
  }
  std::unique_ptr<ResultWriter> Results(std::ostream& sink) const override { return NewTableResultWriter(sink); }
};

class JSONFormatter final : public Formatter {
 public:
  base::Status Format(std::ostream& sink, std::string_view body, const operation::OutputHints&) const override {
    return renderJSON(body, sink);
  }
  std::unique_ptr<ResultWriter> Results(std::ostream& sink) const override { return NewJSONResultWriter(sink); }
};

class YAMLFormatter final : public Formatter {
 public:
  base::Status Format(std::ostream& sink, std::string_view body, const operation::OutputHints&) const override {
    return renderYAML(body, sink);
  }
  std::unique_ptr<ResultWriter> Results(std::ostream& sink) const override { return NewYAMLResultWriter(sink); }
};

class RawFormatter final : public Formatter {
 public:
  base::Status Format(std::ostream& sink, std::string_view body, const operation::OutputHints&) const override {
    return writeOutput(sink, body);
  }
  std::unique_ptr<ResultWriter> Results(std::ostream& sink) const override { return NewRawResultWriter(sink); }
};

const std::map<std::string, const Formatter*, std::less<>>& registry() {
  static const TableFormatter table;
  static const JSONFormatter json;
  static const YAMLFormatter yaml;
  static const RawFormatter raw;
  static const std::map<std::string, const Formatter*, std::less<>> r = {
      {"", &table}, {"table", &table}, {"json", &json}, {"yaml", &yaml}, {"yml", &yaml}, {"raw", &raw}};
  return r;
}

base::Result<const Formatter*> findFormatter(std::string_view format) {
  const Formatter* formatter = LookupFormatter(format);
  if (formatter == nullptr) {
    return base::Fail("unknown output format: " + std::string(format) + " (supported: table|json|yaml|raw)");
  }
  return formatter;
}

// Runs `render` with the formatter named `format`; memory running out while it renders is
// an error like any other.
template <class Render>
base::Status withFormatter(std::string_view format, Render render) {
  auto formatter = findFormatter(format);
  if (!formatter) return base::Fail(formatter.error());
  try {
    return render(**formatter);
  } catch (const std::bad_alloc&) {
    return base::Fail("response too large to format as " + std::string(format.empty() ? "table" : format) +
                      " in the memory available (use -o raw)");
  }
}

}  // namespace

const Formatter* LookupFormatter(std::string_view name) {
  const auto it = registry().find(name);
  return it == registry().end() ? nullptr : it->second;
}

std::vector<std::string> FormatterNames() {
  std::vector<std::string> names;
  for (const char* preferred : {"table", "json", "yaml", "raw"}) {
    if (registry().contains(preferred)) names.emplace_back(preferred);
  }
  return names;
}

base::Status FormatOutput(std::string_view body, std::string_view format, std::ostream& sink,
                          const operation::OutputHints& hints) {
  if (body.empty()) return {};
  return withFormatter(format, [&](const Formatter& f) { return f.Format(sink, body, hints); });
}

base::Result<std::unique_ptr<ResultWriter>> NewResultWriter(std::string_view format, std::ostream& sink) {
  auto formatter = findFormatter(format);
  if (!formatter) return base::Fail(formatter.error());
  return (*formatter)->Results(sink);
}

base::Status renderUnparsed(std::string_view body, std::string_view format, std::ostream& sink) {
  // Shown as text, such a body would pass for one the server did not send as JSON.
  if (base::JsonNestsTooDeep(body)) {
    return base::Fail("cannot format the response as " + std::string(format) + ": it nests deeper than " +
                      std::to_string(base::kMaxJsonDepth) + " levels (use -o raw)");
  }
  return writeOutput(sink, body);
}

base::Status writeOutput(std::ostream& sink, std::string_view bytes) {
  errno = 0;
  sink.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  sink.flush();
  if (sink) return {};
  const int err = errno;
  return base::Fail("write output: " + (err != 0 ? base::ErrnoText(err) : std::string("stream error")));
}

}  // namespace quarn::output
