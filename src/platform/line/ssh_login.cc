#include "platform/line/ssh_login.h"

namespace wren {

namespace {

// What a server sends to be shown keeps only printable bytes: a prompt is no way to move the
// cursor, clear the screen or answer for the user.
std::string shown(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\n') out += "\r\n";
    else if (c >= 32 && c != 127) out += *p;
  }
  return out;
}

constexpr int passwordTriesAllowed = 3;

}  // namespace

SshLogin::SshLogin(ssh_session session, std::string who)
    : session_(session), who_(std::move(who)) {}

std::string SshLogin::takeText() {
  std::string out;
  out.swap(text_);
  return out;
}

void SshLogin::fail(const std::string& why) {
  text_ += "\r\nLOGIN FAILED: " + why + "\r\n";
  stage_ = Stage::failed;
}

// The methods in the order ssh tries them, each once, among those the server offers.
void SshLogin::nextMethod() {
  if ((methods_ & SSH_AUTH_METHOD_PUBLICKEY) && !triedPublicKey_) {
    triedPublicKey_ = true;
    stage_ = Stage::publicKey;
  } else if ((methods_ & SSH_AUTH_METHOD_INTERACTIVE) && !triedKeyboard_) {
    triedKeyboard_ = true;
    stage_ = Stage::keyboard;
  } else if ((methods_ & SSH_AUTH_METHOD_PASSWORD) && !triedPassword_) {
    triedPassword_ = true;
    stage_ = Stage::password;
  } else {
    fail("no key or password of ours was accepted for " + who_ + ".");
  }
}

void SshLogin::askKeyboardPrompt() {
  char echo = 0;
  const char* prompt = ssh_userauth_kbdint_getprompt(session_, prompt_, &echo);
  text_ += shown(prompt);
  secret_ = !echo;
  stage_ = Stage::keyboardAnswer;
}

SshLogin::Step SshLogin::advance() {
  for (;;) {
    switch (stage_) {
      case Stage::none: {
        const int rc = ssh_userauth_none(session_, nullptr);
        if (rc == SSH_AUTH_AGAIN) return Step::working;
        if (rc == SSH_AUTH_SUCCESS) {
          stage_ = Stage::done;
          break;
        }
        if (rc == SSH_AUTH_ERROR) {
          fail("the remote ended the call.");
          break;
        }
        methods_ = ssh_userauth_list(session_, nullptr);
        nextMethod();
        break;
      }
      case Stage::publicKey: {
        // The agent when SSH_AUTH_SOCK names one, then the default keys of ~/.ssh.
        const int rc = ssh_userauth_publickey_auto(session_, nullptr, nullptr);
        if (rc == SSH_AUTH_AGAIN) return Step::working;
        if (rc == SSH_AUTH_SUCCESS) stage_ = Stage::done;
        else if (!ssh_is_connected(session_)) fail("the remote ended the call.");
        else nextMethod();
        break;
      }
      case Stage::keyboard: {
        const int rc = ssh_userauth_kbdint(session_, nullptr, nullptr);
        if (rc == SSH_AUTH_AGAIN) return Step::working;
        if (rc == SSH_AUTH_SUCCESS) {
          stage_ = Stage::done;
        } else if (rc == SSH_AUTH_INFO) {
          prompts_ = static_cast<unsigned>(ssh_userauth_kbdint_getnprompts(session_));
          prompt_ = 0;
          const std::string name = shown(ssh_userauth_kbdint_getname(session_));
          const std::string instruction = shown(ssh_userauth_kbdint_getinstruction(session_));
          if (!name.empty()) text_ += name + "\r\n";
          if (!instruction.empty()) text_ += instruction + "\r\n";
          // A round without prompts (some servers send one) is answered by asking again.
          if (prompts_ > 0) askKeyboardPrompt();
        } else if (rc == SSH_AUTH_ERROR || !ssh_is_connected(session_)) {
          fail("the remote ended the call.");
        } else {
          nextMethod();
        }
        break;
      }
      case Stage::password:
        text_ += shown((who_ + "'s password: ").c_str());
        secret_ = true;
        stage_ = Stage::passwordAnswer;
        break;
      case Stage::passwordSend: {
        const int rc = ssh_userauth_password(session_, nullptr, password_.c_str());
        if (rc == SSH_AUTH_AGAIN) return Step::working;
        password_.clear();
        if (rc == SSH_AUTH_SUCCESS) {
          stage_ = Stage::done;
        } else if (rc == SSH_AUTH_DENIED && ++passwordTries_ < passwordTriesAllowed) {
          text_ += "Permission denied, please try again.\r\n";
          stage_ = Stage::password;
        } else if (rc == SSH_AUTH_ERROR || !ssh_is_connected(session_)) {
          fail("the remote ended the call.");
        } else {
          nextMethod();
        }
        break;
      }
      case Stage::keyboardAnswer:
      case Stage::passwordAnswer:
        return Step::asking;
      case Stage::done:
        return Step::done;
      case Stage::failed:
        return Step::failed;
    }
  }
}

void SshLogin::answer(SecretText& text) {
  text_ += "\r\n";
  if (stage_ == Stage::keyboardAnswer) {
    // libssh keeps its own copy until the answers are sent, and wipes it then.
    ssh_userauth_kbdint_setanswer(session_, prompt_, text.c_str());
    text.clear();
    if (++prompt_ < prompts_) askKeyboardPrompt();
    else stage_ = Stage::keyboard;
  } else if (stage_ == Stage::passwordAnswer) {
    password_.clear();
    for (std::size_t i = 0; i < text.size(); ++i) password_.push(text.c_str()[i]);
    text.clear();
    stage_ = Stage::passwordSend;
  }
  text.clear();
}

}  // namespace wren
