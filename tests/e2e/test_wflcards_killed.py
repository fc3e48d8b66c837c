#!/usr/bin/env python3
"""wflcards imports into an existing card file, killed at fourteen random moments: no card
lost and no orphan note.

Usage: test_wflcards_killed.py WRENFD82 DAT2WFL MAKE_DEMO (wflcards is built beside them)
"""
# ctest shares: 4
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import my_share  # noqa: E402
from wflcards_files import KilledImports  # noqa: E402


class KilledAtRandomMoments(KilledImports):
    runs = my_share(range(14))

    def test_no_card_lost_and_no_orphan_note(self):
        self.kill_imports()


if __name__ == "__main__":
    KilledImports.wflcards = os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])),
                                          "wflcards")
    unittest.main(argv=sys.argv[:1])
