#include "support/terminal_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "support/process.h"

extern char** environ;

namespace quarn::testing {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

TerminalRun::TerminalRun(std::vector<std::string> args, const std::vector<std::string>& env_overrides,
                         const std::string& cwd) {
  if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
  tcgetattr(slave_, &before_);
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  args.insert(args.begin(), TelvioBinary());
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    const bool overridden = std::any_of(env_overrides.begin(), env_overrides.end(),
                                        [&](const std::string& o) { return o.substr(0, o.find('=')) == name; });
    if (!overridden) env.push_back(entry);
  }
  env.insert(env.end(), env_overrides.begin(), env_overrides.end());
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_ = fork();
  if (pid_ == 0) {
    dup2(slave_, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(master_);
    signal(SIGPIPE, SIG_DFL);  // the test process may ignore it
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  out_ = out[0];
  err_ = err[0];
}

TerminalRun::~TerminalRun() {
  if (pid_ > 0 && !waited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {master_, slave_, out_, err_}) {
    if (fd >= 0) close(fd);
  }
}

bool TerminalRun::await(int fd, std::string& sink, const std::string& text) {
  auto end = steady_clock::now() + milliseconds(5000);
  while (sink.find(text) == std::string::npos) {
    if (steady_clock::now() > end) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) > 0) {
      char buf[4096];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) return false;
      sink.append(buf, static_cast<size_t>(n));
    }
  }
  return true;
}

bool TerminalRun::AwaitRawMode() const {
  auto end = steady_clock::now() + milliseconds(5000);
  while (steady_clock::now() < end) {
    termios t{};
    if (tcgetattr(slave_, &t) == 0 && (t.c_lflag & (ICANON | ECHO)) == 0) return true;
    std::this_thread::sleep_for(milliseconds(2));
  }
  return false;
}

void TerminalRun::Type(const std::string& keys) const {
  [[maybe_unused]] ssize_t n = write(master_, keys.data(), keys.size());
}

void TerminalRun::HangUp() {
  // The test's own copy of the terminal side goes too, so only the program holds it.
  close(slave_);
  slave_ = -1;
  close(master_);
  master_ = -1;
}

void TerminalRun::Signal(int sig) const { kill(pid_, sig); }

int TerminalRun::Wait() {
  int status = 0;
  waitpid(pid_, &status, 0);
  waited_ = true;
  drain(out_, out_text_);
  drain(err_, err_text_);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool TerminalRun::ModeRestored() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t.c_iflag == before_.c_iflag && t.c_oflag == before_.c_oflag && t.c_lflag == before_.c_lflag &&
         t.c_cflag == before_.c_cflag && std::memcmp(t.c_cc, before_.c_cc, sizeof t.c_cc) == 0;
}

std::string TerminalRun::Echoed() const {
  std::string got;
  pollfd p{master_, POLLIN, 0};
  while (poll(&p, 1, 20) > 0) {
    char buf[256];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

void TerminalRun::drain(int fd, std::string& sink) {
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) sink.append(buf, static_cast<size_t>(n));
}

}  // namespace quarn::testing
