#include "output/table.h"

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <optional>
#include <span>

#include "base/json.h"
#include "base/json_node.h"
#include "base/json_tape.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/value_path.h"
#include "output/column_preference.h"
#include "output/json_format.h"
#include "output/output.h"
#include "output/piece_writer.h"
#include "output/result_output.h"
#include "output/table_aligner.h"

namespace quarn::output {
namespace {

using base::JsonKind;
using nlohmann::json;

// The functions below read a value through the node interface, so the same code lays out a
// response recorded from its text (base::JsonTapeNode) and --jq results held as values
// (base::JsonValueNode). Rows are nodes; members come in byte order of their keys.
template <class Node>
using Rows = std::vector<Node>;

constexpr int kPickDepth = 2;
constexpr int kDefaultColumnDepth = 4;

template <class Node>
void collectNodePaths(const Node& value, const std::string& prefix, int limit, std::set<std::string>& paths) {
  if (value.Kind() != JsonKind::kObject) return;
  value.ForEach([&](const Node& member) {
    const JsonKind kind = member.Kind();
    if (kind == JsonKind::kNull || kind == JsonKind::kArray) return;
    const std::string_view name = member.Key();
    std::string path = prefix.empty() ? std::string(name) : prefix + "." + std::string(name);
    if (kind == JsonKind::kObject) {
      if (std::count(path.begin(), path.end(), '.') + 1 < limit) collectNodePaths(member, path, limit, paths);
      return;
    }
    paths.insert(std::move(path));
  });
}

template <class Node>
std::set<std::string> scalarPaths(const Rows<Node>& rows, int limit) {
  std::set<std::string> paths;
  for (const Node& row : rows) collectNodePaths(row, "", limit, paths);
  return paths;
}

std::string numberText(double x) {
  // [-2^63, 2^63): the integral doubles that convert to int64 exactly.
  if (std::isfinite(x) && std::trunc(x) == x && x >= -0x1p63 && x < 0x1p63) {
    return std::to_string(static_cast<int64_t>(x));
  }
  return base::FormatNumberG(x);
}

template <class Node>
std::string nodeText(const Node& value);

template <class Node>
void appendGeneric(std::string& out, const Node& value) {
  switch (value.Kind()) {
    case JsonKind::kNull:
      out += "<nil>";
      return;
    case JsonKind::kObject: {
      out += "map[";
      bool first = true;
      value.ForEach([&](const Node& member) {
        if (!first) out += ' ';
        first = false;
        out += member.Key();
        out += ':';
        appendGeneric(out, member);
      });
      out += ']';
      return;
    }
    case JsonKind::kArray: {
      out += '[';
      bool first = true;
      value.ForEach([&](const Node& element) {
        if (!first) out += ' ';
        first = false;
        appendGeneric(out, element);
      });
      out += ']';
      return;
    }
    default:
      out += nodeText(value);
      return;
  }
}

template <class Node>
std::string nodeText(const Node& value) {
  switch (value.Kind()) {
    case JsonKind::kString:
    case JsonKind::kInteger:  // all its digits
      return std::string(value.Text());
    case JsonKind::kBool:
      return value.Bool() ? "true" : "false";
    case JsonKind::kNumber:
      return numberText(value.Number());
    case JsonKind::kObject:
    case JsonKind::kArray: {
      std::string out;
      appendGeneric(out, value);
      return out;
    }
    case JsonKind::kNull:
    case JsonKind::kUnsupported:
      break;
  }
  return "";
}

template <class Node>
std::string nodeAtPath(const Node& row, std::string_view path) {
  std::optional<Node> cur = row;
  for (const std::string& part : base::Split(path, ".")) {
    cur = cur->Member(part);
    if (!cur) return "";
  }
  return nodeText(*cur);
}

// The node at a value path (a[0].b), found as base::GetNestedPath finds it.
template <class Node>
std::optional<Node> nodeAt(const Node& root, std::span<const base::PathSegment> path) {
  std::optional<Node> cur = root;
  for (const base::PathSegment& seg : path) {
    cur = cur->Member(seg.key);
    if (!cur) return std::nullopt;
    if (seg.index < 0) continue;
    if (cur->Kind() != JsonKind::kArray || static_cast<uint64_t>(seg.index) >= cur->Size()) return std::nullopt;
    cur = cur->Entry(static_cast<std::size_t>(seg.index));
  }
  return cur;
}

template <class Node>
Rows<Node> objectElements(const Node& array) {
  Rows<Node> rows;
  array.ForEach([&](const Node& element) {
    if (element.Kind() == JsonKind::kObject) rows.push_back(element);
  });
  return rows;
}

// The object elements of the array at `list_path`, of an "items" array, or of a top-level
// array; a lone object without "items" is its own single row.
template <class Node>
Rows<Node> extractRows(const Node& value, const std::string& list_path) {
  if (value.Kind() == JsonKind::kArray) return objectElements(value);
  if (value.Kind() != JsonKind::kObject) return {};
  if (!list_path.empty()) {
    const auto list = nodeAt(value, base::ParsePath(list_path));
    return list && list->Kind() == JsonKind::kArray ? objectElements(*list) : Rows<Node>{};
  }
  const auto items = value.Member("items");
  if (items && items->Kind() == JsonKind::kArray) return objectElements(*items);
  return {value};
}

// At most six columns: the preferred names present, then the other top-level fields, then
// nested ones (one level down), each group in byte order.
template <class Node>
std::vector<std::string> pickColumns(const Rows<Node>& rows) {
  std::set<std::string> paths = scalarPaths(rows, kPickDepth);
  std::vector<std::string> columns;
  for (std::string_view preferred : kPreferredColumns) {
    const auto it = paths.find(std::string(preferred));
    if (it == paths.end()) continue;
    columns.push_back(*it);
    paths.erase(it);
    if (columns.size() == kMaxPickedColumns) return columns;
  }
  std::vector<std::string> nested;
  for (const std::string& p : paths) {
    (p.find('.') == std::string::npos ? columns : nested).push_back(p);
  }
  columns.insert(columns.end(), nested.begin(), nested.end());
  if (columns.size() > kMaxPickedColumns) columns.resize(kMaxPickedColumns);
  return columns;
}

// The hints' default columns present in the rows (any number), else pickColumns.
template <class Node>
std::vector<std::string> chooseColumns(const Rows<Node>& rows, const operation::OutputHints& hints) {
  if (!hints.default_columns.empty()) {
    const std::set<std::string> present = scalarPaths(rows, kDefaultColumnDepth);
    std::vector<std::string> columns;
    for (const std::string& c : hints.default_columns) {
      if (present.contains(c)) columns.push_back(c);
    }
    if (!columns.empty()) return columns;
  }
  return pickColumns(rows);
}

// Cell text as the terminal is to show it: API data may hold control sequences (clearing the
// screen, writing the clipboard), which are escaped; tabs and line feeds lay the cell out.
std::string shown(std::string text) { return base::EscapeControlsExceptTabsAndLineFeeds(std::move(text)); }

// The header line and one line per row, aligned with two blanks between columns. A row that
// is not an object fills the first column with its own cell text. Cells are found twice,
// once to measure and once to write, rather than held: a table of a million rows would
// otherwise take as much again as its response. Only a cell holding a tab stop or a line
// break, which the aligner splits, needs the text held.
template <class Node>
base::Status writeTable(const std::vector<std::string>& columns, const Rows<Node>& rows, std::ostream& sink) {
  const auto forEachCell = [&](auto cell) {
    for (std::size_t i = 0; i < columns.size(); ++i) cell(i, shown(columnHeader(columns[i])));
    for (const Node& row : rows) {
      const bool object = row.Kind() == JsonKind::kObject;
      for (std::size_t i = 0; i < columns.size(); ++i) {
        cell(i, shown(object ? nodeAtPath(row, columns[i]) : i == 0 ? nodeText(row) : std::string()));
      }
    }
  };
  FixedColumns fixed(columns.size(), 2, ' ');
  bool plain = true;
  forEachCell([&](std::size_t i, const std::string& text) { plain = fixed.Measure(i, text) && plain; });

  PieceWriter out(sink);
  if (!plain) {
    TabAligner aligner(0, 2, ' ');
    forEachCell([&](std::size_t i, const std::string& text) {
      aligner.Write(text);
      aligner.Write(i + 1 < columns.size() ? "\t" : "\n");
    });
    aligner.Flush([&](std::string_view piece) { out.Add(piece); });
    return out.Finish();
  }
  std::string line;
  forEachCell([&](std::size_t i, const std::string& text) {
    fixed.Write(i, text, line);
    if (i + 1 < columns.size()) return;
    out.Add(line);
    line.clear();
  });
  return out.Finish();
}

// The table of a response, or its indented JSON when it has no rows with scalar fields.
template <class Node>
base::Status renderRows(const Node& root, std::string_view body, std::ostream& sink,
                        const operation::OutputHints& hints) {
  const Rows<Node> rows = extractRows(root, hints.list_path);
  if (rows.empty()) return renderJSON(body, sink);
  const std::vector<std::string> columns = chooseColumns(rows, hints);
  if (columns.empty()) return renderJSON(body, sink);
  return writeTable(columns, rows, sink);
}

// Simple Unicode upper-case mapping where the C.UTF-8 locale is available, ASCII otherwise.
std::string upperCase(std::string_view s) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  if (utf8 == locale_t{}) return base::ToUpper(s);
  std::string out;
  while (!s.empty()) {
    const base::DecodedRune r = base::DecodeRune(s);
    if (r.valid) {
      base::AppendRune(out, static_cast<char32_t>(towupper_l(static_cast<wint_t>(r.rune), utf8)));
    } else {
      out += s.front();
    }
    s.remove_prefix(r.size);
  }
  return out;
}

}  // namespace

