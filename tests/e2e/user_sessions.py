"""The program a user starts, driven only by mouse and keyboard under a real X
server, with the clock fixed so that every drawn card is known in advance.

Run under xvfb-run with VELARIN (the built executable) and VELARIN_XCLOSE set.
"""

import glob
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from velarin_driver import (BLACK_WHITE, CARD, COLOURS, DIGITS, EMOTIONS, EXERCISES, FIELDS_PER_KIND, FIGURES,
                            FIXED_SECOND, FRAME_CAPTION, GREY_BLACK_WHITE, KIND_COUNT, OPTIONS, RESULT_SLOTS, REVEAL_MS, TEXTS,
                            CardDraw, Velarin, contrast, format_results, luminance, make_read_only,
                            visible_point)

TITLE_BACKGROUND = (244, 248, 208)
SHOTS = os.environ.get("VELARIN_SHOTS")
# GNOME's dark Adwaita through Qt's GTK platform theme.
DARK_DESKTOP = {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"}
GTK_THEME_PLUGIN = "/usr/lib/*/qt6/plugins/platformthemes/libqgtk3.so"
# The names of the dark screenshots in docs/screenshots; another exercise's
# is its window's object name.
SHOT_NAMES = {BLACK_WHITE: "cards-bw", GREY_BLACK_WHITE: "cards-grey", COLOURS: "cards-colour",
              DIGITS: "digits", FIGURES: "figures", EMOTIONS: "emotions"}


class Player:
    """Answers cards as planned ("R" the drawn card, "W" another one) and keeps
    the score the program must come to, from an independent model of the draw."""

    def __init__(self, app):
        self.app = app
        self.draw = CardDraw(FIXED_SECOND)
        self.counters = [[0, 0] for _ in range(KIND_COUNT)]   # hits, cards per kind
        self.table = [0] * RESULT_SLOTS
        self.digit_focus = 0

    def answer(self, kind, plan, by_keyboard=False, double=False):
        for pick in plan:
            drawn = self._peek(kind)
            chosen = drawn if pick == "R" else (drawn + 1) % OPTIONS[kind]
            if by_keyboard:
                self._press_digit(chosen, "space" if self.counters[kind][1] % 2 else "Return")
            else:
                self.app.click(*visible_point(kind, chosen), count=2 if double else 1)
            for _ in range(2 if double else 1):
                drawn = self.draw.draw(OPTIONS[kind])
                self.counters[kind][0] += chosen == drawn
                self.counters[kind][1] += 1
            self.app.settle()

    def _peek(self, kind):
        copy = CardDraw(0)
        copy.state = self.draw.state
        return copy.draw(OPTIONS[kind])

    def _press_digit(self, option, key):
        # The focus runs 1, 2, …, 9, 0 with Tab; it starts on "1".
        steps = (option - self.digit_focus) % 10
        self.app.key(*["Tab"] * steps, key)
        self.digit_focus = option

    def end(self, kind):
        """"Завершение упражнения": the run is saved only with a correct answer."""
        self.app.child_menu_item()
        hits, cards = self.counters[kind]
        if hits:
            base = FIELDS_PER_KIND * kind
            self.table[base:base + 2] = [hits, cards]
            self.table[base + 2] += hits
            self.table[base + 3] += cards
            self.counters[kind] = [0, 0]
        self.digit_focus = 0


def named_windows():
    """The visible windows titled with the program's name: the frame's, and any message box's."""
    return set(subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{FRAME_CAPTION}$"],
                              capture_output=True, text=True).stdout.split())


