// The program description the hosts-file tests use: telvio's names and override variable.
#pragma once

#include "config/manifest.h"

namespace quarn::testing {

inline config::CLIInfo TelvioCLI() {
  config::CLIInfo cli;
  cli.name = "telvio";
  cli.config_dir = "telvio";
  cli.config_dir_env = "TELVIO_CONFIG_DIR";
  return cli;
}

}  // namespace quarn::testing
