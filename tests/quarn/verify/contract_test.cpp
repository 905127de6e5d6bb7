// The tree and catalog checks of verify, each against a small tree broken in one place.
#include "quarn/verify/contract.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "catalog/catalog_build.h"
#include "quarn/verify/verify_tree.h"
#include "quarn/version.h"
#include "support/result_assert.h"

namespace quarn::verify {
namespace {

using testing::AddOperation;
using testing::Operation;
using testing::TestManifest;

catalog::Catalog catalogOf(const cli::Command& root) {
  return catalog::BuildCatalog(root, "telvio", VersionInfo().version, false);
}

TEST(VerifyFindCommand, FollowsExactNamesOnly) {
  cli::Command root("telvio", "");
  cli::Command& group = root.AddCommand(std::make_unique<cli::Command>("alerts", ""));
  group.aliases = {"al"};
  group.AddCommand(std::make_unique<cli::Command>("get <id>", ""));

  EXPECT_EQ(findCommand(root, {"alerts", "get"}), group.FindChild("get"));
  EXPECT_EQ(findCommand(root, {"alerts"}), &group);
  EXPECT_EQ(findCommand(root, {}), &root);
  EXPECT_EQ(findCommand(root, {"al", "get"}), nullptr);
  EXPECT_EQ(findCommand(root, {"alerts", "get", "more"}), nullptr);
  EXPECT_EQ(findCommand(root, {"alerts", "get <id>"}), nullptr);
}

TEST(VerifyMediaType, IsTrimmedLowerCasedAndCutAtParameters) {
  const std::pair<const char*, const char*> cases[] = {
      {"application/json", "application/json"},
      {"  Multipart/Form-Data ; boundary=x", "multipart/form-data"},
      {"APPLICATION/VND.API+JSON;charset=utf-8", "application/vnd.api+json"},
      {"", ""},
      {" ; x=y", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(normalizedMediaType(in), want) << in;
}

TEST(VerifyRootHelp, PassesOnTheApplicationRoot) {
  auto root = NewApp(TestManifest());
  EXPECT_EQ(testing::ErrorText(verifyRootHelp(root.get(), "telvio")), "");
}

TEST(VerifyRootHelp, NamesTheFirstThingMissing) {
  struct Case {
    const char* name;
    void (*breakRoot)(cli::Command&);
    const char* want;
  };
  const Case cases[] = {
      {"other name", [](cli::Command& r) { r.use = "other"; }, R"(root use = "other", want "telvio")"},
      {"no commands", [](cli::Command& r) { r.RemoveCommand(*r.FindChild("commands")); }, "missing commands command"},
      {"no search", [](cli::Command& r) { r.RemoveCommand(*r.FindChild("search")); }, "missing search command"},
      {"no catalog hint",
       [](cli::Command& r) { r.long_ = base::ReplaceAll(r.long_, "commands --json", "commands"); },
       R"(root help missing "commands --json")"},
      {"no show hint", [](cli::Command& r) { r.long_ = base::ReplaceAll(r.long_, "commands show", "commands"); },
       R"(root help missing "commands show")"},
      {"no search hint", [](cli::Command& r) { r.long_ = "telvio\n\n  telvio commands --json\n  telvio commands show\n"; },
       R"(root help missing "search")"},
  };
  for (const Case& c : cases) {
    auto root = NewApp(TestManifest());
    c.breakRoot(*root);
    EXPECT_EQ(testing::ErrorText(verifyRootHelp(root.get(), "telvio")), c.want) << c.name;
  }
  EXPECT_EQ(testing::ErrorText(verifyRootHelp(nullptr, "telvio")), "root command is nil");
}

TEST(VerifyCommandsSchema, NeedsTheSchemaCommandAndTheCurrentVersion) {
  auto root = NewApp(TestManifest());
  catalog::Catalog catalog = catalogOf(*root);
  EXPECT_EQ(testing::ErrorText(verifyCommandsSchema(*root, catalog)), "");

  catalog.catalog_schema_version = 10;
  EXPECT_EQ(testing::ErrorText(verifyCommandsSchema(*root, catalog)), "catalog schema = 10, want 11");

  cli::Command& commands = *root->FindChild("commands");
  commands.RemoveCommand(*commands.FindChild("schema"));
  EXPECT_EQ(testing::ErrorText(verifyCommandsSchema(*root, catalogOf(*root))), "missing commands schema command");
}

TEST(VerifyCommandsJSON, TextThatNeedsEscapingStillReadsBack) {
  auto root = NewApp(TestManifest());
  catalog::CatalogCommand entry = Operation("widgets", "list");
  entry.summary = "<b>\"quoted\" & \x01 control, \xff invalid UTF-8\n";
  AddOperation(*root, "widgets", entry, {});
  catalog::Catalog catalog = catalogOf(*root);
  ASSERT_EQ(catalog.commands.size(), 1u);
  EXPECT_EQ(testing::ErrorText(verifyCommandsJSON(catalog)), "");
  EXPECT_EQ(testing::ErrorText(verifyCatalogNonEmpty(catalog)), "");
  catalog.commands.clear();
  EXPECT_EQ(testing::ErrorText(verifyCatalogNonEmpty(catalog)), "visible generated command catalog is empty");
}

// Each case: the entry on the command, the flags the command defines, and what the check of
// the catalog's entry (or of `listed`, when set) says.
TEST(VerifyCatalogEntry, ChecksTheEntryAgainstTheTreeAndCommandsShow) {
  struct Case {
    const char* name;
    catalog::CatalogCommand entry;
    std::vector<std::string> flags;
    std::string want;
  };
  auto withFlags = [](std::vector<std::string> names) {
    catalog::CatalogCommand e = Operation("widgets", "list");
    for (std::string& n : names) {
      catalog::CatalogFlag f;
      f.name = n;
      f.flag = n;
      f.location = "query";
      f.type = "string";
      e.flags.push_back(std::move(f));
    }
    return e;
  };
  auto withBody = [](bool required, std::string media_type) {
    catalog::CatalogCommand e = Operation("widgets", "list");
    e.body = catalog::CatalogBody{required, std::move(media_type), "", "", ""};
    return e;
  };
  const Case cases[] = {
      {"plain", Operation("widgets", "list"), {}, ""},
      {"flags defined", withFlags({"limit", "cursor"}), {"cursor", "limit"}, ""},
      {"flag missing", withFlags({"limit", "cursor"}), {"limit"}, R"("widgets list" catalog requires missing --cursor flag)"},
      {"flag without name", withFlags({""}), {}, R"("widgets list" has catalog flag with empty name)"},
      {"json body without --set", withBody(true, "application/json; charset=utf-8"), {"file", "set-str"},
       R"("widgets list" required body missing --set flag)"},
      {"+json body without --set-str", withBody(true, "Application/Merge-Patch+JSON"), {"file", "set"},
       R"("widgets list" required body missing --set-str flag)"},
      {"untyped body without --file", withBody(true, ""), {"set", "set-str"},
       R"("widgets list" required body missing --file flag)"},
      {"json body with all three", withBody(true, "application/json"), {"file", "set", "set-str"}, ""},
      {"binary body without --file", withBody(true, "application/octet-stream"), {"set", "set-str"},
       R"("widgets list" required body missing --file flag)"},
      {"binary body with --file", withBody(true, "application/octet-stream"), {"file"}, ""},
      {"multipart body", withBody(true, " Multipart/Form-Data; boundary=x"), {}, ""},
      {"optional json body", withBody(false, "application/json"), {}, ""},
  };
  for (const Case& c : cases) {
    auto root = NewApp(TestManifest());
    AddOperation(*root, "widgets", c.entry, c.flags);
    const catalog::Catalog catalog = catalogOf(*root);
    ASSERT_EQ(catalog.commands.size(), 1u) << c.name;
    EXPECT_EQ(testing::ErrorText(verifyCatalogEntry(*root, "telvio", catalog.commands[0])), c.want) << c.name;
  }
}

TEST(VerifyCatalogEntry, EntriesTheTreeOrCommandsShowDoNotAgreeWith) {
  auto root = NewApp(TestManifest());
  AddOperation(*root, "widgets", Operation("widgets", "list"), {});
  root->FindChild("widgets")->AddCommand(std::make_unique<cli::Command>("bare", "No catalog entry"));
  catalog::CatalogCommand listed = catalogOf(*root).commands.at(0);

  catalog::CatalogCommand changed = listed;
  changed.summary = "Something else";
  EXPECT_EQ(testing::ErrorText(verifyCatalogEntry(*root, "telvio", changed)), R"(commands show mismatch for "widgets list")");

  catalog::CatalogCommand bare = listed;
  bare.path = {"widgets", "bare"};
  EXPECT_EQ(testing::ErrorText(verifyCatalogEntry(*root, "telvio", bare)), R"(commands show cannot find "widgets bare")");

  catalog::CatalogCommand nowhere = listed;
  nowhere.path = {"widgets", "gone"};
  EXPECT_EQ(testing::ErrorText(verifyCatalogEntry(*root, "telvio", nowhere)),
            R"(no command in the command tree for "widgets gone")");

  catalog::CatalogCommand empty = listed;
  empty.path.clear();
  EXPECT_EQ(testing::ErrorText(verifyCatalogEntry(*root, "telvio", empty)), "catalog entry path is empty");
}

TEST(VerifyCatalogEntry, AHiddenEntryIsNotShown) {
  auto root = NewApp(TestManifest());
  catalog::CatalogCommand entry = Operation("widgets", "list");
  entry.hidden = true;
  AddOperation(*root, "widgets", entry, {});
  catalog::CatalogCommand listed = catalog::BuildCatalog(*root, "telvio", VersionInfo().version, true).commands.at(0);
  EXPECT_EQ(testing::ErrorText(verifyCatalogEntry(*root, "telvio", listed)), R"(commands show cannot find "widgets list")");
}

}  // namespace
}  // namespace quarn::verify
