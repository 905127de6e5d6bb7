// The three questions: their exact texts, the answers they take, and the end of input.
#include "kelpa/prompts.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kelpa {
namespace {

using quarn::base::Input;

const std::vector<Host> kOffered = {{.id = "claude-code", .display_name = "Claude Code"},
                                    {.id = "codex", .display_name = "Codex"},
                                    {.id = "roo", .display_name = "Roo Code", .aliases = {"roo-code"}}};

constexpr const char* kScopePrompt = "Select install scope:\n  1. user\n  2. project\nScope (user/project) [user]: ";
constexpr const char* kAgentPrompt =
    "Select agents:\n  1. Claude Code (claude-code)\n  2. Codex (codex)\n  3. Roo Code (roo)\n"
    "Agents (numbers, ids, comma-separated, empty cancels): ";

TEST(ReadPromptLineTest, StripsLineEndsKeepsOtherSpace) {
  std::istringstream s(" one \r\r\ntwo\n\nlast");
  Input in = Input::ForStream(s);
  EXPECT_EQ(readPromptLine(in).value(), " one ");
  EXPECT_EQ(readPromptLine(in).value(), "two");
  EXPECT_EQ(readPromptLine(in).value(), "");
  EXPECT_EQ(readPromptLine(in).value(), "last");
  EXPECT_EQ(readPromptLine(in).value(), "");
}

TEST(ScopePromptTest, AnswersAndRepeats) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "project"},    {" 1 \n", "user"},          {"U\n", "user"}, {"user\n", "user"}, {"2\n", "project"},
      {"P\n", "project"}, {" Project \n", "project"},
  };
  for (const auto& [answer, want] : cases) EXPECT_EQ(parseScopeSelection(answer, "project"), want) << answer;
  EXPECT_EQ(parseScopeSelection("3", "user"), std::nullopt);
  EXPECT_EQ(parseScopeSelection("users", "user"), std::nullopt);

  std::istringstream s("everywhere\n2\n");
  std::ostringstream out;
  Input in = Input::ForStream(s);
  EXPECT_EQ(promptScopeSelection(in, out, "user").value(), "project");
  EXPECT_EQ(out.str(), std::string(kScopePrompt) + "Invalid scope selection.\n" + kScopePrompt);
}

TEST(ScopePromptTest, EndOfInputTakesTheDefault) {
  std::istringstream s("");
  std::ostringstream out;
  Input in = Input::ForStream(s);
  EXPECT_EQ(promptScopeSelection(in, out, "user").value(), "user");
  EXPECT_EQ(out.str(), kScopePrompt);
}

TEST(AgentPromptTest, ValidAnswers) {
  using Ids = std::vector<std::string>;
  const std::pair<std::string, Ids> cases[] = {
      {"2, codex", {"codex"}},
      {"1,1", {"claude-code"}},
      {"roo-code 1", {"roo", "claude-code"}},
      {"3\t2", {"roo", "codex"}},
      {" * ", {"claude-code", "codex", "roo"}},
      {"  ", {}},
  };
  for (const auto& [answer, want] : cases) EXPECT_EQ(parseAgentSelection(answer, kOffered), want) << answer;
  for (const char* bad : {"0", "01", "4", "+1", "cursor", "Codex", "*,codex", "1;2"}) {
    EXPECT_EQ(parseAgentSelection(bad, kOffered), std::nullopt) << bad;
  }
}

TEST(AgentPromptTest, OffersRegistryHostsOnlyAndAsksAgain) {
  InstallSelection choices{.action = "select-agents",
                           .choices = {"claude-code", "unknown", "codex", "roo"},
                           .detected = {"codex"},
                           .confirm = true};
  std::istringstream s("01\n2\n");
  std::ostringstream out;
  Input in = Input::ForStream(s);
  auto chosen = promptAgentSelection(in, out, choices, kOffered);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen,
            (InstallSelection{.action = "install", .host_ids = {"codex"}, .detected = {"codex"}, .confirm = true}));
  EXPECT_EQ(out.str(), std::string(kAgentPrompt) + "Invalid agent selection.\n" + kAgentPrompt);
}

TEST(AgentPromptTest, EndOfInputChoosesNone) {
  InstallSelection choices{.action = "select-agents", .choices = {"codex"}, .confirm = true};
  std::istringstream s("");
  std::ostringstream out;
  Input in = Input::ForStream(s);
  EXPECT_TRUE(promptAgentSelection(in, out, choices, kOffered).value().host_ids.empty());
}

TEST(ConfirmationTest, OnlyYesProceeds) {
  const std::pair<std::string, bool> cases[] = {{"y\n", true},  {" YES \n", true}, {"Y", true}, {"\n", false},
                                                {"n\n", false}, {"yep\n", false},  {"", false}};
  for (const auto& [answer, want] : cases) {
    std::istringstream s(answer);
    std::ostringstream out;
    Input in = Input::ForStream(s);
    EXPECT_EQ(promptConfirmation(in, out).value(), want) << answer;
    EXPECT_EQ(out.str(), "Proceed? [y/N] ");
  }
}

TEST(PromptTest, AnEndlessAnswerEndsThePrompt) {
  std::istringstream s(std::string(70000, 'y'));
  std::ostringstream out;
  Input in = Input::ForStream(s);
  EXPECT_EQ(promptConfirmation(in, out).error().Message(), "read stdin: line longer than 65536 bytes");
}

TEST(PromptTest, AReadErrorEndsThePrompt) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Input in = Input::ForDescriptor(fds[1]);  // the write end cannot be read
  std::ostringstream out;
  EXPECT_EQ(promptConfirmation(in, out).error().Message(), "read stdin: bad file descriptor");
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace kelpa
