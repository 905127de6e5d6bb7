// The sandbox's paged lists, each paged the way the platform pages it: by offset, by page
// number, by a cursor the caller sends back, and by a cursor no parameter takes.
#pragma once

#include <httplib.h>

namespace sandbox {

void InstallLists(httplib::Server& server);

}  // namespace sandbox
