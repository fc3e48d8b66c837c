// An SSH server for the end-to-end tests of password and keyboard-interactive login, made
// with libssh's server side so that no account of the machine is needed. It listens on a free
// loopback port (saying "listening" on its first line once it does), takes one call after
// another, and accepts only the password given, by the method given:
//
//     wren_ssh_login_server HOST_KEY_FILE PORT PASSWORD password|keyboard-interactive
//
// A logged-in call gets "LOGGED IN" and an echo of what it sends; "q" ends it.
#include <libssh/libssh.h>
#include <libssh/server.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// True comes only after the success reply has been sent. False means either that no further
// message could be had from the client or that twenty passwords or answers were judged wrong.
bool authenticate(ssh_session session, const std::string& password, bool keyboard) {
  ssh_set_auth_methods(session, keyboard ? SSH_AUTH_METHOD_INTERACTIVE : SSH_AUTH_METHOD_PASSWORD);
  // The count grows only where a password or an answer is judged, so a request for the prompt or
  // for a method not on offer uses up no try.
  for (int tries = 0; tries < 20;) {
    ssh_message message = ssh_message_get(session);
    if (!message) return false;
    bool ok = false, handled = false;
    if (ssh_message_type(message) == SSH_REQUEST_AUTH) {
      const int subtype = ssh_message_subtype(message);
      if (subtype == SSH_AUTH_METHOD_PASSWORD && !keyboard) {
        const char* given = ssh_message_auth_password(message);
        ok = given && password == given;
        ++tries;
      } else if (subtype == SSH_AUTH_METHOD_INTERACTIVE && keyboard) {
        // This method takes two rounds: the first request carries no answer and is met with the
        // prompt, and the next brings the answer. Setting handled keeps the first round from being
        // refused below.
        if (!ssh_message_auth_kbdint_is_response(message)) {
          const char* prompts[] = {"Secret word: "};
          // One flag for each prompt; zero asks the client not to show what is typed.
          char echo[] = {0};
          ssh_message_auth_interactive_request(message, "Test login",
                                               "Give the secret word.", 1, prompts, echo);
          handled = true;
        } else {
          ok = ssh_userauth_kbdint_getnanswers(session) == 1 &&
               password == ssh_userauth_kbdint_getanswer(session, 0);
          ++tries;
        }
      }
      if (ok) {
        ssh_message_auth_reply_success(message, 0);
        ssh_message_free(message);
        return true;
      }
      if (!handled) {
        // The refusal names the one method on offer, so a client that began with another can turn
        // to it.
        ssh_message_auth_set_methods(message, keyboard ? SSH_AUTH_METHOD_INTERACTIVE
                                                       : SSH_AUTH_METHOD_PASSWORD);
        ssh_message_reply_default(message);
      }
    } else {
      ssh_message_reply_default(message);
    }
    ssh_message_free(message);
  }
  return false;
}

// Waits for a session channel and then for a shell on it. A terminal request is granted on the way
// but does not end the wait, and a second channel is refused. Null means the messages ended first.
ssh_channel openShell(ssh_session session) {
  ssh_channel channel = nullptr;
  for (;;) {
    ssh_message message = ssh_message_get(session);
    if (!message) return nullptr;
    const int type = ssh_message_type(message);
    if (!channel && type == SSH_REQUEST_CHANNEL_OPEN &&
        ssh_message_subtype(message) == SSH_CHANNEL_SESSION) {
      channel = ssh_message_channel_request_open_reply_accept(message);
    } else if (channel && type == SSH_REQUEST_CHANNEL &&
               (ssh_message_subtype(message) == SSH_CHANNEL_REQUEST_PTY ||
                ssh_message_subtype(message) == SSH_CHANNEL_REQUEST_SHELL)) {
      // Read before the message is freed, since the choice to return is made after that.
      const bool shell = ssh_message_subtype(message) == SSH_CHANNEL_REQUEST_SHELL;
      ssh_message_channel_request_reply_success(message);
      ssh_message_free(message);
      if (shell) return channel;
      // The message is already freed, so the free at the foot of the loop must be passed over.
      continue;
    } else {
      ssh_message_reply_default(message);
    }
    ssh_message_free(message);
  }
}

void serve(ssh_session session, const std::string& password, bool keyboard) {
  if (ssh_handle_key_exchange(session) != SSH_OK) return;
  if (!authenticate(session, password, keyboard)) return;
  ssh_channel channel = openShell(session);
  if (!channel) return;
  const char hello[] = "LOGGED IN\r\n";
  // Eleven bytes go out; the string's closing zero is left off.
  ssh_channel_write(channel, hello, sizeof hello - 1);
  char buffer[4096];
  for (;;) {
    const int n = ssh_channel_read(channel, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    // A "q" anywhere in the block ends the call before the echo: of "abq" nothing comes back.
    if (std::memchr(buffer, 'q', static_cast<std::size_t>(n))) break;
    ssh_channel_write(channel, buffer, static_cast<uint32_t>(n));
  }
  ssh_channel_send_eof(channel);
  ssh_channel_close(channel);
  ssh_channel_free(channel);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s HOST_KEY PORT PASSWORD password|keyboard-interactive\n",
                 argv[0]);
    return 2;
  }
  const std::string password = argv[3];
  // Any other word in this place selects the password method.
  const bool keyboard = std::string(argv[4]) == "keyboard-interactive";
  ssh_bind bind = ssh_bind_new();
  const unsigned port = static_cast<unsigned>(std::stoi(argv[2]));
  ssh_bind_options_set(bind, SSH_BIND_OPTIONS_BINDADDR, "127.0.0.1");
  ssh_bind_options_set(bind, SSH_BIND_OPTIONS_BINDPORT, &port);
  ssh_bind_options_set(bind, SSH_BIND_OPTIONS_HOSTKEY, argv[1]);
  if (ssh_bind_listen(bind) != SSH_OK) {
    std::fprintf(stderr, "%s\n", ssh_get_error(bind));
    return 1;
  }
  std::printf("listening\n");
  // Output to a pipe is held in a buffer, and the loop below never ends to empty it, so a waiting
  // parent would not see the line.
  std::fflush(stdout);
  for (;;) {
    ssh_session session = ssh_new();
    if (ssh_bind_accept(bind, session) == SSH_OK) serve(session, password, keyboard);
    ssh_disconnect(session);
    ssh_free(session);
  }
}
