#include "platform/programs/exit_word.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace wren {

namespace {

// The POSIX shells (dash, ksh, sh) read $ENV when interactive. Ours puts the user's $ENV back,
// reads it as the shell would have (with its expansions), then defines the word, so the user's
// own definitions cannot hide it.
constexpr std::string_view posixStartup =
    "if [ -n \"${WRENFOLD_USER_ENV+x}\" ]; then\n"
    "  ENV=$WRENFOLD_USER_ENV\n"
    "  unset WRENFOLD_USER_ENV\n"
    "  eval \"wrenfold_env=\\\"$ENV\\\"\"\n"
    "  [ -r \"$wrenfold_env\" ] && . \"$wrenfold_env\"\n"
    "  unset wrenfold_env\n"
    "else\n"
    "  unset ENV\n"
    "fi\n"
    "EXIT() { exit \"$@\"; }\n";

// zsh reads each of its start-up files from $ZDOTDIR as it stands at that moment, so putting
// the user's ZDOTDIR back first lets every later file of theirs be read as usual.
constexpr std::string_view zshStartup =
    "if [[ -n ${WRENFOLD_USER_ZDOTDIR+x} ]]; then ZDOTDIR=$WRENFOLD_USER_ZDOTDIR; "
    "else unset ZDOTDIR; fi\n"
    "unset WRENFOLD_USER_ZDOTDIR\n"
    "EXIT() { exit \"$@\" }\n"
    "[[ -r ${ZDOTDIR:-$HOME}/.zshenv ]] && source ${ZDOTDIR:-$HOME}/.zshenv\n";

bool writeFile(const std::string& path, std::string_view text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

}  // namespace

ExitWord::ExitWord() {
  // bash takes functions from the environment in this form, interactive or not, and never
  // reads $ENV unless it runs as sh.
  env_.emplace_back("BASH_FUNC_EXIT%%", "() {  builtin exit \"$@\"; }");

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/wrenfold-shell-XXXXXX";
  if (!::mkdtemp(pattern.data())) return;
  dir_ = pattern;
  if (writeFile(dir_ + "/env.sh", posixStartup)) {
    if (const char* env = std::getenv("ENV")) env_.emplace_back("WRENFOLD_USER_ENV", env);
    env_.emplace_back("ENV", dir_ + "/env.sh");
  }
  if (writeFile(dir_ + "/.zshenv", zshStartup)) {
    if (const char* z = std::getenv("ZDOTDIR")) env_.emplace_back("WRENFOLD_USER_ZDOTDIR", z);
    env_.emplace_back("ZDOTDIR", dir_);
  }
}

ExitWord::~ExitWord() {
  if (dir_.empty()) return;
  ::unlink((dir_ + "/env.sh").c_str());
  ::unlink((dir_ + "/.zshenv").c_str());
  ::rmdir(dir_.c_str());
}

}  // namespace wren
