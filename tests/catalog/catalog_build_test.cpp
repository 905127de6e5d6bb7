#include "catalog/catalog_build.h"

#include <gtest/gtest.h>

#include "catalog/catalog_json.h"
#include "generated/telvio/table.h"

#include "catalog/catalog_capabilities.h"
#include "catalog/catalog_entry.h"
#include "runtime/command_builder.h"

namespace quarn::catalog {
namespace {

using Path = std::vector<std::string>;

operation::CommandSpec spec(std::string group, std::string use) {
  operation::CommandSpec s;
  s.group = std::move(group);
  s.use = std::move(use);
  s.short_ = "Do " + s.use;
  s.method = "GET";
  s.path_tpl = "/" + s.use;
  return s;
}

// A small module: two groups given out of order, an alias, a shortcut and a hidden operation.
std::vector<operation::CommandSpec> table() {
  std::vector<operation::CommandSpec> t = {spec("Zeta", "b-op"), spec("Zeta", "a-op"), spec("alerts", "get-alerts"),
                                spec("alerts", "secret-op")};
  t[0].aliases = {"bee"};
  t[2].shortcuts = {{"ga", {}}};
  t[3].hidden = true;
  return t;
}

class CatalogTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.AddCommand(std::make_unique<cli::Command>("commands", "List generated commands"));
    ASSERT_TRUE(runtime::BuildFlat(root_, "mod", table_));
  }
  std::vector<Path> paths(const Catalog& c) {
    std::vector<Path> out;
    for (const CatalogCommand& e : c.commands) out.push_back(e.path);
    return out;
  }
  std::vector<operation::CommandSpec> table_ = table();
  cli::Command root_{"app [flags]", ""};
};

