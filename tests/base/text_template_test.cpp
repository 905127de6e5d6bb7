#include "base/text_template.h"

#include <gtest/gtest.h>

#include "support/result_assert.h"

namespace quarn::base {
namespace {

const TemplateFields kFields{{"Name", "telvio"}, {"Version", "1.4.0"}};

TEST(RenderTemplateTest, LenientFormLeavesWhatItCannotFill) {
  EXPECT_EQ(RenderTemplate("{{.Name}} {{ .Version }}\n", kFields), "telvio 1.4.0\n");
  EXPECT_EQ(RenderTemplate("a{{.Missing}}b{{printf}}c", kFields), "abc");
  EXPECT_EQ(RenderTemplate("x {{.Name", kFields), "x {{.Name");
}

TEST(FieldTemplateTest, RendersReferences) {
  struct Case {
    const char* tpl;
    const char* want;
  };
  const Case cases[] = {
      {"{{.Name}}_{{.Version}}.tar.gz", "telvio_1.4.0.tar.gz"},
      {"{{ .Name }}", "telvio"},
      {"plain", "plain"},
      {"", ""},
      {"}} {{.Name}}", "}} telvio"},
  };
  for (const Case& c : cases) {
    auto t = FieldTemplate::Parse(c.tpl);
    ASSERT_OK(t) << c.tpl;
    EXPECT_EQ(t->Render(kFields).value(), c.want) << c.tpl;
  }
}

TEST(FieldTemplateTest, RefusesWhatIsNotAFieldReference) {
  struct Case {
    const char* tpl;
    const char* want;
  };
  const Case cases[] = {
      {"{{.Name}}_{{.Version", "\"{{\" at byte 10 is never closed"},
      {"{{printf \"%s\" .Name}}", "{{printf \"%s\" .Name}} is not a field reference"},
      {"{{.}}", "{{.}} is not a field reference"},
      {"{{.Na me}}", "{{.Na me}} is not a field reference"},
      {"{{.1x}}", "{{.1x}} is not a field reference"},
  };
  for (const Case& c : cases) {
    auto t = FieldTemplate::Parse(c.tpl);
    ASSERT_FALSE(t) << c.tpl;
    EXPECT_EQ(t.error().Message(), c.want);
  }
}

TEST(FieldTemplateTest, AnUnknownFieldFailsWhenFilled) {
  auto t = FieldTemplate::Parse("{{.Name}}-{{.Os}}");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Render(kFields).error().Message(), "unknown field {{.Os}}");
}

}  // namespace
}  // namespace quarn::base
