// wren_remote: the demo's remote system, a small bulletin board on the loopback network for
// the built-in modem to call. Prints the port it listens on, then a line per call.
//
//   wren_remote [--port N] [--raw] [--file PATH] [--files DIR [--offer-all]]
//
// With --files, callers can download the files of DIR and upload into it with ZMODEM, YMODEM
// batch and 1K XMODEM (lrzsz runs on the call). A DIR that does not exist is made, with a
// welcome text in it to download. --offer-all adds batch downloads of every file under DIR,
// named by their paths there, hidden and odd names included.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <filesystem>
#include <fstream>

#include "remote/remote_system.h"
#include "remote/remote_transfers.h"

namespace {

wren::RemoteSystem* running = nullptr;

void stopRunning(int) {
  if (running) running->stop();
}

int usage() {
  std::fputs("usage: wren_remote [--port N] [--raw] [--file PATH] [--files DIR [--offer-all]]\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  wren::RemoteOptions options;
  std::string files;
  bool offerAll = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      char* end = nullptr;
      const long port = std::strtol(argv[++i], &end, 10);
      if (*end || port < 0 || port > 65535) return usage();
      options.port = static_cast<int>(port);
    } else if (arg == "--raw") {
      options.telnet = false;
    } else if (arg == "--file" && i + 1 < argc) {
      options.sendFile = argv[++i];
    } else if (arg == "--files" && i + 1 < argc) {
      files = argv[++i];
    } else if (arg == "--offer-all") {
      offerAll = true;
    } else {
      return usage();
    }
  }
  try {
    wren::RemoteSystem system(options);
    system.log = [](const std::string& line) {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    };
    if (!files.empty()) {
      if (!std::filesystem::exists(files)) {
        std::filesystem::create_directories(files);
        std::ofstream(std::filesystem::path(files) / "WELCOME.TXT", std::ios::binary)
            << wren::longRemoteText();
      }
      wren::addTransferCommands(system, files);
      if (offerAll) wren::addOfferAllCommands(system, files);
    }
    running = &system;
    std::signal(SIGTERM, stopRunning);
    std::signal(SIGINT, stopRunning);
    std::signal(SIGHUP, stopRunning);
    std::printf("wren_remote: listening on 127.0.0.1:%d\n", system.port());
    std::fflush(stdout);
    system.run();
    running = nullptr;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "wren_remote: %s\n", e.what());
    return 1;
  }
  return 0;
}
