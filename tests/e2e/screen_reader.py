"""The program as a screen reader (Orca) reads it: through the real AT-SPI bus,
with Debian's pyatspi, while the program runs under X with accessibility on.

Run with Debian's /usr/bin/python3 under dbus-run-session and xvfb-run, with
VELARIN set to the built executable.
"""

import os
import time
import unittest

import pyatspi
from gi.repository import GLib

from velarin_driver import (COLOURS, DIGITS, EXERCISES, FIELDS_PER_KIND, FIXED_SECOND, OPTIONS, RESULT_SLOTS, TABLES,
                            CardDraw, Velarin, format_results, menu_presses, visible_point, xdo)

COLOUR_NAMES = ["белый", "чёрный", "серый", "зелёный", "жёлтый", "красный", "фиолетовый", "синий"]
FACE_DOWN = "карта рубашкой вверх"
GAUGE = "процент верных ответов"
# The colour heap in reading order, top tile first: the order the arrows walk.
HEAP_READING_ORDER = ["красный", "синий", "жёлтый", "фиолетовый", "белый", "зелёный", "серый", "чёрный"]


def pump(seconds):
    """Lets pyatspi deliver the events that arrived, for a while."""
    context = GLib.MainContext.default()
    deadline = time.time() + seconds
    while time.time() < deadline:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def descendants(accessible):
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def wait_for(find, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = find()
        if found:
            return found
        pump(0.1)
    raise AssertionError("not found through AT-SPI")


class ScreenReader(unittest.TestCase):
    def setUp(self):
        # Listening before the program starts: it learns at start-up which
        # events anyone wants, so none is lost to a late registration.
        self.events = []
        listener = lambda event: self.events.append(event.source)
        pyatspi.Registry.registerEventListener(listener, "object:property-change:accessible-name")
        self.addCleanup(pyatspi.Registry.deregisterEventListener, listener, "object:property-change:accessible-name")
        pump(0.3)
        self.app = Velarin(os.environ["VELARIN"], extra_env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}).start()
        self.addCleanup(self.app.kill)

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        # The newest first: an earlier test's program may still be listed.
        for i in reversed(range(desktop.childCount)):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "velarin":
                return app
        return None

    def colour_window(self):
        app = self.application()
        if app is None:
            return None
        # The window: a pane named by its caption, inside the frame (a frame
        # of its own would be a window of its own to Orca).
        for node in descendants(app):
            if node.getRole() == pyatspi.ROLE_LAYERED_PANE and node.name == "Цвета":
                return node
        return None

    def test_colour_window_read_as_a_screen_reader_reads_it(self):
        self.app.open_exercise(COLOURS)
        window = wait_for(self.colour_window)
        nodes = list(descendants(window))

        # Eight named push buttons, bottom of the heap first, as the design lists them.
        buttons = [n.name for n in nodes if n.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        self.assertEqual(buttons, ["красный", "белый", "фиолетовый", "жёлтый", "синий", "чёрный", "серый", "зелёный"])

        # The gauge: text read when asked, its description the score; never a
        # progress bar, whose changes a screen reader reads out by itself.
        self.assertEqual([n for n in nodes if n.getRole() == pyatspi.ROLE_PROGRESS_BAR], [])
        gauges = [n for n in nodes if n.name == GAUGE]
        self.assertEqual(len(gauges), 1)
        self.assertNotIn(" из ", gauges[0].description)

        # The card: named face down, then after the drawn colour, announced.
        cards = [n for n in nodes if n.name == FACE_DOWN]
        self.assertEqual(len(cards), 1)
        card = cards[0]
        draw = CardDraw(FIXED_SECOND)
        drawn = draw.draw(OPTIONS[COLOURS])
        self.app.click(*visible_point(COLOURS, drawn))   # a correct answer
        wait_for(lambda: card.name == f"карта: {COLOUR_NAMES[drawn]}", timeout=5)
        self.assertIn("1 из 1", gauges[0].description.replace("верный ", ""))
        pump(0.3)
        # The reveal was announced: the card sent a name change.
        self.assertIn(card, self.events)
        # Face down again after the half-second reveal.
        wait_for(lambda: card.name == FACE_DOWN, timeout=5)

        # The score labels read as their text.
        labels = [n.name for n in nodes if n.getRole() == pyatspi.ROLE_LABEL]
        self.assertIn("неверных ответов:", labels)
        self.assertIn("1", [n.name for n in descendants(window) if n.getRole() == pyatspi.ROLE_LABEL])

    def test_colour_window_played_from_the_keyboard(self):
        focused = []

        def on_focus(event):
            if event.detail1 == 1:
                focused.append(event.source.name)
        pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
        self.addCleanup(pyatspi.Registry.deregisterEventListener, on_focus, "object:state-changed:focused")

        # The keyboard's focus on the frame, as a window manager gives it to
        # a new window; then F10 opens the bar: "Работа" → "- с картами" →
        # "с цветными".
        xdo("windowfocus", "--sync", self.app.window)
        self.app.key(*menu_presses(EXERCISES[COLOURS]["menu_item"]), "Return")
        window = wait_for(self.colour_window)
        card = wait_for(lambda: [n for n in descendants(window) if n.name == FACE_DOWN])[0]

        # Tab enters the heap at its top tile; the arrows walk it round, and
        # each focused option is announced by its name.
        pump(0.3)
        focused.clear()
        self.app.key("Tab")
        wait_for(lambda: focused and focused[-1] == HEAP_READING_ORDER[0], timeout=5)
        for name in HEAP_READING_ORDER[1:] + HEAP_READING_ORDER[:1]:
            self.app.key("Right")
            wait_for(lambda: focused and focused[-1] == name, timeout=5)
        self.assertEqual([n for n in focused if n in COLOUR_NAMES],
                         HEAP_READING_ORDER + HEAP_READING_ORDER[:1])

        # Walk to the colour that will be drawn and answer with Space: the
        # card is announced with that colour, the gauge reads 100.
        drawn = CardDraw(FIXED_SECOND).draw(OPTIONS[COLOURS])
        steps = HEAP_READING_ORDER.index(COLOUR_NAMES[drawn])
        self.app.key(*["Right"] * steps)
        wait_for(lambda: focused[-1] == COLOUR_NAMES[drawn], timeout=5)
        self.events.clear()
        self.app.key("space")
        wait_for(lambda: card.name == f"карта: {COLOUR_NAMES[drawn]}", timeout=5)
        pump(0.3)
        self.assertIn(card, self.events)
        gauge = [n for n in descendants(window) if n.name == GAUGE][0]
        self.assertIn("1 из 1", gauge.description.replace("верный ", ""))

        # F10 lights "Завершение упражнения"; Enter ends the run, which is saved.
        self.app.key("F10", "Return")
        wait_for(lambda: os.path.exists(self.app.results) and self.app.read_results(), timeout=5)
        table = [0] * RESULT_SLOTS
        table[FIELDS_PER_KIND * COLOURS:FIELDS_PER_KIND * (COLOURS + 1)] = [1, 1, 1, 1]
        self.assertEqual(self.app.read_results(), format_results(table))
        wait_for(lambda: self.colour_window() is None, timeout=5)
        self.assertTrue(self.app.proc.poll() is None)

    def test_test_dialog_read_from_the_keyboard(self):
        """The test's dialog by ear: each list labelled by its label, the
        lines a stop of their own and the length's description, the Tab
        chain in the order the dialog reads; Escape gives the keys back to
        the frame."""
        focused = []

        def on_focus(event):
            if event.detail1 == 1:
                focused.append((event.source.getRole(), event.source.name))
        pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
        self.addCleanup(pyatspi.Registry.deregisterEventListener, on_focus, "object:state-changed:focused")

        self.app.choose(TABLES["menu_commands"]["N16"])
        dialog = wait_for(lambda: self.application() and [
            n for n in descendants(self.application()) if n.getRole() == pyatspi.ROLE_DIALOG and n.name == "Проверка"])[0]
        nodes = list(descendants(dialog))
        lines = ("нужно 18 из 25 и больше: наугад так бывает реже чем в 5 % случаев\n"
                 "нужно 19 из 25 и больше: наугад так бывает реже чем в 1 % случаев")

        def labels_of(node):
            return [r.getTarget(i).name for r in node.getRelationSet()
                    if r.getRelationType() == pyatspi.RELATION_LABELLED_BY for i in range(r.getNTargets())]
        lists = [n for n in nodes if n.getRole() == pyatspi.ROLE_COMBO_BOX]
        self.assertEqual([(n.name, labels_of(n)) for n in lists],
                         [("Черно-белые карты", ["Упражнение:"]), ("25", ["Число карт:"])])
        self.assertEqual(lists[1].description, lines)

        pump(0.3)
        focused.clear()
        for _ in range(6):
            self.app.key("Tab")
            pump(0.2)
        wait_for(lambda: len(focused) >= 6, timeout=5)
        self.assertEqual(focused[:6], [(pyatspi.ROLE_COMBO_BOX, "25"), (pyatspi.ROLE_LABEL, lines),
                                       (pyatspi.ROLE_CHECK_BOX, "Показывать каждую карту после ответа"),
                                       (pyatspi.ROLE_PUSH_BUTTON, "Начать"), (pyatspi.ROLE_PUSH_BUTTON, "Отмена"),
                                       (pyatspi.ROLE_COMBO_BOX, "Черно-белые карты")])

        # The digits: the lines change with the list, as the description does.
        self.app.key(*["Down"] * DIGITS)   # the list holds the exercises in their order
        wait_for(lambda: lists[1].description.startswith("нужно 6 из 25 и больше"), timeout=5)

        self.app.key("Escape")
        wait_for(lambda: not [n for n in descendants(self.application()) if n.getRole() == pyatspi.ROLE_DIALOG],
                 timeout=5)
        # The keys are the frame's again: F10 opens its bar.
        focused.clear()
        self.app.key("F10")
        wait_for(lambda: (pyatspi.ROLE_MENU_ITEM, "Работа") in focused, timeout=5)
        self.app.key("Escape")


if __name__ == "__main__":
    unittest.main()
