// 10 MB received on an SSH call to an OpenSSH server of the benchmark's own on the loopback
// network, through the built-in modem and the terminal area to a pty standing for the host
// terminal, beside `ssh -p PORT localhost cat FILE > /dev/null` over the same connection: both
// timed whole, connection, key exchange and login included.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

#include "bench_support.h"
#include "host_screen.h"
#include "core/program.h"
#include "platform/files/files.h"
#include "platform/host.h"
#include "platform/terminal/renderer.h"
#include "platform/line/port_description.h"
#include "platform/serial_line.h"
#include "screen/snapshot.h"

namespace wren {
namespace {

using bench::Screen;
using bench::writeAll;

constexpr std::size_t received = 10 * 1024 * 1024;
namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool answers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// sshd on a free loopback port with its own host key, the client's key authorized, and every
// session running the command it was given, or for a shell `cat` of the file with the pty's
// output processing off, so that both see the same bytes.
class Server {
 public:
  explicit Server(const fs::path& dir) : dir_(dir) {
    fs::create_directories(dir / "home/.ssh");
    run("ssh-keygen -q -t ed25519 -N '' -f " + (dir / "host_key").string());
    run("ssh-keygen -q -t ed25519 -N '' -f " + (dir / "home/.ssh/id_ed25519").string());
    fs::copy_file(dir / "home/.ssh/id_ed25519.pub", dir / "authorized_keys");
    writeFile(dir / "data.txt", bench::boardText(received));
    writeFile(dir / "session",
                   "#!/bin/sh\n[ -n \"$SSH_ORIGINAL_COMMAND\" ] && exec /bin/sh -c "
                   "\"$SSH_ORIGINAL_COMMAND\"\nstty -opost -echo\ncat " +
                       (dir / "data.txt").string() + "\n");
    fs::permissions(dir / "session", fs::perms::owner_all);
    int listener = bench::listenOnLoopback(port_);
    ::close(listener);
    writeFile(dir / "sshd_config",
                   "Port " + std::to_string(port_) + "\nListenAddress 127.0.0.1\nHostKey " +
                       (dir / "host_key").string() + "\nPidFile " + (dir / "pid").string() +
                       "\nAuthorizedKeysFile " + (dir / "authorized_keys").string() +
                       "\nUsePAM no\nStrictModes no\nPermitRootLogin yes\n"
                       "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                       "ForceCommand " + (dir / "session").string() + "\nLogLevel ERROR\n");
    std::string hostKey = readFile(dir / "host_key.pub");
    hostKey = hostKey.substr(0, hostKey.rfind(' '));
    writeFile(dir / "home/.ssh/known_hosts",
                   "[localhost]:" + std::to_string(port_) + " " + hostKey + "\n");
    pid_ = ::fork();
    if (pid_ == 0) {
      const std::string config = (dir / "sshd_config").string();
      // As root without the service's /run/sshd, a private /run in a mount namespace.
      if (::geteuid() == 0 && !fs::is_directory("/run/sshd"))
        ::execlp("unshare", "unshare", "-m", "sh", "-c",
                 "mount -t tmpfs tmpfs /run && mkdir -m 755 /run/sshd && exec /usr/sbin/sshd "
                 "-D -e -f \"$0\"",
                 config.c_str(), nullptr);
      ::execl("/usr/sbin/sshd", "sshd", "-D", "-e", "-f", config.c_str(), nullptr);
      ::_exit(127);
    }
    for (int i = 0; i < 500 && !answers(port_); ++i) ::usleep(20000);
    ::setenv("HOME", (dir / "home").string().c_str(), 1);
    ::unsetenv("SSH_AUTH_SOCK");
  }
  ~Server() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  int port() const { return port_; }

 private:
  fs::path dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

struct Fixture {
  Fixture() : server(fs::current_path()) {}
  bench::ScratchDirectory scratch;
  Server server;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_SshCallToTheHostTerminal(benchmark::State& state) {
  Fixture& f = fixture();
  ::unsetenv("WRENFOLD_COM1");
  ::unsetenv("WRENFOLD_PHONEBOOK");
  writeWholeFile("WRENDIAL.TXT", "1 localhost:" + std::to_string(f.server.port()) + " ssh\n");
  Host host(Clock::real());
  SerialLine& port = host.serial;
  port.open(parsePortDescription("COM1:2400,N,8,1,CS5000,CD,DS"));
  port.write("ATE0S13=0\r");
  std::size_t sent = 0;
  for (auto _ : state) {
    Screen screen;
    VideoMemory& video = host.video;
    video.setColour(15, 4);
    video.setTextView(1, 24);
    video.clearScreen();
    TerminalModel model;
    RenderOptions options;
    sent = 0;
    port.readWaiting();
    port.write("ATDT1\r");
    std::string seen;
    while (seen.find("CONNECT") == std::string::npos) {
      port.waitLine(1);
      seen += port.readWaiting();
      if (seen.find("NO CARRIER") != std::string::npos) throw std::runtime_error("no call");
    }
    for (std::size_t taken = 0; taken < received;) {
      port.waitLine(1);
      std::string chunk = port.readWaiting();
      if (chunk.empty()) continue;
      taken += chunk.size();
      filterTerminalText(host, chunk);
      host.video.printControl(chunk);
      options.brightBackgrounds = video.brightBackgrounds();
      const std::string frame = renderFrame(model, video.visible(), video.cursor(), options);
      writeAll(screen.pty.slave, frame.data(), frame.size());
      sent += frame.size();
    }
    screen.finish(sent);
    while (port.carrier()) port.waitLine(1);
  }
  port.close();
  state.counters["bytes_to_terminal"] = static_cast<double>(sent);
}

void BM_PlainSshCat(benchmark::State& state) {
  Fixture& f = fixture();
  // ssh finds its files by the account's home, not $HOME: they are named.
  const fs::path dir = fs::current_path();
  const std::string command =
      "ssh -q -F /dev/null -o BatchMode=yes -i " + (dir / "home/.ssh/id_ed25519").string() +
      " -o UserKnownHostsFile=" + (dir / "home/.ssh/known_hosts").string() + " -p " +
      std::to_string(f.server.port()) + " localhost cat " + (dir / "data.txt").string() +
      " > /dev/null";
  for (auto _ : state) run(command);
}

BENCHMARK(BM_SshCallToTheHostTerminal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSshCat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace wren

BENCHMARK_MAIN();
