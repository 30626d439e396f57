"""Two runs played by mouse, then "Дневник" opened from the frame's menu and
its table of runs read as a screen reader reads it: through the real AT-SPI
bus, with Debian's pyatspi.

Run with Debian's /usr/bin/python3 under dbus-run-session and xvfb-run, with
VELARIN set to the built executable.
"""

import os
import time
import unittest

import pyatspi

from screen_reader import descendants, pump, wait_for
from user_sessions import Player
from velarin_driver import BLACK_WHITE, COLOURS, Velarin

SHOTS = os.environ.get("VELARIN_SHOTS")


class JournalWindow(unittest.TestCase):
    def setUp(self):
        self.app = Velarin(os.environ["VELARIN"], extra_env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"},
                           shots=SHOTS).start()
        self.addCleanup(self.app.kill)

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "velarin":
                return app
        return None

    def runs_table(self):
        app = self.application()
        if app is None:
            return None
        for node in descendants(app):
            if node.getRole() == pyatspi.ROLE_TABLE and node.name == "Упражнения, новые сверху":
                return node
        return None

    def test_played_runs_read_from_the_journal_table(self):
        player = Player(self.app)
        self.app.open_exercise(COLOURS)
        player.answer(COLOURS, "RW")        # saved: one hit of two
        player.end(COLOURS)
        time.sleep(0.6)
        self.app.open_exercise(BLACK_WHITE)
        player.answer(BLACK_WHITE, "WW")    # ended without a hit: not saved
        player.end(BLACK_WHITE)
        time.sleep(0.6)

        self.app.open_journal()
        table = wait_for(self.runs_table)
        pump(0.3)
        cells = table.queryTable()
        self.assertEqual(cells.nColumns, 7)
        rows = [[cells.getAccessibleAt(r, c).name for c in range(cells.nColumns)] for r in range(cells.nRows)]
        # The clock stands still, so both runs started at the same moment: the later one is on top.
        self.assertEqual(rows, [
            ["01.01.2026 00:00", "Черно-белые карты", "2", "0", "0 %", "100 %", "без верных ответов"],
            ["01.01.2026 00:00", "Цвета", "2", "1", "50 %", "66 %", "сохранено"],
        ])
        headers = [cells.getColumnHeader(c).name for c in range(cells.nColumns)]
        self.assertEqual(headers[:3], ["Дата и время", "Упражнение", "Ответов"])

        # The plots carry names and descriptions a screen reader gives.
        plots = {n.name: n.description for n in descendants(self.application())
                 if n.name in ("Упражнения по порядку", "Верных сверх угадывания")}
        self.assertTrue(plots.get("Упражнения по порядку", "").startswith("Упражнений: 2, по порядку"), plots)
        self.assertTrue(plots.get("Верных сверх угадывания", "").startswith("Ответов: 4."), plots)

        screen = self.app.shot("journal")
        if SHOTS:
            self.app.crop(screen, os.path.join(SHOTS, "journal-two-runs.png"))

        # "Завершить просмотр" closes it; the frame's menu returns.
        self.app.child_menu_item()
        wait_for(lambda: self.runs_table() is None, timeout=5)


if __name__ == "__main__":
    unittest.main()
