#include "cli/flag_set.h"

#include <algorithm>

namespace quarn::cli {
namespace {

// Zero values are not worth a "(default ...)" note.
bool isZeroDefault(const Flag& f) {
  const std::string& d = f.default_value;
  const std::string type = f.value->Type();
  if (type == "bool") return d == "false";
  if (type == "string") return d.empty();
  if (type == "int" || type == "int64" || type == "float64") return d == "0";
  return d == "[]" || d.empty();
}

std::string defaultNote(const Flag& f) {
  if (isZeroDefault(f)) return "";
  if (f.value->Type() == "string") return " (default \"" + f.default_value + "\")";
  return " (default " + f.default_value + ")";
}

}  // namespace

Flag& FlagSet::Add(std::string name, std::string shorthand, std::string usage, std::unique_ptr<Value> value) {
  auto flag = std::make_unique<Flag>();
  flag->name = std::move(name);
  flag->shorthand = std::move(shorthand);
  flag->usage = std::move(usage);
  flag->default_value = value->String();
  flag->value = std::move(value);
  Flag& ref = *flag;
  by_name_[ref.name] = &ref;
  flags_.push_back(std::move(flag));
  return ref;
}

Flag& FlagSet::String(std::string name, std::string sh, std::string def, std::string usage, std::string* t) {
  *t = std::move(def);
  return Add(std::move(name), std::move(sh), std::move(usage), NewStringValue(t));
}
Flag& FlagSet::Bool(std::string name, std::string sh, bool def, std::string usage, bool* t) {
  *t = def;
  return Add(std::move(name), std::move(sh), std::move(usage), NewBoolValue(t));
}
Flag& FlagSet::Int(std::string name, std::string sh, int64_t def, std::string usage, int64_t* t) {
  *t = def;
  return Add(std::move(name), std::move(sh), std::move(usage), NewIntValue(t));
}
Flag& FlagSet::Int64(std::string name, std::string sh, int64_t def, std::string usage, int64_t* t) {
  *t = def;
  return Add(std::move(name), std::move(sh), std::move(usage), NewInt64Value(t));
}
Flag& FlagSet::Float64(std::string name, std::string sh, double def, std::string usage, double* t) {
  *t = def;
  return Add(std::move(name), std::move(sh), std::move(usage), NewFloat64Value(t));
}
Flag& FlagSet::StringArray(std::string name, std::string sh, std::string usage, std::vector<std::string>* t) {
  return Add(std::move(name), std::move(sh), std::move(usage), NewStringArrayValue(t));
}
Flag& FlagSet::StringSlice(std::string name, std::string sh, std::string usage, std::vector<std::string>* t) {
  return Add(std::move(name), std::move(sh), std::move(usage), NewStringSliceValue(t));
}
Flag& FlagSet::BoolSlice(std::string name, std::string sh, std::string usage, std::vector<bool>* t) {
  return Add(std::move(name), std::move(sh), std::move(usage), NewBoolSliceValue(t));
}
Flag& FlagSet::Int64Slice(std::string name, std::string sh, std::string usage, std::vector<int64_t>* t) {
  return Add(std::move(name), std::move(sh), std::move(usage), NewInt64SliceValue(t));
}
Flag& FlagSet::Float64Slice(std::string name, std::string sh, std::string usage, std::vector<double>* t) {
  return Add(std::move(name), std::move(sh), std::move(usage), NewFloat64SliceValue(t));
}

Flag* FlagSet::Lookup(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

Flag* FlagSet::LookupShorthand(char c) const {
  for (const auto& f : flags_) {
    if (f->shorthand.size() == 1 && f->shorthand[0] == c) return f.get();
  }
  return nullptr;
}

std::vector<const Flag*> FlagSet::Visible() const {
  std::vector<const Flag*> out;
  for (const auto& f : flags_) {
    if (!f->hidden && f->deprecated.empty()) out.push_back(f.get());
  }
  std::sort(out.begin(), out.end(), [](const Flag* a, const Flag* b) { return a->name < b->name; });
  return out;
}

std::string FlagSet::Usages(const std::vector<const Flag*>& flags) {
  std::vector<std::pair<std::string, std::string>> lines;
  size_t width = 0;
  for (const Flag* f : flags) {
    std::string left = f->shorthand.empty() ? "      --" + f->name : "  -" + f->shorthand + ", --" + f->name;
    if (!f->value->IsBool()) left += " " + f->value->Type();
    width = std::max(width, left.size());
    lines.emplace_back(std::move(left), f->usage + defaultNote(*f));
  }
  std::string out;
  for (auto& [left, right] : lines) {
    out += left + std::string(width - left.size() + 3, ' ') + right + "\n";
  }
  return out;
}

}  // namespace quarn::cli
