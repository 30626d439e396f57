"""The program on an English desktop (LANG=en_US.UTF-8), driven by mouse and
keyboard under a real X server: the English frame and menu, a colour run saved
to the same results file as in Russian, and the statistics window; and the
Russian program again when LANGUAGE asks for it.

Run under xvfb-run with VELARIN set; with VELARIN_SHOTS set, the README's
English screenshots are written there.
"""

import os
import shutil
import tempfile
import time
import unittest

from velarin_driver import COLOURS, Velarin, format_results, menu_presses
from user_sessions import Player

SHOTS = os.environ.get("VELARIN_SHOTS")
ENGLISH = {"LANG": "en_US.UTF-8"}


class EnglishDesktop(unittest.TestCase):
    def setUp(self):
        # The desktop's own choice only: nothing above LANG.
        for name in ("LC_ALL", "LC_MESSAGES", "LANGUAGE"):
            os.environ.pop(name, None)
        self.dir = tempfile.mkdtemp(prefix="velarin-en-")
        self.shots = os.path.join(SHOTS, self._testMethodName) if SHOTS else None
        if self.shots:
            os.makedirs(self.shots, exist_ok=True)
        self.app = None

    def tearDown(self):
        if self.app:
            self.app.kill()
        shutil.rmtree(self.dir, ignore_errors=True)

    def start(self, env, caption):
        self.app = Velarin(os.environ["VELARIN"], self.dir, extra_env=env, caption=caption,
                           shots=self.shots or self.dir).start()
        return self.app

    def test_menu_colour_run_and_statistics_in_english(self):
        app = self.start(ENGLISH, "Velarin")   # start() waits for the frame by this caption
        s = app.shot("title")
        # "Exercises  Statistics  Journal  Quit" ends well before the Russian
        # bar's "Выход из программы", which reaches past 260 pixels.
        self.assertGreater(app.menu_bar_ink(s, 0, 240), 0)
        self.assertEqual(app.menu_bar_ink(s, 260, 400), 0, "the menu bar is not the English one")

        app.click_menu_bar(30)                          # "Exercises"
        app.key(*menu_presses("N2", clicked=True), "Right")   # "cards", open
        time.sleep(0.4)
        menu = app.shot("menu")
        app.key("Escape", "Escape", "Escape")
        if self.shots:
            app.crop(menu, os.path.join(self.shots, "en-menu.png"))

        player = Player(app)
        app.open_exercise(COLOURS)
        player.answer(COLOURS, "WRW")
        up = app.shot("colours")
        if self.shots:
            app.crop(up, os.path.join(self.shots, "en-cards-colour-up.png"))
        # The child's single item, "End exercise", is all the bar shows.
        self.assertEqual(app.menu_bar_ink(up, 120, 400), 0)
        time.sleep(0.6)
        player.end(COLOURS)
        # The same file, in the same format, whatever the language.
        self.assertEqual(app.read_results(), format_results(player.table))

        app.open_statistics()
        s = app.shot("statistics")
        if self.shots:
            app.crop(s, os.path.join(self.shots, "en-statistics.png"))
        app.child_menu_item()
        app.click_menu_bar(222)   # "Quit"
        self.assertEqual(app.wait_exit(), 0)

    def test_language_russian_on_an_english_desktop(self):
        # Any caption: without the machine's en_US locale the Russian caption
        # reaches X in a form a search by name does not match; the bar tells.
        app = self.start(dict(ENGLISH, LANGUAGE="ru"), ".+")
        s = app.shot("title")
        self.assertGreater(app.menu_bar_ink(s, 260, 400), 0, "the Russian bar reaches past 260 pixels")


if __name__ == "__main__":
    unittest.main(verbosity=2)
