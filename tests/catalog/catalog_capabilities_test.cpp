#include "catalog/catalog_capabilities.h"

#include <gtest/gtest.h>

namespace quarn::catalog {
namespace {

using Names = std::vector<std::string>;

TEST(NormalizeCapabilities, TrimsDropsRepeatsAndSorts) {
  struct Case {
    Names in;
    Names want;
  };
  const Case cases[] = {
      {{}, {}},
      {{"", " ", "\t"}, {}},
      {{" b", "a", "b", ""}, {"a", "b"}},
      {{"workflow.dsl", "skill.bundle", "skill.bundle "}, {"skill.bundle", "workflow.dsl"}},
      {{"B", "a", "_"}, {"B", "_", "a"}},  // byte order
  };
  for (const Case& c : cases) EXPECT_EQ(normalizeCapabilities(c.in), c.want);
}

TEST(AttachCapability, KeepsOneCommaSeparatedAnnotation) {
  cli::Command root("app", "");
  for (const char* name : {" b", "a", "b", ""}) AttachCapability(&root, name);
  EXPECT_EQ(root.Annotation("quarn.catalog.capabilities"), "a,b");
  EXPECT_EQ(Capabilities(&root), (Names{"a", "b"}));
}

TEST(AttachCapability, AbsentCommandOrEmptyName) {
  AttachCapability(nullptr, "x");  // must not crash
  cli::Command root("app", "");
  AttachCapability(&root, "");
  EXPECT_FALSE(root.HasAnnotation("quarn.catalog.capabilities"));
  EXPECT_TRUE(Capabilities(nullptr).empty());
  EXPECT_TRUE(Capabilities(&root).empty());
}

TEST(Capabilities, NormalisesWhatOthersWrote) {
  cli::Command root("app", "");
  root.SetAnnotation("quarn.catalog.capabilities", "z, a,,a ");
  EXPECT_EQ(capabilitiesFromAnnotation(&root), (Names{"z", " a", "", "a "}));
  EXPECT_EQ(Capabilities(&root), (Names{"a", "z"}));
}

}  // namespace
}  // namespace quarn::catalog
