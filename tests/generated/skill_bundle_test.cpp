// The embedded skill bundle and its command index.
#include "generated/telvio/skill_bundle.h"

#include <gtest/gtest.h>

#include <regex>

#include "generated/telvio/table.h"

namespace telvio::generated {
namespace {

const std::string& file(const std::string& path) {
  for (const auto& f : SkillBundle()) {
    if (f.path == path) return f.content;
  }
  ADD_FAILURE() << "no bundle file " << path;
  static const std::string none;
  return none;
}

size_t count(const std::string& text, const std::regex& re) {
  return static_cast<size_t>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

TEST(SkillBundleTest, HoldsItsFilesInPathOrder) {
  std::vector<std::string> paths;
  for (const auto& f : SkillBundle()) paths.push_back(f.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"SKILL.md", "agents/openai.yaml", "references/catalog.md",
                                             "references/modules/telvio.md"}));
  EXPECT_EQ(kSkillBundleRoot, "telvio");
}

TEST(SkillBundleTest, SkillFrontMatterNamesTheCLI) {
  const std::string& skill = file("SKILL.md");
  ASSERT_TRUE(skill.starts_with("---\nname: telvio\ndescription: >\n  "));
  const size_t close = skill.find("\n---\n", 4);
  ASSERT_NE(close, std::string::npos);
  // Exactly two folded description lines.
  EXPECT_EQ(count(skill.substr(0, close), std::regex("\n  ")), 2u);
  for (const char* heading : {"\n# telvio CLI\n", "\n## Workflow\n", "\n## General Commands\n",
                              "\n## Maintenance Commands\n", "\n## References\n", "\n## Rules\n"}) {
    EXPECT_NE(skill.find(heading), std::string::npos) << heading;
  }
  EXPECT_NE(skill.find("$TELVIO_HOST"), std::string::npos);
  EXPECT_EQ(file("agents/openai.yaml"),
            "interface:\n  display_name: \"telvio CLI\"\n  short_description: \"Use the telvio generated CLI\"\n"
            "  default_prompt: \"Use $telvio to find and run the right telvio command.\"\n");
}

TEST(SkillBundleTest, IndexHasOneSectionPerRecordInTableOrder) {
  const std::string& index = file("references/modules/telvio.md");
  ASSERT_TRUE(
      index.starts_with("# Module `telvio`\n\n## Source\n\n- Backend: `openapi3`\n"
                        "- Default hostname: `localhost:8080`\n"));
  EXPECT_TRUE(std::regex_search(index, std::regex("\n- Pinned tag: `[0-9a-f]{40}`\n- Files: "
                                                  "`docs/api/openapi.yml`\n- Resolved SHA: `[0-9a-f]{40}`\n")));
  EXPECT_EQ(count(index, std::regex("\n## [a-z]+\n")), 29u);
  EXPECT_EQ(count(index, std::regex("\n### `telvio ")), Table().size());
  size_t pos = 0;
  for (const auto& s : Table()) {
    const std::string heading = "\n### `telvio " + s.group + " " + s.use + "`\n";
    size_t at = index.find(heading, pos);
    ASSERT_NE(at, std::string::npos) << heading;
    pos = at + heading.size();
  }
}

TEST(SkillBundleTest, IndexSectionsReadAsPromised) {
  const std::string& index = file("references/modules/telvio.md");
  const char* sections[] = {
      "### `telvio alerts get-alerts`\n\n- Summary: Get alerts\n- HTTP: `GET /api/v1/alerts`\n"
      "- Auth: required; scopes: `VIEWER`\n- Body: none\n- Flags: none\n"
      "- Output: list path `data`; columns `endsAt`, `fingerprint`, `generatorURL`, `startsAt`; "
      "response media `application/json`\n\n",
      "### `telvio logs handle-export-raw-data-post`\n\n- Summary: Export raw data\n"
      "- HTTP: `POST /api/v1/export_raw_data`\n- Auth: required; scopes: `VIEWER`\n"
      "- Body: optional; media type `application/json`\n- Flags:\n"
      "  - `--format` (query, default `csv`, one of: csv|jsonl): The output format for the export.\n\n",
      // Neither list path, columns, media type nor pagination: no Output line.
      "### `telvio health healthz`\n\n- Summary: Health check\n- HTTP: `GET /api/v2/healthz`\n"
      "- Auth: required\n- Body: none\n- Flags: none\n\n",
      "### `telvio rules get-rule-history-timeline`\n\n",
      "  - `--start` (query, required, int64): start\n",
      "  - `--id` (path, required): id\n- Output: response media `application/json`; pagination `cursor`\n\n",
      "### `telvio sessions create-session-by-saml-callback`\n\n- Summary: Create session by saml callback\n"
      "- HTTP: `POST /api/v1/complete/saml`\n- Auth: required\n"
      "- Body: optional; media type `application/x-www-form-urlencoded`\n- Flags:\n"
      "  - `--relay-state` (query): RelayState\n  - `--saml-response` (query): SAMLResponse\n\n",
  };
  for (const char* s : sections) EXPECT_NE(index.find(s), std::string::npos) << s;
}

TEST(SkillBundleTest, CatalogProtocolNamesItsCommands) {
  const std::string& catalog = file("references/catalog.md");
  for (const char* s : {"# Catalog Protocol\n",
                        "## Search",
                        "`telvio search \"<intent>\" --json`",
                        "## Full Catalog",
                        "`telvio commands --json`",
                        "`--include-hidden`",
                        "`http.default_hostname`",
                        "`hosts.yml`",
                        "`known_errors`",
                        "## Command Detail",
                        "`telvio commands show <path...> --json`",
                        "## Schema",
                        "`telvio commands schema --json`",
                        "## Sensitive Flags",
                        "`--<flag>-env NAME`",
                        "`--<flag>-file path`",
                        "`--<flag>-stdin`",
                        "## Request Bodies",
                        "`--file -`",
                        "`--set key.path=value`",
                        "`--set-str key.path=value`",
                        "## Output",
                        "`-o json`",
                        "`--jq '<program>'`",
                        "`output.filter_flag`",
                        "## Auth",
                        "`telvio auth status --hostname <host>`",
                        "`$TELVIO_HOST`"}) {
    EXPECT_NE(catalog.find(s), std::string::npos) << s;
  }
}

}  // namespace
}  // namespace telvio::generated
