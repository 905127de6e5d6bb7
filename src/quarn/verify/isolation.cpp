#include "quarn/verify/isolation.h"

#include <stdlib.h>

#include <cerrno>
#include <filesystem>

#include "base/os_error.h"
#include "base/sys/temp_dir.h"
#include "base/text.h"

namespace quarn::verify {
base::Result<std::unique_ptr<ScopedTempDir>> ScopedTempDir::Create(std::string_view prefix) {
  if (prefix.find('/') != std::string_view::npos) {
    return base::Fail("create temporary directory: name " + base::Quote(prefix) + " holds a path separator");
  }
  std::string path = base::SystemTempDir() + "/" + std::string(prefix) + "XXXXXX";
  if (mkdtemp(path.data()) == nullptr) {
    return base::Fail("create temporary directory in " + base::SystemTempDir() + ": " + base::ErrnoText(errno));
  }
  return std::unique_ptr<ScopedTempDir>(new ScopedTempDir(std::move(path)));
}

ScopedTempDir::~ScopedTempDir() {
  // Nothing can be reported from here; what a check left behind is its own files, in a
  // directory nobody else knows about.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

base::Result<std::unique_ptr<ScopedEnvVar>> ScopedEnvVar::Set(std::string name, const std::string& value) {
  const char* old = std::getenv(name.c_str());
  std::optional<std::string> previous = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
  if (setenv(name.c_str(), value.c_str(), 1) != 0) {
    return base::Fail("set environment variable " + base::Quote(name) + ": " + base::ErrnoText(errno));
  }
  return std::unique_ptr<ScopedEnvVar>(new ScopedEnvVar(std::move(name), std::move(previous)));
}

ScopedEnvVar::~ScopedEnvVar() {
  if (old_) {
    setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedRootRun::ScopedRootRun(cli::Command& root, std::vector<std::string> args, std::ostream& out)
    : root_(root), args_(root.Args()), out_(root.Out()), err_(root.Err()) {
  root_.SetArgs(std::move(args));
  root_.SetOut(&out);
  root_.SetErr(&out);
}

ScopedRootRun::~ScopedRootRun() {
  root_.SetErr(&err_);
  root_.SetOut(&out_);
  root_.SetArgs(std::move(args_));
}

}  // namespace quarn::verify
