#include "auth/hidden_input.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <optional>

#include "base/os_error.h"
#include "base/sys/unique_fd.h"
#include "base/text.h"

namespace quarn::auth {
namespace {

// Write end of the pipe that wakes the reader when SIGINT arrives; -1 when nobody waits.
std::atomic<int> g_wake_write{-1};

void onInterrupt(int) {
  const int saved = errno;
  if (int fd = g_wake_write.load(); fd >= 0) {
    const char b = 1;
    [[maybe_unused]] ssize_t n = write(fd, &b, 1);
  }
  errno = saved;
}

// While alive, SIGINT does not end the process but makes WakeFd() readable, so the
// reader can restore the terminal before it reports the interrupt. A SIGINT that the
// process ignores stays ignored.
class InterruptWatch {
 public:
  InterruptWatch() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    wake_read_.Reset(fds[0]);
    wake_write_.Reset(fds[1]);
    struct sigaction current {};
    sigaction(SIGINT, nullptr, &current);
    if (current.sa_handler == SIG_IGN) return;
    g_wake_write.store(wake_write_.Get());
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    installed_ = sigaction(SIGINT, &sa, &previous_) == 0;
  }
  ~InterruptWatch() {
    if (installed_) sigaction(SIGINT, &previous_, nullptr);
    g_wake_write.store(-1);
  }
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  [[nodiscard]] int WakeFd() const { return installed_ ? wake_read_.Get() : -1; }

 private:
  base::UniqueFd wake_read_;
  base::UniqueFd wake_write_;
  bool installed_ = false;
  struct sigaction previous_ {};
};

base::Error interrupted() { return base::Error::New("interrupted"); }

std::string trimmed(std::string_view s) { return std::string(base::TrimSpace(s)); }

// The byte handling of hidden input, on a terminal already in raw mode.
base::Result<std::string> readRawSecret(base::Input& in, int wake_fd) {
  std::string collected;
  for (;;) {
    auto b = in.ReadByte(wake_fd);
    if (!b) return std::unexpected(b.error());
    switch (*b) {
      case base::Input::kWoken:
      case 3:
      case 4:
        return base::Fail(interrupted());
      case base::Input::kEnd:
      case '\n':
      case '\r':
        return trimmed(collected);
      case 8:
      case 127:
        if (!collected.empty()) collected.pop_back();
        break;
      default:
        collected += static_cast<char>(*b);
    }
  }
}

// Used when raw mode cannot be entered: one line with echo switched off where possible.
base::Result<std::string> readNoEchoLine(base::Input& in) {
  const int fd = in.Descriptor();
  termios old{};
  const bool have_mode = tcgetattr(fd, &old) == 0;
  bool echo_off = false;
  if (have_mode) {
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ICANON | ECHONL;
    echo_off = tcsetattr(fd, TCSANOW, &quiet) == 0;
  }
  auto line = in.ReadLine();
  if (echo_off) tcsetattr(fd, TCSANOW, &old);
  if (!line) return std::unexpected(line.error());
  return trimmed(*line);
}

}  // namespace

base::Result<std::string> readPasswordRobust(base::Input& in) {
  const int fd = in.Descriptor();
  termios old{};
  if (fd < 0 || tcgetattr(fd, &old) != 0) return readNoEchoLine(in);

  // The watch is set up before raw mode and torn down after the restore, so an
  // interrupt at any point in between leaves the terminal as it was.
  std::optional<InterruptWatch> watch(std::in_place);
  termios raw = old;
  cfmakeraw(&raw);
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    // Without raw mode the terminal itself turns Ctrl-C into SIGINT, which must end the
    // process as usual.
    watch.reset();
    return readNoEchoLine(in);
  }

  auto result = readRawSecret(in, watch->WakeFd());
  if (tcsetattr(fd, TCSANOW, &old) != 0 && result) {
    return base::Fail("restore terminal: " + base::ErrnoText(errno));
  }
  return result;
}

}  // namespace quarn::auth
