#!/usr/bin/env python3
"""Imports killed at random moments, every contact with a note file (the last five of ten kills):
the next start of wrenfd82, or the next run of wflcards, finishes or undoes each.

Usage: test_import_kills_more.py WRENFD82 ... (wflcards is built beside it)
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from import_kills_case import KilledImports  # noqa: E402


class LastKills(KilledImports):
    runs = range(5, 10)

    def test_the_next_start_of_either_program_finishes_or_undoes_the_import(self):
        self.kill_and_recover()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
