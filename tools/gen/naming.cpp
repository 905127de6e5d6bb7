#include "tools/gen/naming.h"

#include <cctype>

#include "output/column_preference.h"

namespace telvio::gen {
namespace {

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }


}  // namespace

std::string KebabCase(std::string_view id) {
  std::string out;
  out.reserve(id.size() + 8);
  for (size_t i = 0; i < id.size(); ++i) {
    char c = id[i];
    if (i > 0 && isUpper(c)) {
      char prev = id[i - 1];
      bool nextLower = i + 1 < id.size() && isLower(id[i + 1]);
      if (isLower(prev) || isDigit(prev) || (isUpper(prev) && nextLower)) out += '-';
    }
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

std::string ParamHelp(const quarn::operation::ParamSpec& p, std::string_view text) {
  std::string list(quarn::operation::ParamLocationName(p.in));
  if (p.required) list += ", required";
  if (!p.format.empty()) list += ", " + p.format;
  if (!p.enum_.empty()) {
    list += ", one of: ";
    for (size_t i = 0; i < p.enum_.size(); ++i) {
      if (i > 0) list += '|';
      list += p.enum_[i];
    }
  }
  std::string help(text);
  help += " (";
  help += list;
  help += ')';
  return help;
}

std::vector<std::string> PickColumns(const std::set<std::string>& paths) {
  std::vector<std::string> cols;
  std::set<std::string> taken;
  for (std::string_view pref : quarn::output::kPreferredColumns) {
    if (cols.size() == quarn::output::kMaxPickedColumns) return cols;
    std::string p(pref);
    if (paths.contains(p)) {
      cols.push_back(p);
      taken.insert(p);
    }
  }
  std::vector<std::string> nested;
  for (const auto& p : paths) {  // std::set iterates in byte order
    if (taken.contains(p)) continue;
    if (p.find('.') == std::string::npos) {
      cols.push_back(p);
    } else {
      nested.push_back(p);
    }
  }
  cols.insert(cols.end(), nested.begin(), nested.end());
  if (cols.size() > quarn::output::kMaxPickedColumns) cols.resize(quarn::output::kMaxPickedColumns);
  return cols;
}

}  // namespace telvio::gen
