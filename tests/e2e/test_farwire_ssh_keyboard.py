"""Farwire's SSH login by keyboard-interactive, against a libssh server of the tests: the
server's own prompt shown and the right answer typed without echo is a call, the answer kept
nowhere."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from ssh_call import files_holding  # noqa: E402
from ssh_keyboard_case import SECRET, WRENFD82, KeyboardLogin  # noqa: E402


class FarwireSshKeyboard(KeyboardLogin):
    def test_the_answer_typed_unseen_logs_in(self):
        prog = self.open_terminal(WRENFD82)
        try:
            prog.send("M-l")
            prog.send("M-d")
            prog.wait_for("Secret word:")
            self.assertIn("Give the secret word.", prog.screen())
            prog.send("-l", SECRET)
            # Typed, and nothing of it shows.
            prog.send("BSpace")
            prog.send("-l", SECRET[-1])
            self.assertNotIn(SECRET[:4], prog.screen())
            prog.send("Enter")
            prog.wait_at(25, 1, "ON-LINE")
            prog.wait_for("LOGGED IN")
            self.assertNotIn(SECRET[:4], prog.screen())
            prog.send("q")
            prog.wait_at(25, 1, "OFF-LINE")
        finally:
            prog.close()
        self.assertEqual(files_holding(self.ws.path, SECRET), [])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
