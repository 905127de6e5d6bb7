// Table output and bare --jq results of a server sending terminal control sequences, run as a
// process: what reaches the terminal cannot clear it, write the clipboard, retitle the window
// or move the cursor; -o raw stays the server's bytes.
#include <gtest/gtest.h>

#include "support/logged_in_platform.h"

namespace quarn::testing {
namespace {

// Member names and values holding a screen clear, an OSC 52 clipboard write, a window title,
// a carriage return and the C1 control sequence introducer.
const std::string kHostile = R"([{"name":"\u001b[2Jgone","note":"\u001b]52;c;aGk=\u0007","over":"ok\rpwned",)"
                             R"("\u001b]0;title\u0007":"t","c1\u009b":"x\u009b2J"}])";

class TableTerminal : public LoggedInPlatform {
 protected:
  void SetUp() override {
    auto json = &LoggedInPlatform::Json;
    server_.Routes().Get("/api/v1/domains/hostile",
                         [json](const httplib::Request&, httplib::Response& res) { json(res, 200, kHostile); });
    StartLoggedIn();
  }

  static bool hasControls(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto c = static_cast<unsigned char>(s[i]);
      if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) return true;
      if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
          static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
        return true;
      }
    }
    return false;
  }
};

TEST_F(TableTerminal, CellsAndHeadersAreEscaped) {
  auto r = run({"authdomains", "get-auth-domain", "--id", "hostile"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(hasControls(r.out)) << r.out;
  EXPECT_EQ(r.out,
            "NAME         \\x1b]0;TITLE\\a  C1\\u009b   NOTE              OVER\n"
            "\\x1b[2Jgone  t               x\\u009b2J  \\x1b]52;c;aGk=\\a  ok\\rpwned\n");
  // -o raw is the server's bytes, asked for as such; JSON and YAML escape in their own syntax.
  auto raw = run({"authdomains", "get-auth-domain", "--id", "hostile", "-o", "raw"});
  EXPECT_EQ(raw.out, kHostile);
  for (const char* format : {"json", "yaml"}) {
    auto text = run({"authdomains", "get-auth-domain", "--id", "hostile", "-o", format});
    ASSERT_EQ(text.exit_code, 0) << format << ": " << text.err;
    EXPECT_EQ(text.out.find_first_of("\x1b\a\r"), std::string::npos) << format << ": " << text.out;
  }
}

TEST_F(TableTerminal, JqResultsAreEscapedInTheTable) {
  auto bare = run({"authdomains", "get-auth-domain", "--id", "hostile", "--jq", ".[0][]"});
  ASSERT_EQ(bare.exit_code, 0) << bare.err;
  EXPECT_EQ(bare.out, "\\x1b[2Jgone\n\\x1b]52;c;aGk=\\a\nok\\rpwned\nt\nx\\u009b2J\n");
  auto keys = run({"authdomains", "get-auth-domain", "--id", "hostile", "--jq", ".[0] | keys[]"});
  ASSERT_EQ(keys.exit_code, 0) << keys.err;
  EXPECT_FALSE(hasControls(keys.out)) << keys.out;
  auto rows = run({"authdomains", "get-auth-domain", "--id", "hostile", "--jq", ".[0] | {name, over}"});
  ASSERT_EQ(rows.exit_code, 0) << rows.err;
  EXPECT_EQ(rows.out, "NAME         OVER\n\\x1b[2Jgone  ok\\rpwned\n");
  auto raw = run({"authdomains", "get-auth-domain", "--id", "hostile", "-o", "raw", "--jq", ".[0].name"});
  EXPECT_EQ(raw.out, "\x1b[2Jgone\n");
}

}  // namespace
}  // namespace quarn::testing
