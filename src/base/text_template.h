// Minimal `{{.Field}}` text templates, enough for version and help templates.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace quarn::base {

/// Replaces each `{{.Name}}` (blanks inside the braces allowed) by its value; unknown fields
/// and other actions render as empty text.
std::string RenderTemplate(std::string_view tpl, const std::map<std::string, std::string, std::less<>>& fields);

}  // namespace quarn::base
