#include "output/table.h"

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "base/json.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/value_path.h"
#include "output/column_preference.h"
#include "output/output.h"
#include "output/result_output.h"
#include "output/table_aligner.h"

namespace quarn::output {
namespace {

using nlohmann::json;

constexpr int kPickDepth = 2;
constexpr int kDefaultColumnDepth = 4;

TableRows objectElements(const json& array) {
  TableRows rows;
  for (const json& element : array) {
    if (element.is_object()) rows.push_back(&element);
  }
  return rows;
}

std::set<std::string> scalarPaths(const TableRows& rows, int limit) {
  std::set<std::string> paths;
  for (const json* row : rows) collectPaths(*row, "", limit, paths);
  return paths;
}

std::string numberText(const json& value) {
  if (value.is_number_integer()) return value.dump();  // int64 and uint64 keep their digits
  const double x = value.get<double>();
  // [-2^63, 2^63): the integral doubles that convert to int64 exactly.
  if (std::isfinite(x) && std::trunc(x) == x && x >= -0x1p63 && x < 0x1p63) {
    return std::to_string(static_cast<int64_t>(x));
  }
  return base::FormatNumberG(x);
}

void appendGeneric(std::string& out, const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      out += "<nil>";
      return;
    case json::value_t::object: {
      out += "map[";
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ' ';
        first = false;
        out += key;
        out += ':';
        appendGeneric(out, member);
      }
      out += ']';
      return;
    }
    case json::value_t::array: {
      out += '[';
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (i > 0) out += ' ';
        appendGeneric(out, value[i]);
      }
      out += ']';
      return;
    }
    default:
      out += stringify(value);
      return;
  }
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
  auto value = base::ParseJson(body);
  if (!value) return renderUnparsed(body, "table", sink);
  const TableRows rows = extractRows(*value, hints.list_path);
  if (rows.empty()) return renderJSON(body, sink);
  const std::vector<std::string> columns = chooseColumns(rows, hints);
  if (columns.empty()) return renderJSON(body, sink);
  return writeTable(columns, rows, sink);
}

base::Status renderTableResults(const std::vector<json>& results, std::ostream& sink) {
  TableRows rows;
  TableRows objects;
  for (const json& result : results) {
    if (!result.is_array()) {
      rows.push_back(&result);
      continue;
    }
    for (const json& element : result) rows.push_back(&element);
  }
  for (const json* row : rows) {
    if (row->is_object()) objects.push_back(row);
  }
  if (objects.empty()) {
    // Cells without a field name: no header.
    std::string lines;
    for (const json* row : rows) lines += stringify(*row) + "\n";
    return writeOutput(sink, lines);
  }
  // The program has chosen the fields: the operation's default columns describe the rows it
  // replaced.
  const std::vector<std::string> columns = pickColumns(objects);
  if (columns.empty()) return renderJSONResults(results, sink);
  return writeTable(columns, rows, sink);
}

TableRows extractRows(const json& value, const std::string& list_path) {
  if (value.is_array()) return objectElements(value);
  if (!value.is_object()) return {};
  if (!list_path.empty()) {
    const json* list = base::GetNestedPath(value, base::ParsePath(list_path));
    return list != nullptr && list->is_array() ? objectElements(*list) : TableRows{};
  }
  const auto items = value.find("items");
  if (items != value.end() && items->is_array()) return objectElements(*items);
  return {&value};
}

std::vector<std::string> chooseColumns(const TableRows& rows, const operation::OutputHints& hints) {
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

std::vector<std::string> pickColumns(const TableRows& rows) {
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

void collectPaths(const json& value, const std::string& prefix, int limit, std::set<std::string>& paths) {
  if (!value.is_object()) return;
  for (const auto& [name, member] : value.items()) {
    if (member.is_null() || member.is_array()) continue;
    std::string path = prefix.empty() ? name : prefix + "." + name;
    if (member.is_object()) {
      if (std::count(path.begin(), path.end(), '.') + 1 < limit) collectPaths(member, path, limit, paths);
      continue;
    }
    paths.insert(std::move(path));
  }
}

std::string lookupPath(const json& row, std::string_view path) {
  const json* cur = &row;
  for (const std::string& part : base::Split(path, ".")) {
    if (!cur->is_object()) return "";
    const auto it = cur->find(part);
    if (it == cur->end()) return "";
    cur = &*it;
  }
  return stringify(*cur);
}

std::string stringify(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "";
    case json::value_t::string:
      return value.get_ref<const std::string&>();
    case json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return numberText(value);
    case json::value_t::binary:
      return std::string(base::IntegerLiteral(value).value_or(""));
    case json::value_t::object:
    case json::value_t::array: {
      std::string out;
      appendGeneric(out, value);
      return out;
    }
    default:
      return "";
  }
}

std::string columnHeader(std::string_view path) {
  const auto dot = path.rfind('.');
  return upperCase(dot == std::string_view::npos ? path : path.substr(dot + 1));
}

base::Status writeTable(const std::vector<std::string>& columns, const TableRows& rows, std::ostream& sink) {
  TabAligner aligner(0, 2, ' ');
  auto writeLine = [&](auto cell) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) aligner.Write("\t");
      aligner.Write(cell(i));
    }
    aligner.Write("\n");
  };
  writeLine([&](std::size_t i) { return columnHeader(columns[i]); });
  for (const json* row : rows) {
    if (row->is_object()) {
      writeLine([&](std::size_t i) { return lookupPath(*row, columns[i]); });
    } else {
      writeLine([&](std::size_t i) { return i == 0 ? stringify(*row) : std::string(); });
    }
  }
  return writeOutput(sink, aligner.Flush());
}

}  // namespace quarn::output
