#include "quarn/update/asset.h"

#include "base/text_template.h"
#include "quarn/update/release_version.h"

namespace quarn::update {

std::string_view BuildOS() {
#if defined(__linux__)
  return "linux";
#elif defined(__APPLE__)
  return "darwin";
#elif defined(__FreeBSD__)
  return "freebsd";
#elif defined(__OpenBSD__)
  return "openbsd";
#elif defined(__NetBSD__)
  return "netbsd";
#else
  return "unknown";
#endif
}

std::string_view BuildArch() {
#if defined(__x86_64__)
  return "amd64";
#elif defined(__aarch64__)
  return "arm64";
#elif defined(__i386__)
  return "386";
#elif defined(__arm__)
  return "arm";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#elif defined(__powerpc64__) && defined(__LITTLE_ENDIAN__)
  return "ppc64le";
#elif defined(__s390x__)
  return "s390x";
#else
  return "unknown";
#endif
}

base::Result<std::string> renderUpdateAssetName(std::string_view cli_name, std::string_view pattern,
                                                std::string_view tag) {
  auto tpl = base::FieldTemplate::Parse(pattern);
  if (!tpl) return base::Fail(base::Error::Prefix("parse update asset template", tpl.error()));
  const base::TemplateFields fields{{"Name", std::string(cli_name)},
                                    {"Version", cleanVersion(tag)},
                                    {"Tag", std::string(tag)},
                                    {"OS", std::string(BuildOS())},
                                    {"Arch", std::string(BuildArch())}};
  auto name = tpl->Render(fields);
  if (!name) return base::Fail(base::Error::Prefix("render update asset template", name.error()));
  return name;
}

}  // namespace quarn::update