TEST(CatalogPathLess, WordByWordInByteOrder) {
  struct Case {
    Path a, b;
    bool less;
  };
  const Case cases[] = {
      {{"alerts", "get-alerts"}, {"authdomains", "create-auth-domain"}, true},
      {{"authdomains", "create-auth-domain"}, {"alerts", "get-alerts"}, false},
      {{"a"}, {"a", "b"}, true},
      {{"a", "b"}, {"a"}, false},
      {{"a", "b"}, {"a", "b"}, false},
      {{"B"}, {"a"}, true},
      {{"a-b"}, {"a"}, false},
      {{"z"}, {"\xc3\xa9"}, true},  // bytes beyond ASCII sort after it
      {{}, {"a"}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(catalogPathLess(c.a, c.b), c.less) << c.a.size() << " " << c.b.size();
}

TEST_F(CatalogTree, EntriesOfOperationsOnlySortedByPath) {
  const Catalog c = BuildCatalog(root_, "tool", "1.2.3", false);
  EXPECT_EQ(paths(c), (std::vector<Path>{{"alerts", "get-alerts"}, {"zeta", "a-op"}, {"zeta", "b-op"}}));
  EXPECT_EQ(c.catalog_schema_version, 11);
  EXPECT_EQ(c.cli.name, "tool");
  EXPECT_EQ(c.cli.version, "1.2.3");
  EXPECT_EQ(c.commands[0].service, "mod");
  EXPECT_EQ(c.commands[1].group, "Zeta");
}

TEST_F(CatalogTree, HiddenEntriesOnlyWhenIncluded) {
  const Catalog c = BuildCatalog(root_, "", "", true);
  EXPECT_EQ(paths(c), (std::vector<Path>{
                          {"alerts", "get-alerts"}, {"alerts", "secret-op"}, {"zeta", "a-op"}, {"zeta", "b-op"}}));
  EXPECT_TRUE(c.commands[1].hidden);
}

TEST_F(CatalogTree, FrameworkHiddenMarkPlaysNoPart) {
  for (const auto& group : root_.Commands()) group->hidden = true;
  EXPECT_EQ(BuildCatalog(root_, "", "", false).commands.size(), 3u);
}

TEST_F(CatalogTree, NameVersionAndCapabilities) {
  AttachCapability(&root_, "skill.bundle");
  const Catalog c = BuildCatalog(root_, "", "", false, {" workflow.dsl", "skill.bundle", ""});
  EXPECT_EQ(c.cli.name, "app");
  EXPECT_EQ(c.cli.version, "");
  EXPECT_EQ(c.cli.capabilities, (Path{"skill.bundle", "workflow.dsl"}));
}

TEST_F(CatalogTree, UndecodableAnnotationsAreSkipped) {
  root_.FindChild("commands")->SetAnnotation("quarn.catalog.command", "{broken");
  root_.FindChild("zeta")->FindChild("a-op")->SetAnnotation("quarn.catalog.command", R"({"hidden":"no"})");
  EXPECT_EQ(paths(BuildCatalog(root_, "", "", true)),
            (std::vector<Path>{{"alerts", "get-alerts"}, {"alerts", "secret-op"}, {"zeta", "b-op"}}));
}

TEST(BuildCatalog, ParentBeforeChildAndEmptyCatalog) {
  cli::Command root("app", "");
  EXPECT_TRUE(BuildCatalog(root, "", "", false).commands.empty());
  operation::CommandSpec s = spec("g", "a");
  cli::Command& a = root.AddCommand(std::make_unique<cli::Command>("a", ""));
  cli::Command& b = a.AddCommand(std::make_unique<cli::Command>("b <x>", ""));
  AttachCatalogCommand(b, "m", s);
  AttachCatalogCommand(a, "m", s);
  const Catalog c = BuildCatalog(root, "", "", false);
  ASSERT_EQ(c.commands.size(), 2u);
  EXPECT_EQ(c.commands[0].path, (Path{"a"}));
  EXPECT_EQ(c.commands[1].path, (Path{"a", "b"}));
}

TEST_F(CatalogTree, FindByPathAliasAndShortcut) {
  struct Case {
    Path words;
    bool include_hidden;
    Path found;  // empty: not found
  };
  const Case cases[] = {
      {{"zeta", "b-op"}, false, {"zeta", "b-op"}},
      {{"zeta", "bee"}, false, {"zeta", "b-op"}},
      {{"ga"}, false, {"alerts", "get-alerts"}},
      {{"alerts", "secret-op"}, false, {}},
      {{"alerts", "secret-op"}, true, {"alerts", "secret-op"}},
      {{"alerts"}, false, {}},
      {{"commands"}, false, {}},
      {{"alerts", "no-such-command"}, false, {}},
      {{"alerts", "ga"}, false, {}},
      {{"ga", "x"}, false, {}},
      {{"Zeta", "b-op"}, false, {}},
      {{}, false, {}},
  };
  for (const Case& c : cases) {
    auto found = FindCatalogCommand(root_, c.words, "app", "1", c.include_hidden);
    EXPECT_EQ(found ? found->path : Path{}, c.found) << testing::PrintToString(c.words);
  }
}

TEST(FindChildCommand, FirstChildInNameOrderWins) {
  cli::Command root("app", "");
  auto y = std::make_unique<cli::Command>("y", "");
  root.AddCommand(std::move(y));
  auto x = std::make_unique<cli::Command>("x", "");
  x->aliases = {"y", "z"};
  root.AddCommand(std::move(x));
  ASSERT_NE(findChildCommand(root, "y"), nullptr);
  EXPECT_EQ(findChildCommand(root, "y")->Name(), "x");
  EXPECT_EQ(findChildCommand(root, "z")->Name(), "x");
  EXPECT_EQ(findChildCommand(root, "Y"), nullptr);
}

TEST(FindCatalogShortcut, FirstShortcutInCatalogOrder) {
  cli::Command root("app", "");
  std::vector<operation::CommandSpec> t = {spec("b", "two"), spec("a", "one")};
  t[0].shortcuts = {{"first", {}}, {"shared", {}}};
  t[1].shortcuts = {{"other", {}}};
  ASSERT_TRUE(runtime::BuildFlat(root, "mod", t));
  auto found = findCatalogShortcut(root, "shared", "app", "", false, {});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, (Path{"b", "two"}));
  EXPECT_FALSE(findCatalogShortcut(root, "nope", "app", "", false, {}));
}

// An entry taken straight from its record (annotation not yet read) must be the one its annotation
// text decodes to; checked over the whole platform table, where the catalog only ever takes the
// first path unless something reads the annotations first.
TEST(BuildCatalog, EntriesFromRecordsMatchTheirAnnotationTexts) {
  cli::Command fresh("telvio", ""), read("telvio", "");
  ASSERT_TRUE(runtime::BuildFlat(fresh, "telvio", telvio::generated::Groups()));
  ASSERT_TRUE(runtime::BuildFlat(read, "telvio", telvio::generated::Groups()));
  size_t texts = 0;
  for (const auto& group : read.Commands()) {
    for (const auto& leaf : group->Commands()) {
      ASSERT_TRUE(leaf->PendingAnnotation(kCatalogCommandAnnotation));
      texts += leaf->Annotation(kCatalogCommandAnnotation).has_value();
      ASSERT_FALSE(leaf->PendingAnnotation(kCatalogCommandAnnotation));
    }
  }
  EXPECT_EQ(texts, 213u);
  const std::string direct = CatalogJson(BuildCatalog(fresh, "telvio", "1.0", true), base::JsonLayout::kIndented);
  const std::string decoded = CatalogJson(BuildCatalog(read, "telvio", "1.0", true), base::JsonLayout::kIndented);
  EXPECT_EQ(direct, decoded);
  EXPECT_NE(direct.find("\"schema\": {"), std::string::npos);
}

}  // namespace
}  // namespace quarn::catalog
