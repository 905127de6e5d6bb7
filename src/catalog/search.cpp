#include "catalog/search.h"

#include <algorithm>

#include "base/text.h"
#include "catalog/catalog_build.h"
#include "catalog/catalog_json.h"
#include "catalog/search_case.h"
#include "catalog/search_text.h"

namespace quarn::catalog {
namespace {

constexpr int kDefaultLimit = 20;
constexpr int kStrongScore = 45;
constexpr int kWholeQueryBonus = 100;

bool anyField(const std::vector<std::string>& fields, std::string_view token, int weight) {
  return std::any_of(fields.begin(), fields.end(),
                     [&](const std::string& f) { return scoreField(f, token, weight) > 0; });
}

}  // namespace

searchView newSearchView(const CatalogCommand& entry) {
  searchView v;
  for (const std::string& word : entry.path) v.path.push_back(lowerSearchText(word));
  v.joined_path = base::Join(v.path, " ");
  v.service = lowerSearchText(entry.service);
  v.group = lowerSearchText(entry.group);
  v.use = lowerSearchText(entry.use);
  for (const std::string& alias : entry.aliases) v.aliases.push_back(lowerSearchText(alias));
  for (const operation::CommandShortcut& s : entry.shortcuts) v.shortcut_uses.push_back(lowerSearchText(s.use));
  v.summary = lowerSearchText(entry.summary);
  v.description = lowerSearchText(entry.description);
  v.operation_id = lowerSearchText(entry.operation_id);
  v.method = lowerSearchText(entry.http.method);
  v.path_template = lowerSearchText(entry.http.path_template);
  for (const CatalogFlag& f : entry.flags) {
    v.flags.push_back({lowerSearchText(f.name), lowerSearchText(f.flag), lowerSearchText(f.help)});
  }
  return v;
}

int scoreField(std::string_view field, std::string_view token, int weight) {
  if (field.find(token) != std::string_view::npos) return weight;
  // Normalising lower-case text only turns runs of other characters into single blanks (and
  // splits before a capital that has no lower-case form), so a token without a blank that
  // occurs in the normalised text occurs in the field as well: only a token holding a blank
  // needs the normalised text.
  if (token.find(' ') == std::string_view::npos) return 0;
  return normalizeSearchText(field).find(token) != std::string::npos ? weight : 0;
}

int scoreToken(std::string_view token, const searchView& v) {
  if (scoreField(v.operation_id, token, 90)) return 90;
  if (scoreField(v.use, token, 80) || anyField(v.aliases, token, 80) || anyField(v.shortcut_uses, token, 80)) {
    return 80;
  }
  if (std::any_of(v.path.begin(), v.path.end(), [&](const std::string& w) { return w.starts_with(token); })) {
    return 60;
  }
  if (scoreField(v.path_template, token, 45)) return 45;
  for (const std::string* f : {&v.summary, &v.description, &v.service, &v.group, &v.method}) {
    if (scoreField(*f, token, 30)) return 30;
  }
  for (const searchFlagView& f : v.flags) {
    if (scoreField(f.flag, token, 25) || scoreField(f.name, token, 25)) return 25;
  }
  for (const searchFlagView& f : v.flags) {
    if (scoreField(f.help, token, 10)) return 10;
  }
  return 0;
}

std::pair<int, bool> scoreCatalogCommand(const std::vector<std::string>& tokens, std::string_view lower_query,
                                         std::string_view normal_query, const searchView& v) {
  int sum = 0;
  int matched = 0;
  bool strong = false;
  for (const std::string& token : tokens) {
    const int s = scoreToken(token, v);
    if (s > 0) ++matched;
    if (s >= kStrongScore) strong = true;
    sum += s;
  }
  // One weak match (summary, description, service, group, method or a flag) is not enough.
  if (matched == 0 || (!strong && matched < 2)) return {0, false};
  // Normalised only here: most entries never get this far.
  bool bonus = lower_query == v.joined_path || lower_query == v.operation_id || lower_query == v.use ||
               normal_query == normalizeSearchText(v.joined_path) ||
               normal_query == normalizeSearchText(v.operation_id) || normal_query == normalizeSearchText(v.use);
  for (const std::string& s : v.shortcut_uses) {
    if (s == lower_query || s == normal_query) bonus = true;
  }
  return {sum + (bonus ? kWholeQueryBonus : 0), true};
}

std::vector<SearchResult> SearchCatalog(const cli::Command& root, std::string_view query, const std::string& name,
                                        const std::string& version, bool include_hidden,
                                        const std::vector<std::string>& extra_capabilities, int64_t limit) {
  const std::vector<std::string> tokens = searchTokens(query);
  if (tokens.empty()) return {};
  const std::string lower_query = lowerSearchText(query);
  const std::string normal_query = normalizeSearchText(query);
  Catalog catalog = BuildCatalog(root, name, version, include_hidden, extra_capabilities);
  std::vector<SearchResult> results;
  for (CatalogCommand& entry : catalog.commands) {
    auto [score, keep] = scoreCatalogCommand(tokens, lower_query, normal_query, newSearchView(entry));
    if (keep) results.push_back({score, std::move(entry)});
  }
  std::stable_sort(results.begin(), results.end(), [](const SearchResult& a, const SearchResult& b) {
    if (a.score != b.score) return a.score > b.score;
    return catalogPathLess(a.command.path, b.command.path);
  });
  const std::size_t keep = static_cast<std::size_t>(limit > 0 ? limit : kDefaultLimit);
  if (results.size() > keep) results.resize(keep);
  return results;
}

std::string SearchResultsJson(const std::vector<SearchResult>& results, base::JsonLayout layout) {
  base::JsonWriter w(layout);
  w.BeginArray();
  for (const SearchResult& r : results) {
    w.BeginObject();
    w.Key("score");
    w.Int(r.score);
    w.Key("command");
    WriteCatalogCommandJson(w, r.command);
    w.EndObject();
  }
  w.EndArray();
  return w.Take();
}

}  // namespace quarn::catalog
