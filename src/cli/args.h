// Stock positional-argument checks.
#pragma once

#include "cli/command.h"

namespace quarn::cli {

ArgsFn NoArgs();
ArgsFn MinimumNArgs(size_t n);
ArgsFn ExactArgs(size_t n);

}  // namespace quarn::cli
