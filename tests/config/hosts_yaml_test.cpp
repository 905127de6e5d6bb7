// The hosts file text: every byte of every value and hostname comes back, from this reader and others.
#include "config/hosts_yaml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "config/manifest.h"
#include "config/telvio_cli.h"
#include "support/process.h"
#include "support/result_assert.h"
#include "support/temp_dir.h"

namespace quarn::config {
namespace {

using namespace std::string_literals;
using testing::TempDir;
using testing::WriteFile;

// Text that readers take as something else unless written with care.
const std::vector<std::string>& hostileTexts() {
  static const std::vector<std::string> texts = {
      "#p\xe9ss", "a\0b"s, "\0"s, "\xff\xfe", "p\xe9ss", "\xe9",
      "--- x", "...", "---", "=", "<<", "~", "null", "Null", "yes", "No", "ON", "y", "n",
      "\xe2\x80\xa8", "\xc2\x85", "a\xc2\x85" "b", "\xef\xbb\xbfx", "\xef\xbf\xbe", "\x7f",
      "- x", "? x", ": x", "x: y", "x:", "x #y", "#x", " lead", "trail ", "\t", "tab\tin", "line\nbreak", "cr\r",
      "'", "\"", "\\", "%x", "@x", "`x", "!x", "&x", "*x", "|", ">", "[x]", "{x}", ",x",
      "0x1F", "1e3", "0o17", "017", "1_000", "1:20", "2001-12-14", ".inf", "-.INF", ".NaN", "+1", "12345",
      "\xf0\x9f\x94\x91 key", std::string(2000, 'a'),
  };
  return texts;
}

std::string hex(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  }
  return out;
}

// One line per host and per stored field: hex of the hostname, the key, the value (text as
// hex of its bytes), sorted; the same form the reader script below prints.
std::vector<std::string> describe(const std::map<std::string, HostEntry>& entries) {
  std::vector<std::string> lines;
  for (const auto& [host, e] : entries) {
    const std::string h = hex(host);
    lines.push_back(h);
    auto text = [&](const char* key, const std::string& v) {
      if (!v.empty()) lines.push_back(h + " " + key + " " + hex(v));
    };
    text("auth_type", e.auth_type);
    text("login_type", e.login_type);
    text("login_provider", e.login_provider);
    text("user", e.user);
    text("oauth_token", e.oauth_token);
    text("oauth_refresh_token", e.oauth_refresh_token);
    if (e.oauth_expires_at != 0) lines.push_back(h + " oauth_expires_at " + std::to_string(e.oauth_expires_at));
    text("api_key", e.api_key);
    text("api_key_header", e.api_key_header);
    text("basic_user", e.basic_user);
    text("basic_password", e.basic_password);
    if (e.insecure) lines.push_back(h + " insecure true");
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The file as a YAML 1.1 reader of another language reads it (python3-yaml).
constexpr const char* kOtherReader = R"(
import sys, yaml
def show(v):
    if isinstance(v, bytes): return v.hex()
    if isinstance(v, bool): return 'true' if v else 'false'
    if isinstance(v, int): return str(v)
    if isinstance(v, str): return v.encode('utf-8', 'surrogatepass').hex()
    raise SystemExit('unexpected value %r' % (v,))
with open(sys.argv[1], 'rb') as f:
    doc = yaml.safe_load(f)
for host, entry in doc.items():
    print(show(host))
    for key, value in (entry or {}).items():
        print(show(host), key, show(value))
)";

std::vector<std::string> readByOtherReader(const std::string& path) {
  auto r = testing::RunProcess({"python3", "-c", kOtherReader, path});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

class HostsText : public ::testing::Test {
 protected:
  void saveAndCompare(const Hosts& hosts) {
    ASSERT_TRUE(hosts.Save());
    auto loaded = LoadHostsFrom(path_);
    ASSERT_OK(loaded);
    EXPECT_EQ(describe(loaded->Entries()), describe(hosts.Entries()));
    EXPECT_EQ(readByOtherReader(path_), describe(hosts.Entries()));
  }
  TempDir tmp_;
  std::string path_ = tmp_.Join("hosts.yml");
};

TEST_F(HostsText, EveryValueComesBackByteForByte) {
  Hosts hosts(path_);
  int i = 0;
  for (const std::string& v : hostileTexts()) {
    HostEntry e;
    e.basic_password = v;
    e.api_key = v;
    e.user = v;
    hosts.Set("h" + std::to_string(i++), e);
  }
  saveAndCompare(hosts);
}

TEST_F(HostsText, EveryHostnameComesBackByteForByte) {
  Hosts hosts(path_);
  for (const std::string& v : hostileTexts()) hosts.Set(v, HostEntry{.oauth_token = "t"});
  hosts.Set(std::string(1500, 'h'), HostEntry{});  // longer than an implicit key may be
  saveAndCompare(hosts);
}

TEST_F(HostsText, QuotingForms) {
  struct Case {
    std::string value;
    std::string written;
  };
  const Case cases[] = {
      {"plain-token", "plain-token"},
      {"=", "\"=\""},
      {"<<", "\"<<\""},
      {"\xe2\x80\xa8", "\"\\u2028\""},
      {"\xc2\x85", "\"\\u0085\""},
      {"a\0b"s, "\"a\\u0000b\""},
      {"#p\xe9ss", "!!binary \"I3Dpc3M=\""},
  };
  for (const Case& c : cases) {
    auto text = EncodeHosts({{"h", HostEntry{.basic_password = c.value}}});
    ASSERT_OK(text);
    EXPECT_EQ(*text, "h:\n  basic_password: " + c.written + "\n");
  }
}

TEST_F(HostsText, FilesTheReaderWouldMisreadAreRefused) {
  struct Case {
    std::string doc;
    std::string error;  // after "parse <path>: "
  };
  const Case cases[] = {
      {"h:\n  basic_password: a\0b\n"s, "line 2: the file holds a NUL byte, which YAML text cannot carry"},
      {"\xff\xfeh: {}\n", "line 1: the file starts with a UTF-16 byte order mark; it must be UTF-8 text"},
      {"\xfe\xffh: {}\n", "line 1: the file starts with a UTF-16 byte order mark; it must be UTF-8 text"},
      {"h:\n  basic_password: !!binary \"%%%\"\n", "line 2: basic_password is not valid base64"},
  };
  for (const Case& c : cases) {
    WriteFile(path_, c.doc);
    auto hosts = LoadHostsFrom(path_);
    ASSERT_FALSE(hosts) << c.doc;
    EXPECT_EQ(hosts.error().Message(), "parse " + path_ + ": " + c.error);
  }
}

TEST_F(HostsText, FilesOfEarlierVersionsStillRead) {
  struct Case {
    std::string doc;
    std::string password;
  };
  const Case cases[] = {
      {"\xef\xbb\xbfh:\n  basic_password: bom\n", "bom"},
      {"h:\n  basic_password: p\xe9ss\n", "p\xe9ss"},  // raw bytes of a plain scalar
      {"h:\n  basic_password: \"12345\"\n", "12345"},
  };
  for (const Case& c : cases) {
    WriteFile(path_, c.doc);
    auto hosts = LoadHostsFrom(path_);
    ASSERT_OK(hosts);
    EXPECT_EQ(hosts->Get("h")->basic_password, c.password);
  }
}

TEST(CheckReadsBack, NamesWhatWouldChange) {
  const std::map<std::string, HostEntry> entries = {{"a", HostEntry{.oauth_token = "t"}},
                                                    {"b", HostEntry{.user = "u"}}};
  struct Case {
    const char* text;
    const char* error;  // empty: reads back
  };
  const Case cases[] = {
      {"a:\n  oauth_token: t\nb:\n  user: u\n", ""},
      {"b: {user: u}\na: {oauth_token: t}\n", ""},
      {"a:\n  oauth_token: t\n", "host \"b\" would be lost"},
      {"a:\n  oauth_token: T\nb:\n  user: u\n", "host \"a\" would not read back as written"},
      {"a:\n  oauth_token: t\nb:\n  user: u\nc: {}\n", "the text holds hosts that are not being saved"},
      {"a: [\n", "yaml: line 2, column 1: end of sequence flow not found"},
  };
  for (const Case& c : cases) {
    auto st = CheckReadsBack(c.text, entries);
    if (*c.error == '\0') {
      EXPECT_OK(st) << c.text;
    } else {
      ASSERT_FALSE(st) << c.text;
      EXPECT_EQ(st.error().Message(), c.error);
    }
  }
}

}  // namespace
}  // namespace quarn::config
