// Shell completion driven through real shells against the built program.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/process.h"

namespace quarn::testing {
namespace {

bool have(const std::string& program) { return RunProcess({"sh", "-c", "command -v " + program}).exit_code == 0; }

// Sources the generated script (with bash-completion when installed), then completes `line`.
std::string bashComplete(const std::string& line) {
  const std::string bin = TelvioBinary();
  std::string script =
      "[ -f /usr/share/bash-completion/bash_completion ] && . /usr/share/bash-completion/bash_completion\n"
      "source <(\"$TELVIO\" __quarn completion bash)\n"
      "COMP_LINE=\"$LINE\"; COMP_POINT=${#COMP_LINE}\n"
      "read -r -a COMP_WORDS <<<\"$COMP_LINE\"\n"
      "[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')\n"
      "COMP_WORDS[0]=\"$TELVIO\"; COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))\n"
      "__telvio_complete\n"
      "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  auto r = RunProcess({"bash", "-c", script}, "", {"TELVIO=" + bin, "LINE=" + line});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

TEST(ShellCompletion, BashCompletesCommandsFlagsAndValues) {
  if (!have("bash")) GTEST_SKIP() << "bash not installed";
  EXPECT_EQ(bashComplete("telvio au"), "auth\nauthdomains\nauthz\n");
  EXPECT_EQ(bashComplete("telvio alerts g"), "get-alerts\n");
  EXPECT_EQ(bashComplete("telvio auth "), "login\nlogout\nstatus\n");
  EXPECT_EQ(bashComplete("telvio auth login --sk"), "--skip-validate\n");
  EXPECT_EQ(bashComplete("telvio commands -o "), "table\njson\nyaml\nraw\n");
  EXPECT_EQ(bashComplete("telvio commands --output=y"), "yaml\n");
  EXPECT_EQ(bashComplete("telvio zz"), "\n");
}

TEST(ShellCompletion, FishCompletesThroughTheProgram) {
  if (!have("fish")) GTEST_SKIP() << "fish not installed";
  std::filesystem::path bin(TelvioBinary());
  std::string script = "\"$TELVIO\" __quarn completion fish | source; complete -C 'telvio auth lo'";
  auto r = RunProcess({"fish", "-c", script}, "",
                      {"TELVIO=" + bin.string(), "PATH=" + bin.parent_path().string() + ":/usr/bin:/bin"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "login\tAuthenticate with a host\nlogout\tRemove authentication for a host\n");
}

TEST(ShellCompletion, ZshScriptLoads) {
  if (!have("zsh")) GTEST_SKIP() << "zsh not installed";
  std::string script =
      "autoload -U compinit && compinit -u -D; source <(\"$TELVIO\" __quarn completion zsh); "
      "print -r -- ${_comps[telvio]}";
  auto r = RunProcess({"zsh", "-f", "-c", script}, "", {"TELVIO=" + TelvioBinary()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "_telvio\n");
}

}  // namespace
}  // namespace quarn::testing
