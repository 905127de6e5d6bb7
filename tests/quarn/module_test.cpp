// The platform's table mounted under the real root: shape of groups, leaves and control flags.
#include <gtest/gtest.h>

#include <map>

#include "generated/mount.h"
#include "quarn/app.h"

extern const std::string_view kEmbeddedManifest;

namespace quarn {
namespace {

TEST(Module, GroupsLeavesAndControlFlags) {
  auto manifest = config::Load(kEmbeddedManifest);
  ASSERT_TRUE(manifest);
  auto root = NewApp(std::make_shared<config::Manifest>(*manifest));
  ASSERT_TRUE(generated::MountModules(*root));

  int groups = 0, leaves = 0, body = 0, paged = 0, wait = 0, dry_run = 0, file_shorthand = 0, own_jq = 0;
  for (const auto& group : root->Commands()) {
    if (group->group_id != "modules") continue;
    ++groups;
    EXPECT_EQ(group->short_, group->Name() + " operations");
    for (const auto& leaf : group->Commands()) {
      ++leaves;
      const cli::FlagSet& f = leaf->Flags();
      body += f.Lookup("file") != nullptr && f.Lookup("set") != nullptr && f.Lookup("set-str") != nullptr;
      file_shorthand += f.LookupShorthand('f') != nullptr;
      paged += f.Lookup("all") != nullptr && f.Lookup("max-pages") != nullptr;
      wait += f.Lookup("wait") != nullptr;
      dry_run += f.Lookup("dry-run") != nullptr;
      own_jq += f.Lookup("jq") != nullptr || f.Lookup("quarn-jq") != nullptr;
    }
  }
  EXPECT_EQ(groups, 29);
  EXPECT_EQ(leaves, 213);
  EXPECT_EQ(body, 92);
  EXPECT_EQ(file_shorthand, 92);
  EXPECT_EQ(paged, 12);
  EXPECT_EQ(wait, 62 + 28 + 27 + 6);
  EXPECT_EQ(dry_run, 213);
  // No parameter hides the root's --jq, so every leaf filters with it.
  EXPECT_EQ(own_jq, 0);
  EXPECT_NE(root->PersistentFlags().Lookup("jq"), nullptr);
}

}  // namespace
}  // namespace quarn
