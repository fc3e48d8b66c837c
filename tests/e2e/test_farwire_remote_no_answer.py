"""A Farwire dial through the built-in modem to a number the phone book does not hold: it rings
on, NO ANSWER."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from remote_dial_case import MAKE_DEMO, REMOTE, WRENFD82, RemoteDial  # noqa: E402


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE,
                     "tmux or the binaries are missing")
class NoAnswer(RemoteDial):
    def test_a_number_not_in_the_book_rings_on_unanswered(self):
        # A number not in the book rings on.
        self.dial_ends_with("", "NO ANSWER")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