def wait_message_box(before, timeout=20):
    """A window titled with the program's name that was not there `before`."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if named_windows() - before:
            return (named_windows() - before).pop()
        time.sleep(0.1)
    raise AssertionError("no message box appeared")


def btn_face(app, screen):
    # The frame's own background shows at the client area's corner once no child covers it.
    return app.client_pixel(screen, 2, 2)


class UserSessions(unittest.TestCase):
    def setUp(self):
        self.exe = os.environ["VELARIN"]
        self.dir = tempfile.mkdtemp(prefix="velarin-e2e-")
        self.shots = os.path.join(SHOTS, self._testMethodName) if SHOTS else None
        if self.shots:
            os.makedirs(self.shots, exist_ok=True)
        self.app = None

    def tearDown(self):
        if self.app:
            self.app.kill()
        os.chmod(self.dir, 0o755)
        shutil.rmtree(self.dir, ignore_errors=True)

    def start(self, **kw):
        self.app = Velarin(self.exe, self.dir, shots=self.shots or self.dir, **kw).start()
        return self.app

    def assert_frame_menu(self, screen, shown):
        # The frame's bar reaches past 250 px ("Статистика", "Выход из программы");
        # a merged child's single item does not.
        ink = self.app.menu_bar_ink(screen, 250, 400)
        if shown:
            self.assertGreater(ink, 0, f"frame menu missing in {screen.path}")
        else:
            self.assertEqual(ink, 0, f"frame menu still reachable in {screen.path}")

    def test_every_exercise_played_saved_and_charted(self):
        app = self.start()
        player = Player(app)

        s = app.shot("title")
        self.assertEqual(app.client_pixel(s, 10, 10), TITLE_BACKGROUND)
        self.assert_frame_menu(s, shown=True)

        # Two wrong answers and the end: nothing saved, the count goes on.
        app.open_exercise(BLACK_WHITE)
        s = app.shot("black-white-open")
        self.assertNotEqual(app.client_pixel(s, 10, 10), TITLE_BACKGROUND, "title page still shown")
        self.assert_frame_menu(s, shown=False)
        player.answer(BLACK_WHITE, "WW")
        player.end(BLACK_WHITE)
        self.assertFalse(os.path.exists(app.results))
        s = app.shot("after-unsaved-end")
        self.assert_frame_menu(s, shown=True)
        self.assertNotEqual(btn_face(app, s), TITLE_BACKGROUND, "the title page came back")

        app.open_exercise(BLACK_WHITE)
        player.answer(BLACK_WHITE, "RW")
        player.end(BLACK_WHITE)
        self.assertEqual(app.read_results(), format_results(player.table))

        app.open_exercise(GREY_BLACK_WHITE)
        player.answer(GREY_BLACK_WHITE, "RRW")
        player.end(GREY_BLACK_WHITE)

        app.open_exercise(COLOURS)
        player.answer(COLOURS, "W")
        time.sleep(1.0)
        down = app.shot("colours-face-down")
        card = CARD[COLOURS]
        inner = (card[0] + 30, card[1] + 40, card[2] - 60, card[3] - 80)
        face_down = app.client_colours(down, inner)
        self.assertEqual(face_down, {(255, 255, 255), btn_face(app, down)},
                         "face down is a white hatch over the window's background")
        player.answer(COLOURS, "R", double=True)
        player.answer(COLOURS, "RW")
        player.end(COLOURS)

        app.open_exercise(DIGITS)
        player.answer(DIGITS, "RWRR", by_keyboard=True)
        player.end(DIGITS)

        app.open_exercise(FIGURES)
        player.answer(FIGURES, "R")
        up = app.shot("figure-face-up")
        figure = app.client_colours(up, CARD[FIGURES], step=2)
        self.assertIn((0, 0, 0), figure, "the drawn figure is shown")
        time.sleep(1.3)
        down = app.shot("figure-face-down")
        self.assertNotIn((0, 0, 0), app.client_colours(down, CARD[FIGURES], step=2),
                         "the figure is hidden after the reveal")
        player.answer(FIGURES, "WR")
        player.end(FIGURES)

        app.open_exercise(EMOTIONS)
        player.answer(EMOTIONS, "WRRW")
        time.sleep(1.2)
        player.end(EMOTIONS)

        self.assertEqual(app.read_results(), format_results(player.table))

        app.open_statistics()
        s = app.shot("statistics")
        self.assert_frame_menu(s, shown=False)
        self.assertEqual(app.client_pixel(s, 400, 3), (255, 128, 255), "chart gradient starts fuchsia")
        app.child_menu_item()
        s = app.shot("after-statistics")
        self.assert_frame_menu(s, shown=True)

        app.exit_by_bar()
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(app.read_results(), format_results(player.table))

    @unittest.skipUnless(glob.glob(GTK_THEME_PLUGIN), "Qt's GTK platform theme is not installed")
    def test_dark_desktop_keeps_every_text_readable(self):
        app = self.start(extra_env=DARK_DESKTOP)
        player = Player(app)
        s = app.shot("dark-title")
        self.assertEqual(app.client_pixel(s, 10, 10), TITLE_BACKGROUND, "the title page keeps its own ground")

        for kind in range(KIND_COUNT):
            app.open_exercise(kind)
            player.answer(kind, "RW")
            time.sleep(REVEAL_MS[kind] / 1000 + 0.3)
            name = SHOT_NAMES.get(kind, EXERCISES[kind]["window"])
            s = app.shot(f"dark-{name}")
            if SHOTS:
                app.crop(s, os.path.join(self.shots, f"dark-{name}.png"))
            face = app.client_pixel(s, 2, 2)
            self.assertLess(luminance(face), 0.2, f"the desktop is not dark: {face}")
            for rect in TEXTS[kind]:
                core, ground, ratio = app.text_contrast(s, rect)
                self.assertGreaterEqual(ratio, 4.5, f"text at {rect}: {core} on {ground} in {s.path}")
            if EXERCISES[kind]["card_window"]:   # the face-down card's outline
                left, top, w, _ = CARD[kind]
                outline = app.client_pixel(s, left + w // 2, top)
                self.assertGreaterEqual(contrast(outline, face), 3, f"card outline {outline} on {face}")
            player.end(kind)

        app.open_statistics()
        s = app.shot("dark-statistics")
        self.assertEqual(app.client_pixel(s, 400, 3), (255, 128, 255), "the chart keeps its gradient")
        app.child_menu_item()
        self.assertEqual(app.read_results(), format_results(player.table))

    def test_closing_the_frame_mid_run_leaves_the_file_untouched(self):
        before = format_results([1, 2, 1, 2] + [0] * (RESULT_SLOTS - 4))
        with open(os.path.join(self.dir, "Rezult.rzt"), "wb") as f:
            f.write(before)
        app = self.start()
        player = Player(app)
        app.open_exercise(COLOURS)
        player.answer(COLOURS, "RRW")
        app.close_frame()
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(app.read_results(), before)

    def test_hand_edited_file_is_merged_and_rewritten_on_one_line(self):
        numbers = list(range(100, 100 + RESULT_SLOTS + 6))   # six numbers more than count
        text = "\r\n".join(("+" if i % 5 == 0 else "") + str(n) + ("\t" if i % 3 else "")
                           for i, n in enumerate(numbers)) + "\n"
        with open(os.path.join(self.dir, "Rezult.rzt"), "w") as f:
            f.write(text)
        app = self.start()
        player = Player(app)
        player.table = numbers[:RESULT_SLOTS]
        app.open_exercise(FIGURES)
        player.answer(FIGURES, "RWW")
        time.sleep(1.2)
        player.end(FIGURES)
        app.exit_by_work_menu()
        self.assertEqual(app.wait_exit(), 0)
        # The slots come back on one line; what followed the last slot (numbers
        # of a later release, say) follows them as it was, after the slot's own space.
        last = list(re.finditer(r"\S+", text))[RESULT_SLOTS - 1]
        rest = text[last.end():]
        rest = rest[1:] if rest.startswith(" ") else rest
        self.assertEqual(app.read_results(), format_results(player.table) + rest.encode())

    def test_read_only_directory_reports_the_lost_save_and_carries_on(self):
        app = Velarin(self.exe, self.dir, as_nobody=True, shots=self.shots or self.dir)
        self.app = app
        make_read_only(self.dir)
        app.start()
        player = Player(app)
        for kind in (BLACK_WHITE, DIGITS):
            app.open_exercise(kind)
            player.answer(kind, "R", by_keyboard=kind == DIGITS)
            before = named_windows()
            app.child_menu_item()
            box = wait_message_box(before)
            app.shot(f"save-failed-{kind}")
            app.key("Return")
            time.sleep(0.5)
            self.assertEqual(named_windows() - before, set(), "the message box went away")
            s = app.shot(f"after-save-failed-{kind}")
            self.assert_frame_menu(s, shown=True)
            player.digit_focus = 0
            del box
        self.assertFalse(os.path.exists(app.results))
        before = named_windows()
        app.exit_by_bar()
        # The journal could not be written there either: the answers still
        # waiting for it are lost, and the program says so before it ends.
        box = wait_message_box(before)
        app.shot("journal-lost-at-exit")
        app.key("Return")
        del box
        self.assertEqual(app.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
