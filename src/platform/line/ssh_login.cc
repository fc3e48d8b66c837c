/*
 * Carries an SSH login forward as a state machine: stage_ says what comes next, advance() runs the
 * libssh call for it, and answer() feeds in what the user typed. Within the public key method, the
 * agent goes first and the default key files follow. When a method is used up, nextMethod() picks
 * another or ends the login with a failure. Text for the user gathers in text_ until takeText()
 * empties it. The session must be non-blocking for advance() to return at once, and the caller
 * answers after Step::asking, then calls advance() again.
 */
#include "platform/line/ssh_login.h"

#include <libssh/callbacks.h>

#include "platform/line/ssh_known_hosts.h"

namespace wren {

namespace {

// What a server sends to be shown keeps only printable bytes: a prompt is no way to move the
// cursor, clear the screen or answer for the user.
std::string shown(const char* text) {
  // Null text gives an empty string. "\x1b[2J" comes out as "[2J", and "a\r\nb" keeps a single CR
  // LF, since the bare return is dropped and the newline brings its own.
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    // Unsigned, so that bytes from 128 up compare as large values and are kept; as negative chars
    // they would fail the test against 32.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\n') out += "\r\n";
    else if (c >= 32 && c != 127) out += *p;
  }
  return out;
}

// The limit for the account's password and, counted afresh for each key file, for a passphrase.
constexpr int passwordTriesAllowed = 3;
constexpr const char* defaultKeys[] = {"id_ed25519", "id_ecdsa", "id_rsa"};

// Reading a key never prompts on its own (the crypto library would, on the controlling
// terminal): a passphrase comes only from the user's answer in the terminal area.
int noPassphrase(const char*, char*, size_t, int, int, void*) { return -1; }

}  // namespace

SshLogin::SshLogin(ssh_session session, std::string who)
    : session_(session), who_(std::move(who)) {}

// Only the keys are freed; the session stays the caller's.
SshLogin::~SshLogin() { dropKeys(); }

void SshLogin::dropKeys() {
  ssh_key_free(publicKey_);
  ssh_key_free(privateKey_);
  // Null again, so that a later call or the destructor does not free the same key twice.
  publicKey_ = privateKey_ = nullptr;
}

// Needs keyIndex_ within defaultKeys. nextKey() checks that before it enters a key stage, and the
// index moves on only just before nextKey() runs again.
std::string SshLogin::keyFile() const { return sshDirectory() + "/" + defaultKeys[keyIndex_]; }

// The next default key there is, offered first by its public half; past the last, the next
// method.
void SshLogin::nextKey() {
  dropKeys();
  // The search starts at keyIndex_ itself, so a caller done with a key must step past it first, or
  // the same key would be offered again.
  while (keyIndex_ < std::size(defaultKeys)) {
    const std::string file = keyFile();
    passphraseTries_ = 0;
    if (ssh_pki_import_pubkey_file((file + ".pub").c_str(), &publicKey_) == SSH_OK) {
      stage_ = Stage::keyOffer;
      return;
    }
    // No public half beside it: a key without a passphrase gives it.
    if (ssh_pki_import_privkey_file(file.c_str(), nullptr, noPassphrase, nullptr,
                                    &privateKey_) == SSH_OK &&
        ssh_pki_export_privkey_to_pubkey(privateKey_, &publicKey_) == SSH_OK) {
      stage_ = Stage::keyOffer;
      return;
    }
    // The private half may have loaded even though its public half could not be derived; it must
    // not linger into the next file's turn.
    dropKeys();
    ++keyIndex_;
  }
  nextMethod();
}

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
  // With public key and password on offer, the first call goes to the agent, the second to the
  // password and the third fails. The flags are set on entry, so no method is started twice.
  if ((methods_ & SSH_AUTH_METHOD_PUBLICKEY) && !triedPublicKey_) {
    triedPublicKey_ = true;
    stage_ = Stage::agent;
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
  // Without echo the answer is a secret, which answerIsSecret() passes on to whoever reads the
  // keys.
  secret_ = !echo;
  stage_ = Stage::keyboardAnswer;
}

