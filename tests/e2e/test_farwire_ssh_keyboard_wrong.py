"""Farwire's SSH login by keyboard-interactive, against a libssh server of the tests: a wrong
answer is a failed login that says so and hangs up, and the answer is kept nowhere."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from ssh_call import files_holding  # noqa: E402
from ssh_keyboard_case import WRENFD82, KeyboardLogin  # noqa: E402


class FarwireSshKeyboardWrong(KeyboardLogin):
    def test_a_wrong_answer_hangs_up(self):
        prog = self.open_terminal(WRENFD82)
        try:
            prog.send("M-l")
            prog.send("M-d")
            prog.wait_for("Secret word:")
            prog.send("-l", "not-it")
            prog.send("Enter")
            prog.wait_for("LOGIN FAILED")
            prog.wait_at(25, 1, "NO ANSWER")
            prog.wait_at(25, 1, "▒▒▒▒")
        finally:
            prog.close()
        self.assertEqual(files_holding(self.ws.path, "not-it"), [])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
