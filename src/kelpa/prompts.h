// The installer's three questions on a terminal: scope, agents, confirmation.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/input.h"
#include "kelpa/host.h"
#include "kelpa/selection.h"

namespace kelpa {

/// One answer: the next line without its trailing carriage returns and line feeds. At the
/// end of input, whatever was read (possibly ""). Fails when reading fails or no line ends
/// within 64 KiB.
[[nodiscard]] quarn::base::Result<std::string> readPromptLine(quarn::base::Input& in);

/// Trimmed and lower-cased: "" gives `fallback`; "1", "u", "user" give "user"; "2", "p",
/// "project" give "project"; anything else nothing.
[[nodiscard]] std::optional<Scope> parseScopeSelection(std::string_view answer, const Scope& fallback);

/// Asks for the scope on `out` until an answer is valid.
[[nodiscard]] quarn::base::Result<Scope> promptScopeSelection(quarn::base::Input& in, std::ostream& out,
                                                              const Scope& fallback);

/// The ids chosen by an answer to the agent prompt offering `offered` (in listed order):
/// "" chooses none, "*" all; otherwise pieces separated by commas, blanks or tabs, each a
/// listed number in plain decimal, an offered id or one of its aliases. Nothing when a piece
/// matches nothing.
[[nodiscard]] std::optional<std::vector<std::string>> parseAgentSelection(std::string_view answer,
                                                                          const std::vector<Host>& offered);

/// Asks which of the selection's choices to install to, until an answer is valid, and turns
/// the answer into an "install" selection (empty when the user chose none).
[[nodiscard]] quarn::base::Result<InstallSelection> promptAgentSelection(quarn::base::Input& in, std::ostream& out,
                                                                         const InstallSelection& selection,
                                                                         const std::vector<Host>& hosts);

/// "Proceed? [y/N] ": true for "y" or "yes" in any case, false for anything else.
[[nodiscard]] quarn::base::Result<bool> promptConfirmation(quarn::base::Input& in, std::ostream& out);

}  // namespace kelpa
