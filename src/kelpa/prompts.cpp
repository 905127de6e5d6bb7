#include "kelpa/prompts.h"

#include <algorithm>
#include <ostream>

#include "base/text.h"

namespace kelpa {

using quarn::base::Result;

// Far beyond any answer, yet an endless device on standard input ends in an error rather
// than in all the memory there is.
constexpr size_t kMaxAnswer = 64 * 1024;

Result<std::string> readPromptLine(quarn::base::Input& in) {
  auto line = in.ReadLine(kMaxAnswer);
  if (!line) return std::unexpected(line.error());
  while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) line->pop_back();
  return *line;
}

std::optional<Scope> parseScopeSelection(std::string_view answer, const Scope& fallback) {
  const std::string a = quarn::base::ToLower(quarn::base::TrimSpace(answer));
  if (a.empty()) return fallback;
  if (a == "1" || a == "u" || a == "user") return std::string(kScopeUser);
  if (a == "2" || a == "p" || a == "project") return std::string(kScopeProject);
  return std::nullopt;
}

Result<Scope> promptScopeSelection(quarn::base::Input& in, std::ostream& out, const Scope& fallback) {
  for (;;) {
    out << "Select install scope:\n  1. user\n  2. project\nScope (user/project) [" << fallback << "]: " << std::flush;
    auto answer = readPromptLine(in);
    if (!answer) return std::unexpected(answer.error());
    if (auto scope = parseScopeSelection(*answer, fallback)) return *scope;
    out << "Invalid scope selection.\n";
  }
}

namespace {

// The position a piece names when it is a listed number written plainly ("1", never "01").
std::optional<size_t> listedNumber(std::string_view piece, size_t count) {
  if (piece.empty() || piece.size() > 9 || piece.front() == '0') return std::nullopt;
  size_t n = 0;
  for (char c : piece) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<size_t>(c - '0');
  }
  if (n < 1 || n > count) return std::nullopt;
  return n - 1;
}

std::vector<std::string> answerPieces(std::string_view answer) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t i = 0; i <= answer.size(); ++i) {
    if (i < answer.size() && answer[i] != ',' && answer[i] != ' ' && answer[i] != '\t') continue;
    if (i > start) pieces.emplace_back(answer.substr(start, i - start));
    start = i + 1;
  }
  return pieces;
}

}  // namespace

std::optional<std::vector<std::string>> parseAgentSelection(std::string_view answer, const std::vector<Host>& offered) {
  const std::string_view a = quarn::base::TrimSpace(answer);
  std::vector<std::string> chosen;
  if (a.empty()) return chosen;
  if (a == "*") return hostIDList(offered);
  for (const std::string& piece : answerPieces(a)) {
    const Host* match = nullptr;
    if (auto n = listedNumber(piece, offered.size())) match = &offered[*n];
    for (const Host& h : offered) {
      if (match == nullptr &&
          (h.id == piece || std::find(h.aliases.begin(), h.aliases.end(), piece) != h.aliases.end())) {
        match = &h;
      }
    }
    if (match == nullptr) return std::nullopt;
    if (std::find(chosen.begin(), chosen.end(), match->id) == chosen.end()) chosen.push_back(match->id);
  }
  return chosen;
}

Result<InstallSelection> promptAgentSelection(quarn::base::Input& in, std::ostream& out,
                                              const InstallSelection& selection, const std::vector<Host>& hosts) {
  const auto by_id = hostsByID(hosts);
  std::vector<Host> offered;
  for (const std::string& id : selection.choices) {
    if (auto it = by_id.find(id); it != by_id.end()) offered.push_back(it->second);
  }
  for (;;) {
    out << "Select agents:\n";
    for (size_t i = 0; i < offered.size(); ++i) {
      out << "  " << i + 1 << ". " << offered[i].display_name << " (" << offered[i].id << ")\n";
    }
    out << "Agents (numbers, ids, comma-separated, empty cancels): " << std::flush;
    auto answer = readPromptLine(in);
    if (!answer) return std::unexpected(answer.error());
    if (auto chosen = parseAgentSelection(*answer, offered)) {
      // Shown only on a terminal without --yes, so the choice is always confirmed.
      return InstallSelection{
          .action = "install", .host_ids = std::move(*chosen), .detected = selection.detected, .confirm = true};
    }
    out << "Invalid agent selection.\n";
  }
}

Result<bool> promptConfirmation(quarn::base::Input& in, std::ostream& out) {
  out << "Proceed? [y/N] " << std::flush;
  auto answer = readPromptLine(in);
  if (!answer) return std::unexpected(answer.error());
  const std::string a = quarn::base::ToLower(quarn::base::TrimSpace(*answer));
  return a == "y" || a == "yes";
}

}  // namespace kelpa
