// The per-shell scripts. Each asks the program itself (`<prog> __complete ...`) for candidates,
// so completion always follows the live command tree.
#include <cctype>
#include <string>

#include "cli/completion.h"

namespace quarn::cli {
namespace {

std::string fill(std::string_view tpl, std::string_view program) {
  std::string fn;
  for (char c : program) fn += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  std::string out;
  for (size_t i = 0; i < tpl.size(); ++i) {
    if (tpl.compare(i, 6, "@PROG@") == 0) {
      out += program;
      i += 5;
    } else if (tpl.compare(i, 4, "@FN@") == 0) {
      out += fn;
      i += 3;
    } else {
      out += tpl[i];
    }
  }
  return out;
}

constexpr std::string_view kBash = R"(# bash completion for @PROG@
__@FN@_complete() {
    local cur words cword
    if declare -F _init_completion >/dev/null 2>&1; then
        _init_completion -n =: || return
    else
        cur="${COMP_WORDS[COMP_CWORD]}"
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    fi
    COMPREPLY=()

    local out
    out=$("${words[0]}" __complete "${words[@]:1:cword-1}" "$cur" 2>/dev/null) || return
    local -a lines
    mapfile -t lines <<<"$out"
    local last=${lines[${#lines[@]}-1]}
    local directive=${last#:}
    unset 'lines[${#lines[@]}-1]'
    (( directive & 1 )) && return

    # Words containing "=" or ":" are split by readline; hand back only the part being replaced.
    local strip=""
    if [[ $cur == *[=:]* ]]; then
        strip=${cur%"${cur##*[=:]}"}
    fi
    local line
    for line in "${lines[@]}"; do
        line=${line%%$'\t'*}
        [[ -n $line && $line == "$cur"* ]] && COMPREPLY+=("${line#"$strip"}")
    done

    (( directive & 2 )) && compopt -o nospace 2>/dev/null
    if (( ${#COMPREPLY[@]} == 0 )) && ! (( directive & 4 )); then
        compopt -o default 2>/dev/null
    fi
}
complete -F __@FN@_complete @PROG@
)";

constexpr std::string_view kZsh = R"(#compdef @PROG@
# zsh completion for @PROG@
_@FN@() {
    local out directive line name desc
    local -a lines described
    out=$(${words[1]} __complete "${(@)words[2,CURRENT]}" 2>/dev/null) || return 1
    lines=("${(@f)out}")
    directive=${lines[-1]#:}
    lines=("${(@)lines[1,-2]}")
    (( directive & 1 )) && return 1
    for line in $lines; do
        name=${line%%$'\t'*}
        desc=""
        [[ $line == *$'\t'* ]] && desc=${line#*$'\t'}
        described+=("${name//:/\\:}${desc:+:$desc}")
    done
    if (( ${#described} == 0 )); then
        (( directive & 4 )) && return 1
        _files
        return
    fi
    if (( directive & 2 )); then
        _describe -t values 'completions' described -S ''
    else
        _describe -t values 'completions' described
    fi
}
if [ "$funcstack[1]" = "_@FN@" ]; then
    _@FN@ "$@"
else
    compdef _@FN@ @PROG@
fi
)";

constexpr std::string_view kFish = R"(# fish completion for @PROG@
function __@FN@_complete
    set -l tokens (commandline -opc)
    set -l current (commandline -ct)
    set -l out ($tokens[1] __complete $tokens[2..-1] "$current" 2>/dev/null)
    or return
    set -l directive (string replace -r '^:' '' -- $out[-1])
    set -e out[-1]
    if test (math "$directive % 2") -eq 1
        return
    end
    if test (count $out) -eq 0; and test (math "floor($directive / 4) % 2") -eq 0
        __fish_complete_path "$current"
        return
    end
    printf '%s\n' $out
end
complete -c @PROG@ -f -a '(__@FN@_complete)'
)";

constexpr std::string_view kPowerShell = R"(# powershell completion for @PROG@
Register-ArgumentCompleter -Native -CommandName '@PROG@' -ScriptBlock {
    param($WordToComplete, $CommandAst, $CursorPosition)
    $elements = @($CommandAst.CommandElements | ForEach-Object { $_.ToString() })
    $program = $elements[0]
    $words = @()
    if ($elements.Count -gt 1) { $words = $elements[1..($elements.Count - 1)] }
    if ($WordToComplete -eq '') {
        # The word being completed is empty: pass it on as an empty argument. Older argument
        # passing drops '' and reads "" as empty; the standard passing (7.3 on) keeps '' as is.
        $legacy = $PSVersionTable.PSVersion -lt [version]'7.3' -or $PSNativeCommandArgumentPassing -eq 'Legacy'
        $words += $(if ($legacy) { '""' } else { '' })
    }
    $out = @(& $program __complete @words 2>$null)
    if ($out.Count -eq 0) { return }
    $directive = [int]($out[-1].TrimStart(':'))
    if ($directive -band 1) { return }
    $candidates = if ($out.Count -gt 1) { $out[0..($out.Count - 2)] } else { @() }
    foreach ($line in $candidates) {
        $parts = $line -split "`t", 2
        $name = $parts[0]
        $desc = if ($parts.Count -gt 1) { $parts[1] } else { $name }
        if ($name -like "$WordToComplete*") {
            [System.Management.Automation.CompletionResult]::new($name, $name, 'ParameterValue', $desc)
        }
    }
}
)";

}  // namespace

std::string BashCompletionScript(std::string_view program) { return fill(kBash, program); }
std::string ZshCompletionScript(std::string_view program) { return fill(kZsh, program); }
std::string FishCompletionScript(std::string_view program) { return fill(kFish, program); }
std::string PowerShellCompletionScript(std::string_view program) { return fill(kPowerShell, program); }

}  // namespace quarn::cli
