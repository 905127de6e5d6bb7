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
      // The line as the shell would hold it, program path included: bash-completion finds the
      // current word by its position in the line.
      "COMP_LINE=\"$TELVIO${LINE#telvio}\"; COMP_POINT=${#COMP_LINE}\n"
      "read -r -a COMP_WORDS <<<\"$COMP_LINE\"\n"
      "[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')\n"
      "COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))\n"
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
  EXPECT_EQ(bashComplete("telvio logs handle-export-raw-data-post --format "), "csv\njsonl\n");
  EXPECT_EQ(bashComplete("telvio logs handle-export-raw-data-post --format=j"), "jsonl\n");
  EXPECT_EQ(bashComplete("telvio zz"), "\n");
}

// Runs `script` in `shell` with the program's directory first on PATH, so "telvio" is found.
ProcessResult runShell(const std::vector<std::string>& shell, const std::string& script) {
  std::filesystem::path bin(TelvioBinary());
  std::vector<std::string> argv = shell;
  argv.push_back(script);
  return RunProcess(argv, "", {"TELVIO=" + bin.string(), "PATH=" + bin.parent_path().string() + ":/usr/bin:/bin"});
}

TEST(ShellCompletion, FishCompletesThroughTheProgram) {
  if (!have("fish")) GTEST_SKIP() << "fish not installed";
  auto r = runShell({"fish", "-c"},
                    "\"$TELVIO\" __quarn completion fish | source; complete -C 'telvio auth lo'; "
                    "complete -C 'telvio logs handle-export-raw-data-post --format '");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "login\tAuthenticate with a host\nlogout\tRemove authentication for a host\ncsv\njsonl\n");
}

TEST(ShellCompletion, ZshCompletesThroughTheProgram) {
  if (!have("zsh")) GTEST_SKIP() << "zsh not installed";
  // _describe stands in for the completion widget: it prints the candidates it is handed.
  auto r = runShell({"zsh", "-f", "-c"},
                    "autoload -U compinit && compinit -u -D; source <(\"$TELVIO\" __quarn completion zsh); "
                    "print -r -- ${_comps[telvio]}; _describe() { print -rl -- \"${(@P)4}\" }; "
                    "words=(telvio logs handle-export-raw-data-post --format ''); CURRENT=5; _telvio");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "_telvio\ncsv\njsonl\n");
}

TEST(ShellCompletion, EveryScriptAsksTheProgramForCandidates) {
  // What the scripts hand on, the hidden command answers: enumerated values, then the
  // directive that keeps file names out.
  auto r = RunProcess({TelvioBinary(), "__complete", "logs", "handle-export-raw-data-post", "--format", ""});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "csv\njsonl\n:4\n");
  for (const char* shell : {"bash", "zsh", "fish", "powershell"}) {
    auto script = RunProcess({TelvioBinary(), "__quarn", "completion", shell});
    EXPECT_EQ(script.exit_code, 0) << shell;
    EXPECT_NE(script.out.find("__complete"), std::string::npos) << shell;
  }
}

}  // namespace
}  // namespace quarn::testing
