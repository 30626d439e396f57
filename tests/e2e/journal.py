"""The journal of answers as a user leaves it: two colour runs, the first
ended, the second cut short by killing the program; read afterwards with
Python's own sqlite3, as anyone may read it.

Run under xvfb-run with VELARIN (the built executable) set.
"""

import os
import shutil
import sqlite3
import stat
import tempfile
import unittest

from velarin_driver import (COLOURS, FIELDS_PER_KIND, FIXED_SECOND, OPTIONS, RESULT_SLOTS, CardDraw, Velarin,
                            format_results, visible_point)


class JournalOfAUser(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="velarin-e2e-journal-")
        self.app = None

    def tearDown(self):
        if self.app:
            self.app.kill()
        shutil.rmtree(self.dir, ignore_errors=True)

    def play(self, draw, plan):
        """Answers as planned ("R" the card to come, "W" another); returns (chosen, drawn) per answer."""
        answers = []
        for pick in plan:
            peek = CardDraw(0)
            peek.state = draw.state
            coming = peek.draw(OPTIONS[COLOURS])
            chosen = coming if pick == "R" else (coming + 3) % OPTIONS[COLOURS]
            self.app.click(*visible_point(COLOURS, chosen))
            answers.append((chosen, draw.draw(OPTIONS[COLOURS])))
            self.app.settle()
        return answers

    def test_ended_and_killed_runs_keep_every_answer(self):
        self.app = Velarin(os.environ["VELARIN"], self.dir).start()
        journal = os.path.join(self.dir, "journal.sqlite")
        self.assertFalse(os.path.exists(journal), "the journal is not touched at start-up")

        draw = CardDraw(FIXED_SECOND)
        self.app.open_exercise(COLOURS)
        first = self.play(draw, "RWWRW")
        self.app.child_menu_item()
        self.app.settle(0.5)
        self.app.open_exercise(COLOURS)
        second = self.play(draw, "WWRW")
        self.app.kill()   # SIGKILL: no chance to tidy up

        hits = sum(c == d for c, d in first)
        table = [0] * RESULT_SLOTS
        base = FIELDS_PER_KIND * COLOURS
        table[base:base + 4] = [hits, len(first), hits, len(first)]
        self.assertEqual(self.app.read_results(), format_results(table), "the results file as before")

        self.assertEqual(stat.S_IMODE(os.stat(journal).st_mode), 0o600)
        db = sqlite3.connect(f"file:{journal}?mode=ro", uri=True)
        self.assertEqual(db.execute("PRAGMA user_version").fetchone(), (4,))
        # Both runs of this start of the program carry its mark.
        starts = db.execute("SELECT DISTINCT start_ms, pid FROM runs").fetchall()
        self.assertEqual(len(starts), 1)
        self.assertEqual(starts[0][0], FIXED_SECOND * 1000)
        self.assertIsNotNone(starts[0][1])
        runs = db.execute("SELECT id, kind, started_ms, ended_ms, saved FROM runs ORDER BY id").fetchall()
        self.assertEqual(len(runs), 2)
        at = FIXED_SECOND * 1000   # the clock stands still under faketime
        (id1, kind1, start1, end1, saved1), (id2, kind2, start2, end2, saved2) = runs
        self.assertEqual((kind1, saved1, kind2, saved2), (COLOURS, 1, COLOURS, 0))
        self.assertEqual((start1, end1, start2, end2), (at, at, at, None))
        for run, answers in ((id1, first), (id2, second)):
            rows = db.execute("SELECT number, chosen, drawn, at_ms FROM answers WHERE run = ? ORDER BY number",
                              (run,)).fetchall()
            self.assertEqual(rows, [(n + 1, c, d, at) for n, (c, d) in enumerate(answers)])
        self.assertEqual(db.execute("SELECT value FROM meta WHERE key = 'results_before'").fetchone(),
                         (format_results([0] * RESULT_SLOTS).decode(),))
        db.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
