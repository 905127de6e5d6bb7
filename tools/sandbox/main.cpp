// telvio-sandbox: a local stand-in for the platform's HTTP API. Not the platform: a handful
// of endpoints with invented sample data, for the demo and the end-to-end tests.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <httplib.h>

#include "platform.h"

namespace {

std::string randomToken() {
  std::random_device rd;
  std::string token = "sbx_";
  for (int i = 0; i < 24; ++i) token += "0123456789abcdef"[rd() % 16];
  return token;
}

constexpr const char* kUsage = "usage: telvio-sandbox [--port N] [--token T]\n";

constexpr const char* kHelp =
    "\n"
    "A local stand-in for the platform's HTTP API, with invented sample data, on 127.0.0.1.\n"
    "Its first line of output is \"URL TOKEN\": where it listens and the credential it accepts.\n"
    "Log in to it and point telvio at it with\n"
    "\n"
    "  echo TOKEN | telvio auth login --hostname URL --with-token\n"
    "  export TELVIO_HOST=URL\n"
    "\n"
    "It serves until it is stopped (Ctrl-C).\n"
    "\n"
    "  --port N   listen on port N (default: a free port)\n"
    "  --token T  accept T as bearer token, API key or basic-auth password (default: a random one)\n"
    "  --help     show this help\n";

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string token;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::printf("%s%s", kUsage, kHelp);
      return 0;
    }
    if (arg == "--port" && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (arg == "--token" && i + 1 < argc) {
      token = argv[++i];
    } else {
      std::fprintf(stderr, "%s(telvio-sandbox --help tells more)\n", kUsage);
      return 2;
    }
  }
  if (token.empty()) token = randomToken();

  httplib::Server server;
  sandbox::Install(server, token);
  if (port == 0) port = server.bind_to_any_port("127.0.0.1");
  else if (!server.bind_to_port("127.0.0.1", port)) port = -1;
  if (port <= 0) {
    std::fprintf(stderr, "telvio-sandbox: cannot listen on 127.0.0.1\n");
    return 1;
  }
  // The first line tells scripts where to connect and with which credential.
  std::printf("http://127.0.0.1:%d %s\n", port, token.c_str());
  std::fflush(stdout);
  return server.listen_after_bind() ? 0 : 1;
}
