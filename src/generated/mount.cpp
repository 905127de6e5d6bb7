#include "generated/mount.h"

#include <memory>

#include "base/embedded_fs.h"
#include "catalog/catalog_capabilities.h"
#include "generated/telvio/mount_flat.h"
#include "generated/telvio/skill_bundle.h"
#include "kelpa/command/skill_command.h"

namespace generated {
namespace {

// The compiled-in skill as a file tree rooted at its directory; its files are joined only
// when an install reads them.
std::shared_ptr<const quarn::base::EmbeddedFS> skillFiles() {
  return std::make_shared<const quarn::base::EmbeddedFS>([] {
    std::vector<quarn::base::EmbeddedFile> files;
    const std::string root(telvio::generated::kSkillBundleRoot);
    for (const auto& f : telvio::generated::SkillBundle()) files.push_back({root + "/" + f.path, f.content});
    return files;
  });
}

}  // namespace

quarn::base::Status MountModules(quarn::cli::Command& root) {
  QUARN_TRY(telvio::generated::MountFlat(root));
  quarn::catalog::AttachCapability(&root, "skill.bundle");
  kelpa::command::Options skill;
  skill.app_id = root.Name();
  skill.bundle = kelpa::FSBundle(skillFiles(), std::string(telvio::generated::kSkillBundleRoot));
  root.AddCommand(kelpa::command::NewSkillCommand(std::move(skill)));
  return {};
}

}  // namespace generated
