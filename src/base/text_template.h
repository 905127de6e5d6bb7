// Minimal `{{.Field}}` text templates, enough for version, help and file-name templates.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace quarn::base {

using TemplateFields = std::map<std::string, std::string, std::less<>>;

/// Replaces each `{{.Name}}` (blanks inside the braces allowed) by its value; unknown fields
/// and other actions render as empty text.
std::string RenderTemplate(std::string_view tpl, const TemplateFields& fields);

/// A template checked when parsed: literal text and `{{.Name}}` references (blanks inside
/// the braces allowed), nothing else.
class FieldTemplate {
 public:
  /// Fails with `"{{" at byte 4 is never closed` and `{{x}} is not a field reference`.
  [[nodiscard]] static Result<FieldTemplate> Parse(std::string_view tpl);
  /// The text with every reference replaced. Fails with "unknown field {{.X}}" for a
  /// reference to a field that `fields` lacks.
  [[nodiscard]] Result<std::string> Render(const TemplateFields& fields) const;

 private:
  struct Piece {
    std::string text;  // literal text, or the field name
    bool field = false;
  };
  std::vector<Piece> pieces_;
};

}  // namespace quarn::base
