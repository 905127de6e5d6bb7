// Keyword search over the catalog: weighted field matches per query word, a whole-query bonus.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "catalog/catalog.h"
#include "cli/command.h"

namespace quarn::catalog {

struct SearchResult {
  int score = 0;
  CatalogCommand command;
};

struct searchFlagView {
  std::string name;
  std::string flag;
  std::string help;
};

/// The lower-cased form of one entry that scoring reads.
struct searchView {
  std::vector<std::string> path;
  std::string joined_path;
  std::string service;
  std::string group;
  std::string use;
  std::vector<std::string> aliases;
  std::vector<std::string> shortcut_uses;
  std::string summary;
  std::string description;
  std::string operation_id;
  std::string method;
  std::string path_template;
  std::vector<searchFlagView> flags;
};

[[nodiscard]] searchView newSearchView(const CatalogCommand& entry);

/// `weight` when the field, or its normalised text, contains `token`; else 0.
[[nodiscard]] int scoreField(std::string_view field, std::string_view token, int weight);
/// The weight of the strongest field that holds the token, 0 when none does.
[[nodiscard]] int scoreToken(std::string_view token, const searchView& view);
/// The entry's score, and whether it is kept: some word must match, and a match of 45 or more
/// is needed unless two words match.
[[nodiscard]] std::pair<int, bool> scoreCatalogCommand(const std::vector<std::string>& tokens,
                                                       std::string_view lower_query, std::string_view normal_query,
                                                       const searchView& view);

/// The catalog's entries ranked for `query`: best first, ties by path; at most `limit`
/// (20 when `limit` is not positive). Nothing for a query without words.
[[nodiscard]] std::vector<SearchResult> SearchCatalog(const cli::Command& root, std::string_view query,
                                                      const std::string& name, const std::string& version,
                                                      bool include_hidden,
                                                      const std::vector<std::string>& extra_capabilities, int64_t limit);

/// A JSON array of {"score", "command"}, without a final line feed.
[[nodiscard]] std::string SearchResultsJson(const std::vector<SearchResult>& results, base::JsonLayout layout);

}  // namespace quarn::catalog
