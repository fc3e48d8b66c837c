// Logging in on an SSH server without blocking: the agent, then the default keys of ~/.ssh
// (a key's passphrase asked for only when the server would take that key), then
// keyboard-interactive and password. The prompts a server sends come out as text for the
// user; the answers come back as SecretText and are wiped once libssh has sent them.
#pragma once

#include <libssh/libssh.h>

#include <string>

#include "platform/line/secret_text.h"

namespace wren {

class SshLogin {
 public:
  enum class Step { working, asking, done, failed };

  // `who` names the account as "user@host" in the password prompt and a failure.
  SshLogin(ssh_session session, std::string who);
  ~SshLogin();
  SshLogin(const SshLogin&) = delete;
  SshLogin& operator=(const SshLogin&) = delete;

  // Takes the next step; returns at once.
  Step advance();
  // Text to show the user since the last look (prompts, a failure), taken once.
  std::string takeText();
  // The prompt waiting for an answer asks for a secret (typed without echo).
  bool answerIsSecret() const { return secret_; }
  // The answer to the prompt; it is cleared here.
  void answer(SecretText& text);

 private:
  enum class Stage { none, agent, keyOffer, keySign, passphraseAnswer, keyboard,
                     keyboardAnswer, password, passwordAnswer, passwordSend, done, failed };
  void nextMethod();
  void askKeyboardPrompt();
  void fail(const std::string& why);
  void nextKey();
  void dropKeys();
  std::string keyFile() const;

  ssh_session session_;
  std::string who_;
  Stage stage_ = Stage::none;
  int methods_ = 0;
  bool triedPublicKey_ = false, triedKeyboard_ = false, triedPassword_ = false;
  unsigned prompt_ = 0, prompts_ = 0;
  int passwordTries_ = 0;
  std::size_t keyIndex_ = 0;
  ssh_key publicKey_ = nullptr;
  ssh_key privateKey_ = nullptr;
  int passphraseTries_ = 0;
  bool secret_ = false;
  SecretText password_;
  std::string text_;
};

}  // namespace wren
