// What every fuzz target shares: the input as text, its pieces, a scratch directory and the
// check that ends the run when a property breaks (under libFuzzer and in the replay alike).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarn::fuzz {

/// The input bytes as text.
[[nodiscard]] std::string_view Text(const uint8_t* data, size_t size);

/// The text before the first line feed, and the rest after it (empty when there is none).
[[nodiscard]] std::pair<std::string_view, std::string_view> FirstLine(std::string_view text);

/// The pieces of `text` between line feeds; a final line feed ends the last piece.
[[nodiscard]] std::vector<std::string> Lines(std::string_view text);

/// Whether `text` holds a control byte that moves a terminal's cursor or starts a control
/// sequence (C0 but tab and line feed).
[[nodiscard]] bool DrivesTerminal(std::string_view text);

/// A directory of this process's own, created on first use and removed at exit.
[[nodiscard]] const std::string& ScratchDir();

/// Writes `bytes` to `path`, replacing it; aborts when it cannot (the machine, not the input,
/// is at fault then).
void WriteScratchFile(const std::string& path, std::string_view bytes);

/// Ends the process with "fuzz: property broken: WHAT" and `detail` on standard error when
/// `ok` is false; abort() is what libFuzzer and the replay both report as a failure.
void Check(bool ok, std::string_view what, std::string_view detail = {});

}  // namespace quarn::fuzz
