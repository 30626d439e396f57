"""A test of fixed length as a user plays it: "Работа" → "- проверка...",
the digits, 5 cards, Enter; five answers, after which the test ends by itself
and takes no more; then "Завершение упражнения" just closes the window. Once
by the mouse with each card shown, once by the keys alone with the cards kept
until the end. Checked through the journal, read with Python's own sqlite3,
and the results file.

Run under xvfb-run with VELARIN (the built executable) set.
"""

import os
import shutil
import sqlite3
import tempfile
import time
import unittest

from velarin_driver import (DIGITS, FIELDS_PER_KIND, OPTIONS, RESULT_SLOTS, TABLES, Velarin, format_results,
                            visible_point)

CARDS = 5
DIALOG_CAPTION = "^Проверка$"


class FixedTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="velarin-e2e-test-")
        self.app = None

    def tearDown(self):
        if self.app:
            self.app.kill()
        shutil.rmtree(self.dir, ignore_errors=True)

    def query(self, sql, *args):
        db = sqlite3.connect(f"file:{os.path.join(self.dir, 'journal.sqlite')}?mode=ro", uri=True)
        db.row_factory = sqlite3.Row
        try:
            return [dict(r) for r in db.execute(sql, args)]
        finally:
            db.close()

    def runs(self):
        return self.query("SELECT * FROM runs ORDER BY id")

    def answers(self, run):
        return [(r["chosen"], r["drawn"]) for r in
                self.query("SELECT chosen, drawn FROM answers WHERE run = ? ORDER BY number", run)]

    def start_test(self, feedback):
        """The dialog from the menu, filled by the keys: the exercise's list
        has the keys first, the length is typed, Enter starts."""
        self.app.choose(TABLES["menu_commands"]["N16"])
        self.app.wait_window(DIALOG_CAPTION)
        time.sleep(0.3)
        self.app.key("Home", *["Down"] * DIGITS)              # the lists hold the exercises in their order
        self.app.key("Tab", "ctrl+a", *str(CARDS))           # the length
        if not feedback:
            self.app.key("Tab", "Tab", "space")              # past the lines to the check box
        self.app.key("Return")
        time.sleep(0.8)
        self.assertFalse(self.app.window_exists(DIALOG_CAPTION), "Enter starts and the dialog goes")

    def check_ended_by_itself(self, feedback, answer):
        """Plays the test's cards; the run stays open until its last."""
        runs_before = len(self.runs()) if os.path.exists(os.path.join(self.dir, "journal.sqlite")) else 0
        for n in range(CARDS):
            answer(n)
            runs = self.runs()
            self.assertEqual(len(runs), runs_before + 1, "one run for the test, from its first answer")
            if n < CARDS - 1:
                self.assertIsNone(runs[-1]["ended_ms"], f"the test is open after {n + 1} answers")
        time.sleep(0.5)
        run = self.runs()[-1]
        self.assertEqual(run["kind"], DIGITS)
        self.assertEqual(len(self.answers(run["id"])), CARDS)
        self.assertIsNotNone(run["ended_ms"], "the test ended by itself after its last card")
        # Every field of a test the journal keeps, where this journal has it.
        for column, value in (("planned", CARDS), ("source", 1), ("feedback", int(feedback)), ("completed", 1)):
            if column in run:
                self.assertEqual(run[column], value, column)

        # It takes no more answers: the result stands where the options were.
        answer(CARDS)
        time.sleep(0.3)
        self.assertEqual(len(self.answers(run["id"])), CARDS)
        return run

    def expected_results(self, runs):
        """Each ended test merged by the usual rule: saved when the kind's
        counters hold a hit; cards without one stay there for the next run."""
        table = [0] * RESULT_SLOTS
        base = FIELDS_PER_KIND * DIGITS
        hits = cards = 0
        for run in runs:
            answers = self.answers(run["id"])
            hits += sum(c == d for c, d in answers)
            cards += len(answers)
            if hits:
                table[base:base + 2] = [hits, cards]
                table[base + 2] += hits
                table[base + 3] += cards
                hits = cards = 0
        return format_results(table)

    def results_now(self):
        return self.app.read_results() if os.path.exists(self.app.results) else format_results([0] * RESULT_SLOTS)

    def test_by_mouse_then_by_keys_ends_by_itself(self):
        self.app = Velarin(os.environ["VELARIN"], self.dir).start()

        # By the mouse, each card shown after its answer.
        self.start_test(feedback=True)

        def click(n):
            self.app.click(*visible_point(DIGITS, (3 * n + 1) % OPTIONS[DIGITS]))
            self.app.settle(0.7)   # past the reveal

        first = self.check_ended_by_itself(True, click)
        saved = self.results_now()
        self.assertEqual(saved, self.expected_results([first]), "saved at its end, by the usual rule")
        self.app.child_menu_item()   # "Завершение упражнения" just closes: no second save
        self.app.settle(0.5)
        self.assertEqual(self.results_now(), saved)
        self.assertEqual(len(self.runs()), 1)

        # By the keys alone, the cards kept until the end: Tab enters the
        # options, Space answers.
        self.start_test(feedback=False)
        self.app.key("Tab")

        def press(n):
            self.app.key("Right" if n % 2 else "Left", "space")
            self.app.settle(0.3)

        second = self.check_ended_by_itself(False, press)
        self.assertEqual(self.results_now(), self.expected_results([first, second]))
        self.app.child_menu_item()
        self.app.settle(0.5)

        # The frame's menu is back: the program leaves by its bar.
        self.app.exit_by_bar()
        self.assertEqual(self.app.wait_exit(), 0)
        self.assertEqual(len(self.runs()), 2)


if __name__ == "__main__":
    unittest.main(verbosity=2)
