#include "remote/remote_transfers.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/files/file_names.h"

namespace wren {

namespace {

using Words = std::vector<std::string>;
using Continue = std::function<void(RemoteSession&, const std::string&)>;

std::string fileList(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec))
    if (entry.is_regular_file() && plainRemoteName(entry.path().filename().string()))
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : "  ") + n;
  return list.empty() ? "(none)" : list;
}

// Reads a line typed by the caller, echoing it, then goes on with it; an empty line goes
// back to the menu.
void askName(RemoteSession& s, const std::string& prompt, Continue then) {
  s.send(prompt);
  auto line = std::make_shared<std::string>();
  s.onInput = [line, then](RemoteSession& session, const std::string& typed) {
    for (char c : typed) {
      if (c == '\r') {
        const std::string name = *line;
        const Continue next = then;
        // This ends the handler that runs now: only the copies above are used after it.
        session.onInput = nullptr;
        session.send("\r\n");
        if (name.empty())
          session.showMenu();
        else
          next(session, name);
        return;
      }
      if ((c == '\b' || c == 127) && !line->empty()) {
        line->pop_back();
        session.send("\b \b");
      } else if (static_cast<unsigned char>(c) >= 32 && c != 127 && line->size() < 64) {
        *line += c;
        session.send(std::string(1, c));
      }
    }
  };
}

void start(RemoteSession& s, const Words& lrzsz, const std::string& directory,
           const std::string& what) {
  s.send("Start your " + what + " now.\r\n");
  if (!s.runProgram(lrzsz, directory)) {
    s.send("The transfer program cannot be started here.\r\n");
    s.showMenu();
  }
}

// The program with the file name after "--", so that no name is ever taken for an option.
void startOnFile(RemoteSession& session, Words lrzsz, const std::string& name,
                 const std::string& directory, const std::string& label) {
  lrzsz.push_back("--");
  lrzsz.push_back(name);
  start(session, lrzsz, directory, label);
}

RemoteCommand download(char key, const std::string& protocol, Words lrzsz,
                       const std::string& directory) {
  return {key, protocol + " download", [=](RemoteSession& s) {
            askName(s, "\r\nFiles: " + fileList(directory) + "\r\nFile name: ",
                    [=](RemoteSession& session, const std::string& name) {
                      const auto path = std::filesystem::path(directory) / name;
                      if (!plainRemoteName(name) || !std::filesystem::is_regular_file(path)) {
                        session.send("No such file.\r\n");
                        session.showMenu();
                        return;
                      }
                      startOnFile(session, lrzsz, name, directory, protocol + " download");
                    });
          }};
}

RemoteCommand upload(char key, const std::string& protocol, Words lrzsz,
                     const std::string& directory, bool named) {
  return {key, protocol + " upload", [=](RemoteSession& s) {
            if (!named) {
              s.send("\r\n");
              start(s, lrzsz, directory, protocol + " upload");
              return;
            }
            askName(s, "\r\nFile name: ", [=](RemoteSession& session, const std::string& name) {
              if (!plainRemoteName(name)) {
                session.send("Not a file name here.\r\n");
                session.showMenu();
                return;
              }
              startOnFile(session, lrzsz, name, directory, protocol + " upload");
            });
          }};
}

// Every regular file under the directory, by its path there, in name order.
Words everyFile(const std::string& directory) {
  Words names;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(directory, ec);
       !ec && it != std::filesystem::end(it); it.increment(ec))
    if (it->is_regular_file())
      names.push_back(it->path().lexically_relative(directory).string());
  std::sort(names.begin(), names.end());
  return names;
}

RemoteCommand offerAll(char key, const std::string& protocol, Words lrzsz,
                       const std::string& directory) {
  return {key, protocol + " download of every file", [=](RemoteSession& s) {
            Words command = lrzsz;
            command.push_back("--");
            for (const std::string& name : everyFile(directory)) command.push_back(name);
            s.send("\r\n");
            start(s, command, directory, protocol + " download");
          }};
}

}  // namespace

void addOfferAllCommands(RemoteSystem& system, const std::string& directory) {
  // -f: the path is sent as it is, not only its last part.
  system.addCommand(offerAll('A', "ZMODEM", {"sz", "-q", "-f"}, directory));
  system.addCommand(offerAll('W', "YMODEM batch", {"sb", "-q", "-k", "-f"}, directory));
}

bool plainRemoteName(const std::string& name) {
  // Hidden files are not served either.
  if (!isPlainName(name) || name[0] == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 32 && b != 127;
  });
}

// The programs run quiet (-q): this system has no screen for their progress, and reports
// written to nowhere after every block would only slow the transfer.
void addTransferCommands(RemoteSystem& system, const std::string& directory) {
  system.addCommand(download('Z', "ZMODEM", {"sz", "-q"}, directory));
  system.addCommand(upload('U', "ZMODEM", {"rz", "-q"}, directory, false));
  system.addCommand(download('Y', "YMODEM batch", {"sb", "-q", "-k"}, directory));
  system.addCommand(upload('B', "YMODEM batch", {"rb", "-q"}, directory, false));
  system.addCommand(download('X', "1K XMODEM", {"sx", "-q", "-k"}, directory));
  system.addCommand(upload('R', "1K XMODEM", {"rx", "-q", "-c"}, directory, true));
}

}  // namespace wren
