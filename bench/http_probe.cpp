// Start-up probe for bench/http_startup: exits at once, or makes one GET to argv[1].
#include "http/client.h"

#ifdef PROBE_LINK_CURL
#include <curl/curl.h>
#endif

int main(int argc, char** argv) {
#ifdef PROBE_LINK_CURL
  // The variant that links libcurl at build time, as a program without lazy loading would.
  volatile auto keep = &curl_version;
  (void)keep;
#endif
  if (argc < 2) return 0;
  quarn::http::HostOptions options;
  options.retries = -1;
  auto r = quarn::http::Send(quarn::http::Context::Background(),
                             {.host = argv[1], .method = "GET", .target = "/", .options = options});
  return r ? 0 : 1;
}