base::Status renderTable(std::string_view body, std::ostream& sink, const operation::OutputHints& hints) {
  // Rows are read from a record of the text: the value tree of a large body would take many
  // times its size.
  base::JsonTape tape(body);
  switch (tape.Record()) {
    case base::JsonTape::Outcome::kMalformed: return renderUnparsed(body, "table", sink);
    case base::JsonTape::Outcome::kRecorded: return renderRows(tape.Root(), body, sink, hints);
    case base::JsonTape::Outcome::kUseParser: break;
  }
  auto value = base::ParseJson(body);
  if (!value) return renderUnparsed(body, "table", sink);
  return renderRows(base::JsonValueNode(*value), body, sink, hints);
}

base::Status renderTableResults(const std::vector<json>& results, std::ostream& sink) {
  Rows<base::JsonValueNode> rows;
  Rows<base::JsonValueNode> objects;
  for (const json& result : results) {
    if (!result.is_array()) {
      rows.emplace_back(result);
      continue;
    }
    for (const json& element : result) rows.emplace_back(element);
  }
  for (const auto& row : rows) {
    if (row.Kind() == JsonKind::kObject) objects.push_back(row);
  }
  if (objects.empty()) {
    // Cells without a field name: no header.
    std::string lines;
    for (const auto& row : rows) lines += shown(nodeText(row)) + "\n";
    return writeOutput(sink, lines);
  }
  // The program has chosen the fields: the operation's default columns describe the rows it
  // replaced.
  const std::vector<std::string> columns = pickColumns(objects);
  if (columns.empty()) {
    const auto documents = NewJSONResultWriter(sink);
    for (const json& result : results) QUARN_TRY(documents->Add(result));
    return documents->Finish();
  }
  return writeTable(columns, rows, sink);
}

void collectPaths(const json& value, const std::string& prefix, int limit, std::set<std::string>& paths) {
  collectNodePaths(base::JsonValueNode(value), prefix, limit, paths);
}

std::string lookupPath(const json& row, std::string_view path) { return nodeAtPath(base::JsonValueNode(row), path); }

std::string stringify(const json& value) { return nodeText(base::JsonValueNode(value)); }

std::string columnHeader(std::string_view path) {
  const auto dot = path.rfind('.');
  return upperCase(dot == std::string_view::npos ? path : path.substr(dot + 1));
}

}  // namespace quarn::output