SshLogin::Step SshLogin::advance() {
  // A break below leaves only the switch, so stages follow one another within one call until the
  // network, the user or an end state stops them. On SSH_AUTH_AGAIN the stage stays as it is, and
  // the next call repeats the same request, as libssh expects.
  for (;;) {
    switch (stage_) {
      case Stage::none: {
        // The "none" request comes first because the server's refusal carries the list of methods
        // that ssh_userauth_list() reads.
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
      case Stage::agent: {
        // The agent when SSH_AUTH_SOCK names one.
        const int rc = ssh_userauth_agent(session_, nullptr);
        if (rc == SSH_AUTH_AGAIN) return Step::working;
        if (rc == SSH_AUTH_SUCCESS) stage_ = Stage::done;
        else if (!ssh_is_connected(session_)) fail("the remote ended the call.");
        else nextKey();
        break;
      }
      case Stage::keyOffer: {
        const int rc = ssh_userauth_try_publickey(session_, nullptr, publicKey_);
        if (rc == SSH_AUTH_AGAIN) return Step::working;
        if (rc != SSH_AUTH_SUCCESS) {
          // A refused key and a lost connection both end up here; only the first is worth another
          // key.
          if (!ssh_is_connected(session_)) {
            fail("the remote ended the call.");
          } else {
            ++keyIndex_;
            nextKey();
          }
          break;
        }
        // The server would take this key, so the private half is needed now. nextKey() has loaded
        // it already when there was no .pub file.
        if (privateKey_ || ssh_pki_import_privkey_file(keyFile().c_str(), nullptr, noPassphrase,
                                                       nullptr, &privateKey_) == SSH_OK) {
          stage_ = Stage::keySign;
        } else {
          text_ += shown(("Enter passphrase for key '" + keyFile() + "': ").c_str());
          secret_ = true;
          stage_ = Stage::passphraseAnswer;
        }
        break;
      }
      case Stage::keySign: {
        const int rc = ssh_userauth_publickey(session_, nullptr, privateKey_);
        if (rc == SSH_AUTH_AGAIN) return Step::working;
        if (rc == SSH_AUTH_SUCCESS) {
          dropKeys();
          stage_ = Stage::done;
        } else if (!ssh_is_connected(session_)) {
          fail("the remote ended the call.");
        } else {
          ++keyIndex_;
          nextKey();
        }
        break;
      }
      case Stage::keyboard: {
        // The same call opens the exchange and, once every prompt has its answer, sends the
        // answers; SSH_AUTH_INFO means another round of prompts has come.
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
        // Cleared only after the AGAIN return, since the repeated call needs the password again.
        password_.clear();
        if (rc == SSH_AUTH_SUCCESS) {
          stage_ = Stage::done;
        } else if (rc == SSH_AUTH_DENIED && ++passwordTries_ < passwordTriesAllowed) {
          // Refusals one and two lead back to the prompt; the third makes the count 3, which is
          // not below the limit, and the next method follows.
          text_ += "Permission denied, please try again.\r\n";
          stage_ = Stage::password;
        } else if (rc == SSH_AUTH_ERROR || !ssh_is_connected(session_)) {
          fail("the remote ended the call.");
        } else {
          nextMethod();
        }
        break;
      }
      // Only answer() leads out of these stages; until then each call reports asking again.
      case Stage::keyboardAnswer:
      case Stage::passwordAnswer:
      case Stage::passphraseAnswer:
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
    // With two prompts, the first answer makes prompt_ 1 and asks the second; the next makes it 2,
    // and the keyboard stage sends both.
    if (++prompt_ < prompts_) askKeyboardPrompt();
    else stage_ = Stage::keyboard;
  } else if (stage_ == Stage::passphraseAnswer) {
    const int rc = ssh_pki_import_privkey_file(keyFile().c_str(), text.c_str(), noPassphrase,
                                               nullptr, &privateKey_);
    text.clear();
    if (rc == SSH_OK) {
      stage_ = Stage::keySign;
    } else if (++passphraseTries_ < passwordTriesAllowed) {
      // The stage and secret_ stay as they are, so the next answer is taken as a passphrase for
      // the same key.
      text_ += "Bad passphrase, try again.\r\n" +
               shown(("Enter passphrase for key '" + keyFile() + "': ").c_str());
    } else {
      ++keyIndex_;
      nextKey();
    }
  } else if (stage_ == Stage::passwordAnswer) {
    password_.clear();
    // Copied because the caller's text is wiped here, while the password is sent by a later
    // advance().
    for (std::size_t i = 0; i < text.size(); ++i) password_.push(text.c_str()[i]);
    text.clear();
    stage_ = Stage::passwordSend;
  }
  text.clear();
}

}  // namespace wren
