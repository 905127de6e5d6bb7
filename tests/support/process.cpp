#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace quarn::testing {

PipedChild SpawnPiped(const std::vector<std::string>& argv, const std::vector<std::string>& env_overrides) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, fd);

  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    std::string name = entry.substr(0, entry.find('='));
    bool overridden = false;
    for (const auto& o : env_overrides) overridden |= o.substr(0, o.find('=')) == name;
    if (!overridden) env_strings.push_back(entry);
  }
  env_strings.insert(env_strings.end(), env_overrides.begin(), env_overrides.end());
  std::vector<char*> envp, args;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_copy = argv;
  for (auto& s : argv_copy) args.push_back(s.data());
  args.push_back(nullptr);

  // A child that exits before reading its input must fail the test, not kill it with SIGPIPE;
  // the child itself starts with the default disposition, as from a shell.
  signal(SIGPIPE, SIG_IGN);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &pipe_signal);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (rc != 0) {
    for (int fd : {in[1], out[0], err[0]}) close(fd);
    throw std::runtime_error(std::string("spawn ") + argv[0] + ": " + std::strerror(rc));
  }
  return PipedChild{pid, in[1], out[0], err[0]};
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input,
                         const std::vector<std::string>& env_overrides) {
  const PipedChild child = SpawnPiped(argv, env_overrides);

  // Interleave writing stdin and draining both outputs so no pipe fills up.
  ProcessResult result;
  size_t written = 0;
  if (input.empty()) close(child.in);
  bool in_open = !input.empty(), out_open = true, err_open = true;
  fcntl(child.in, F_SETFL, O_NONBLOCK);
  while (out_open || err_open) {
    std::vector<pollfd> fds;
    if (out_open) fds.push_back({child.out, POLLIN, 0});
    if (err_open) fds.push_back({child.err, POLLIN, 0});
    if (in_open) fds.push_back({child.in, POLLOUT, 0});
    poll(fds.data(), fds.size(), -1);
    for (const pollfd& p : fds) {
      if (p.revents == 0) continue;
      if (p.fd == child.in) {
        ssize_t n = write(child.in, input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<size_t>(n);
        if (n < 0 || written == input.size()) {
          close(child.in);
          in_open = false;
        }
        continue;
      }
      char buf[65536];
      ssize_t n = read(p.fd, buf, sizeof buf);
      std::string& sink = p.fd == child.out ? result.out : result.err;
      if (n > 0) {
        sink.append(buf, static_cast<size_t>(n));
      } else {
        close(p.fd);
        (p.fd == child.out ? out_open : err_open) = false;
      }
    }
  }
  if (in_open) close(child.in);
  int status = 0;
  waitpid(child.pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::vector<std::string> FastClock(int speed) {
  // The thread-safe variant (libcurl may resolve names on a thread of its own), in the
  // multiarch directory of this machine.
  for (const auto& arch : std::filesystem::directory_iterator("/usr/lib")) {
    const auto library = arch.path() / "faketime" / "libfaketimeMT.so.1";
    if (access(library.c_str(), R_OK) == 0) {
      return {"LD_PRELOAD=" + library.string(), "FAKETIME=+0 x" + std::to_string(speed)};
    }
  }
  throw std::runtime_error("libfaketime is not installed: run scripts/bootstrap");
}

std::string TelvioBinary() {
  const char* bin = std::getenv("TELVIO_BIN");
  if (bin == nullptr) throw std::runtime_error("TELVIO_BIN is not set");
  return bin;
}

}  // namespace quarn::testing
