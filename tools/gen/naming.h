// Naming rules of the generator: command and flag names, flag help texts, default columns.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "operation/command_spec.h"

namespace telvio::gen {

/// Kebab case of an identifier: a hyphen goes between a lower-case letter or digit and a
/// following upper-case letter, and between two upper-case letters when the second is followed
/// by a lower-case letter; then everything is lower-cased. Underscores and hyphens stay.
[[nodiscard]] std::string KebabCase(std::string_view id);

/// The help text of a parameter: `text` (its description, else its name), a blank and a
/// parenthesised list of its location, "required", its format and "one of: a|b".
[[nodiscard]] std::string ParamHelp(const quarn::operation::ParamSpec& p, std::string_view text);

/// The table's automatic column choice over a set of scalar field paths: the preferred paths
/// first in their fixed order, then top-level paths, then nested ones, each in byte order,
/// six at most.
[[nodiscard]] std::vector<std::string> PickColumns(const std::set<std::string>& paths);

}  // namespace telvio::gen
