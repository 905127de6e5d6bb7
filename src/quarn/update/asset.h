// The release asset's file name, from the manifest's pattern and the release tag.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace quarn::update {

/// The operating system and processor this executable was built for, in the lower-case
/// names release assets use ("linux", "darwin"; "amd64", "arm64").
[[nodiscard]] std::string_view BuildOS();
[[nodiscard]] std::string_view BuildArch();

/// `pattern` filled in: {{.Name}} is the CLI name, {{.Version}} the tag without white space
/// and one leading "v", {{.Tag}} the tag as it is, {{.OS}} and {{.Arch}} the build's
/// platform. Fails with "parse update asset template: <reason>" for a pattern that is not
/// text and such references, and "render update asset template: <reason>" for a reference
/// to any other field.
[[nodiscard]] base::Result<std::string> renderUpdateAssetName(std::string_view cli_name, std::string_view pattern,
                                                              std::string_view tag);

}  // namespace quarn::update
