"""The program heard through Orca itself, in Russian and in English: what a
blind player hears, played with keys alone.

Debian's Orca runs unmodified under Xvfb with a window manager (openbox: bare
Xvfb gives no window the keyboard focus), on the accessibility bus of a private
session bus, speaking through speech-dispatcher into a null audio output. Its
debug log, opened line-buffered, holds a line "SPEECH OUTPUT: '…'" for every
utterance; the test waits for those lines, never for fixed times where it can.
Orca's settings live in a temporary HOME, made fresh for each language.

It checks: the drawn card and right or wrong, with the score, spoken once
within a second of every answer (also when the focused option is not the card
drawn); the score in full on F2; a statistics value heard by the arrow keys;
a journal row heard, and Tab leaving the journal's table; and no bare role
spoken anywhere on the way ("layered pane" and the like). And that a player is
never stuck or left guessing: the start says once where the menu is; the keys
come back where they were after a message box, titled with the program's
name; the journal opens on its choice, each choice heard with its totals; the
test's dialog names the exercise before its lines, and says why a length is
refused; a test's start says "card 1 of N" with the window's name; an
exercise's end, a test broken off and the CSV export say what was saved and
where; the gauge is never read out by itself; a certainty reads "100 %".

Run with Debian's /usr/bin/python3 under dbus-run-session and xvfb-run, with
VELARIN set to the built executable. VELARIN_ORCA_LOGS=<dir> keeps Orca's logs.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from velarin_driver import COLOURS, DIGITS, EXERCISES, FIXED_SECOND, OPTIONS, CardDraw, Velarin, menu_walk, xdo

# The colour heap in reading order, top tile first: where Tab enters and the
# order the right arrow walks; each colour by option index.
HEAP_READING_ORDER = [5, 7, 4, 6, 0, 3, 2, 1]

LANGUAGES = {
    "ru": {
        "frame": "Веларин",
        "colours": ["белый", "чёрный", "серый", "зелёный", "жёлтый", "красный", "фиолетовый", "синий"],
        "answer": lambda card, hit, hits, cards: f"{card}, {'верно' if hit else 'неверно'}. {hits} из {cards}",
        "score": lambda hits, cards: f"{hits} {'верный' if hits % 10 == 1 and hits % 100 != 11 else 'верных'} из {cards}",
        "colour_window": "Цвета",
        "chart": "Статистика по всем упражнениям",
        "category": lambda last, average: (f"Цвета: последнее {last} % (наугад 12,5 %), "
                                           f"среднее {average} % (наугад 12,5 %)"),
        "journal": "Дневник",
        "all_exercises": "все упражнения",
        "table": "Упражнения, новые сверху",
        "row_kind": "Цвета",
        "percent": lambda p: f"{p} %",
        # Orca's own words for the roles that must never be heard bare.
        "raw_roles": ["панель с уровнями", "панель", "рамка", "заполнитель", "надпись", "неизвестно"],
        "end_item": "Завершение упражнения",
        "end_viewing": "Завершить просмотр",
        # The frame's menu items by object name, read without their dashes
        # (the test's item begins so); the keys' way to each comes from the
        # program's tables (menu_walk).
        "items": {"N1": "Работа", "N2": "с картами", "N6": "с чёрно-белыми", "N7": "с серо-чёрно-белыми",
                  "N8": "с цветными", "N3": "с цифрами", "N16": "проверка", "N9": "Статистика", "N11": "Дневник"},
        "digits": "Цифры",
        "next_card": lambda k, n: f"карта {k} из {n}",
        "result": "Итог проверки: верно",
        "menu_hint": "Меню открывается клавишей F10",
        "saved": "Результаты сохранены в «Rezult.rzt»",
        "kinds": ["Черно-белые карты", "Серо-черно-белые карты", "Цвета", "Цифры", "Фигуры", "Эмоции"],
        "tests_choice": "проверки",
        "in_results": "В «Rezult.rzt»",
        "no_tests": "Проверок пока нет",
        "csv_button": "Сохранить в CSV",
        "csv_saved": lambda folder: f"Ответы сохранены в файл «velarin-answers.csv» в папке «{folder}»",
        "length_range": "Число карт: от 5 до 1000",
        "test_window": lambda kind, k, n: f"Проверка: {kind}, карта {k} из {n}",
        "break_off": "Прервать проверку?",
        "broken_off": "Проверка прервана",
        "yes": "Да",
        # What Orca says of a progress bar's new value by itself.
        "percent_update": re.compile(r"^\d+ процент"),
        "certain": ": 100 %",
        "nearly_certain": "99,9",
    },
    "en": {
        "frame": "Velarin",
        "colours": ["white", "black", "grey", "green", "yellow", "red", "violet", "blue"],
        "answer": lambda card, hit, hits, cards: f"{card}, {'right' if hit else 'wrong'}. {hits} of {cards}",
        "score": lambda hits, cards: f"{hits} right out of {cards}",
        "colour_window": "Colours",
        "chart": "Statistics of all exercises",
        "category": lambda last, average: (f"Colours: last {last}% (guessing 12.5%), "
                                           f"average {average}% (guessing 12.5%)"),
        "journal": "Journal",
        "all_exercises": "all exercises",
        "table": "Exercises, newest first",
        "row_kind": "Colours",
        "percent": lambda p: f"{p}%",
        "raw_roles": ["layered pane", "panel", "frame", "filler", "label", "unknown"],
        "end_item": "End exercise",
        "end_viewing": "End viewing",
        "items": {"N1": "Exercises", "N2": "cards", "N6": "black and white", "N7": "grey, black and white",
                  "N8": "coloured", "N3": "digits", "N16": "test", "N9": "Statistics", "N11": "Journal"},
        "digits": "Digits",
        "next_card": lambda k, n: f"card {k} of {n}",
        "result": "Test result: ",
        "menu_hint": "Press F10 for the menu",
        "saved": 'Results saved in "Rezult.rzt"',
        "kinds": ["Black-and-white cards", "Grey-black-white cards", "Colours", "Digits", "Figures", "Emotions"],
        "tests_choice": "tests",
        "in_results": 'In "Rezult.rzt"',
        "no_tests": "No tests yet",
        "csv_button": "Save as CSV",
        "csv_saved": lambda folder: f'Answers saved to "velarin-answers.csv" in the folder "{folder}"',
        "length_range": "Number of cards: from 5 to 1000",
        "test_window": lambda kind, k, n: f"Test: {kind}, card {k} of {n}",
        "break_off": "Break off the test?",
        "broken_off": "Test broken off",
        "yes": "Yes",
        "percent_update": re.compile(r"^\d+ percent"),
        "certain": ": 100%",
        "nearly_certain": "99.9",
    },
}

# "SPEECH OUTPUT: 'words'" and the voice after them, "{'established': False}".
# An utterance of several lines (a test's result) runs on over the next lines.
SPEECH = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - SPEECH OUTPUT: '(.*?)'(?:[ \t]*\{[^}\n]*\})?[ \t]*$",
                    re.M | re.S)
# Orca's launcher, as /usr/bin/orca starts it, but with the debug log opened
# line-buffered (read while Orca runs) and at the level that holds the speech.
LAUNCHER = """import sys
from orca import debug
debug.debugLevel = debug.LEVEL_INFO
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1)
from orca import orca
manager = orca.getSettingsManager()
manager.activate(None, {})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
"""


class Utterance:
    def __init__(self, seconds, text):
        self.seconds, self.text = seconds, text

    def __repr__(self):
        return repr(self.text)


class OrcaSession:
    """Openbox, the accessibility bus, speech-dispatcher and Orca in a HOME of their own."""

    def __init__(self, language):
        self.dir = tempfile.mkdtemp(prefix=f"velarin-orca-{language}-")
        home = os.path.join(self.dir, "home")
        runtime = os.path.join(self.dir, "run")
        os.makedirs(os.path.join(home, ".config", "speech-dispatcher"))
        os.makedirs(runtime, mode=0o700)
        self.env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_RUNTIME_DIR=runtime,
                        LANGUAGE=language, LANG="C.UTF-8")
        self.env.pop("LC_ALL", None)
        # The dummy output module, playing into libao's null driver: speech
        # goes nowhere, but speech-dispatcher runs as it would for a user.
        with open(os.path.join(home, ".config", "speech-dispatcher", "speechd.conf"), "w") as f:
            f.write('AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\nAudioOutputMethod "libao"\n')
        with open(os.path.join(home, ".libao"), "w") as f:
            f.write("default_driver=null\n")
        self.log = os.path.join(self.dir, "orca.log")
        self.procs = []

    def start(self):
        self.procs.append(subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_until(lambda: "window id" in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                                           capture_output=True, text=True).stdout,
                   "openbox to manage the screen")
        # The accessibility bus, as a desktop session starts it.
        subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                        "org.a11y.Bus.GetAddress"], check=True, capture_output=True, env=self.env)
        launcher = os.path.join(self.dir, "orca_launcher.py")
        with open(launcher, "w") as f:
            f.write(LAUNCHER)
        self.orca_err = open(os.path.join(self.dir, "orca.stderr"), "w")
        self.procs.append(subprocess.Popen(["/usr/bin/python3", launcher, self.log], env=self.env,
                                           stdout=subprocess.DEVNULL, stderr=self.orca_err))
        # Orca says it is on once it listens.
        wait_until(lambda: self.spoken(), "Orca to speak", timeout=60)
        return self

    def stop(self, keep_in=None):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.orca_err.close()
        if keep_in:
            os.makedirs(keep_in, exist_ok=True)
            shutil.copy(self.log, os.path.join(keep_in, os.path.basename(self.dir) + ".log"))
        shutil.rmtree(self.dir, ignore_errors=True)

    def spoken(self):
        """Every utterance so far, in order."""
        if not os.path.exists(self.log):
            return []
        out = []
        with open(self.log, encoding="utf-8", errors="replace") as f:
            log = f.read()
        for m in SPEECH.finditer(log):
            h, mi, s, text = m.groups()
            out.append(Utterance(int(h) * 3600 + int(mi) * 60 + float(s), text.strip()))
        return out


def wait_until(condition, what, timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = condition()
        if found:
            return found
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")


def bare(text):
    """An utterance as a comparison needs it: without Orca's closing full stop."""
    return text.rstrip(". ")


class HeardThroughOrca(unittest.TestCase):
    def play(self, language):
        words = LANGUAGES[language]
        orca = OrcaSession(language).start()
        self.addCleanup(orca.stop, os.environ.get("VELARIN_ORCA_LOGS"))
        # Started after Orca, as a user starts it: the program learns at
        # start-up that a screen reader listens.
        # A home of its own, without a documents folder: the CSV goes there.
        home = tempfile.mkdtemp(prefix="velarin-orca-home-")
        self.addCleanup(shutil.rmtree, home, True)
        app = Velarin(os.environ["VELARIN"], caption=words["frame"], extra_env={"LANGUAGE": language, "HOME": home})
        app.start()
        self.addCleanup(app.kill)
        # faketime runs the program as its child: it goes by its own process id
        # (the window's), or the next language's Orca would hear it too.
        pid = int(xdo("getwindowpid", app.window))
        self.addCleanup(lambda: subprocess.run(["kill", "-KILL", str(pid)], capture_output=True))
        xdo("windowactivate", "--sync", app.window)
        heard = orca.spoken

        def keys(*steps, timeout=15):
            """Presses keys one by one, each as soon as the one before was
            heard: a step is a key name, or (key, test) to wait until an
            utterance since that key passes the test. Returns all heard."""
            mark = len(heard())
            for step in steps:
                name, expect = step if isinstance(step, tuple) else (step, None)
                since = len(heard())
                app.key(name)
                if expect:
                    try:
                        wait_until(lambda: any(expect(bare(u.text)) for u in heard()[since:]),
                                   f"what {name!r} should say", timeout)
                    except AssertionError as e:
                        raise AssertionError(f"{e}; heard since: {texts(heard()[since:])}") from None
                else:
                    # Orca speaks (the key's echo at least) before the next key.
                    wait_until(lambda: len(heard()) > since, f"anything after {name!r}", timeout)
            time.sleep(0.3)   # what follows at once belongs to this step too
            return heard()[mark:]

        def says(text):
            return lambda t: t == text

        def begins(text):
            return lambda t: t.startswith(text)

        def texts(utterances):
            return [bare(u.text) for u in utterances]

        def walk(item):
            """The keys from F10 to the frame's menu item `item`, each heard as
            the item it lights where the words are known here."""
            steps = []
            for key, lit in menu_walk(item):
                heard_as = words["items"].get(lit)
                if heard_as is None:
                    steps.append(key)
                else:
                    steps.append((key, begins(heard_as) if lit == "N16" else says(heard_as)))
            return steps

        def heard_since(mark, test, what, timeout=10):
            """Waits until an utterance after the first `mark` passes `test`."""
            try:
                return wait_until(lambda: next((bare(u.text) for u in heard()[mark:] if test(bare(u.text))), None),
                                  what, timeout)
            except AssertionError as e:
                raise AssertionError(f"{e}; heard since: {texts(heard()[mark:])}") from None

        # Checks whose failure would stop the later steps, told at the end.
        late = []

        wait_until(lambda: any(bare(u.text).startswith(words["frame"]) for u in heard()), "the frame's name")
        # At the start: where the menu is, once.
        heard_since(0, begins(words["menu_hint"]), "the menu's key at the start")
        time.sleep(0.5)
        self.assertEqual(len([t for t in texts(heard()) if t.startswith(words["menu_hint"])]), 1, texts(heard()))

        # "Работа" → "с картами" → "с цветными": the window says its name.
        keys(*walk(EXERCISES[COLOURS]["menu_item"]), ("Return", says(words["colour_window"])))
        # The menu's items are read without their dashes.
        self.assertFalse([t for t in texts(heard()) if t.startswith("- ")], texts(heard()))

        # Tab enters the heap at its top tile.
        colours = words["colours"]
        keys(("Tab", begins(colours[HEAP_READING_ORDER[0]])))

        # Answers with Space: the focused tile first (whatever is drawn), then
        # the drawn colour found with the arrows, so that both a miss and a hit
        # are heard. Each answer is spoken once, within a second of its key.
        draw = CardDraw(FIXED_SECOND)
        focused, hits = 0, 0
        plan = ["stay", "stay", "find", "stay", "find"]
        for number, how in enumerate(plan, start=1):
            drawn = draw.draw(OPTIONS[COLOURS])
            if how == "find" and HEAP_READING_ORDER[focused] != drawn:
                steps = (HEAP_READING_ORDER.index(drawn) - focused) % len(HEAP_READING_ORDER)
                for _ in range(steps):
                    focused = (focused + 1) % len(HEAP_READING_ORDER)
                    keys(("Right", begins(colours[HEAP_READING_ORDER[focused]])))
            hit = HEAP_READING_ORDER[focused] == drawn
            hits += hit
            expected = words["answer"](colours[drawn], hit, hits, number)
            step = keys(("space", says(expected)))
            said = texts(step)
            self.assertEqual(said.count(expected), 1, said)
            # From the key's echo (the moment Orca had the key) to the words.
            echo = step[0].seconds
            answer = next(u for u in step if bare(u.text) == expected)
            self.assertLess(answer.seconds - echo, 1.0, (echo, answer.seconds, said))
        self.assertGreater(hits, 0)
        self.assertLess(hits, len(plan))
        # Heard in the note.
        print(f"[{language}] an answer: {texts(step)}", file=sys.stderr)

        # F2: the score in full, as the gauge's tooltip says it.
        keys(("F2", begins(words["score"](hits, len(plan)))))

        # The run ends; the focus comes back to the frame, which says its
        # name, and the save is confirmed.
        mark = len(heard())
        keys(("F10", says(words["end_item"])), ("Return", begins(words["frame"])))
        wait_until(lambda: os.path.exists(app.results), "the results file")
        heard_since(mark, says(words["saved"]), "the save confirmed")

        # "Статистика": the chart, then the colours' values by the arrows.
        keys(*walk("N9"), ("Return", says(words["chart"])))
        percent = hits * 100 // len(plan)
        category = words["category"](percent, percent)
        step = keys("Right", ("Right", says(category)))
        print(f"[{language}] a statistics bar: {texts(step[-2:])}", file=sys.stderr)
        keys(("F10", says(words["end_viewing"])), ("Return", begins(words["frame"])))

        # "Дневник" opens with the keys on its choice, heard with the totals;
        # the arrows go from choice to choice, each heard with its own, the
        # tests' combined line too.
        mark = len(heard())
        keys(*walk("N11"), ("Return", says(words["journal"])))
        heard_since(mark, says(words["all_exercises"]), "the choice as the journal opens")
        heard_since(mark, lambda t: words["in_results"] in t, "the totals as the journal opens")
        kinds = words["kinds"]
        for kind in kinds[:2]:
            keys(("Right", says(kind)))
        mark = len(heard())
        keys(("Right", says(words["row_kind"])))
        heard_since(mark, lambda t: words["in_results"] in t, "the colours' totals")
        for kind in kinds[3:]:
            keys(("Right", says(kind)))
        mark = len(heard())
        keys(("Right", says(words["tests_choice"])))
        heard_since(mark, lambda t: words["no_tests"] in t, "the tests' combined line")
        for choice in [*reversed(kinds), words["all_exercises"]]:
            keys(("Left", says(choice)))
        # Tab to the table of runs, whose row is read as the table takes the
        # focus; Tab leaves the table again for the first choice.
        # The row is read cell by cell: when, exercise, answers, right, percent, ...
        row = [words["row_kind"], str(len(plan)), str(hits), words["percent"](percent)]
        step = keys("Tab", "Tab", "Tab", ("Tab", says(row[-1])))
        said = texts(step)
        self.assertTrue(any(t.startswith(words["table"]) for t in said), said)
        at = said.index(row[0])
        self.assertEqual(said[at:at + len(row)], row)
        print(f"[{language}] a journal row: {said[said.index(next(t for t in said if t.startswith(words['table']))):]}",
              file=sys.stderr)
        keys(("Tab", says(words["all_exercises"])))
        # The CSV export: the dialog starts at home (there is no documents
        # folder), and where the file went is said.
        keys("Tab", "Tab", ("Tab", begins(words["csv_button"])))
        keys(("space", lambda t: words["csv_button"] in t), timeout=20)
        time.sleep(1)
        keys(("Return", says(words["csv_saved"](home))), timeout=20)
        self.assertTrue(os.path.exists(os.path.join(home, "velarin-answers.csv")), os.listdir(home))
        keys(("F10", says(words["end_viewing"])), ("Return", begins(words["frame"])))

        # The digits: the window's name with the focused "1"; the arrows run
        # round the ring, and the focus stays on the digit they reach.
        keys(*walk(EXERCISES[DIGITS]["menu_item"]), ("Return", begins("1 ")))
        for key, digit in (("Left", "0"), ("Right", "1")):
            mark = len(heard())
            keys((key, begins(digit + " ")))
            time.sleep(0.5)   # a focus that moved on would be heard by now
            said = texts(heard()[mark:])
            self.assertFalse([t for t in said if t.startswith(words["digits"])], said)
            self.assertTrue(said[-1].startswith(digit + " "), said)
        # A miss, and F2: the chance of 0 or more hits is a certainty, "100 %".
        if draw.draw(OPTIONS[DIGITS]) == 0:
            keys(("Right", begins("2 ")))
        keys(("space", lambda t: bool(t)))
        mark = len(heard())
        keys(("F2", lambda t: "1" in t))
        said = " ".join(texts(heard()[mark:]))
        if words["certain"] not in said or words["nearly_certain"] in said:
            late.append(f"F2 after a miss does not say {words['certain']!r}: {said!r}")
        keys(("F10", says(words["end_item"])), ("Return", begins(words["frame"])))

        # A test of five digits, set up in its dialog and played by keys: the
        # next card is said after each answer, the result after the last.
        # The dialog says the exercise chosen as it opens, and each one the
        # arrows reach, before its lines.
        mark = len(heard())
        keys(*walk("N16"), ("Return", lambda t: bool(t)))
        heard_since(mark, lambda t: kinds[0] in t and t.index(kinds[0]) < len(t) - len(kinds[0]) - 2,
                    "the exercise chosen as the dialog opens")
        time.sleep(0.5)
        # The exercise's list: black-and-white first, the digits fourth.
        for kind in kinds[1:]:
            keys(("Down", lambda t, kind=kind: t.startswith(kind + ". ") and len(t) > len(kind) + 10))
        for kind in (kinds[4], kinds[3]):
            keys(("Up", lambda t, kind=kind: t.startswith(kind + ". ") and len(t) > len(kind) + 10))
        keys("Tab")
        # A length refused says why, at Enter and at a key the field refuses.
        for typed in ["3", "2000", "0", "", "x"]:
            app.key("ctrl+a")
            time.sleep(0.2)
            if not typed:
                keys("BackSpace")
            for ch in typed[:-1]:
                keys(ch)
            if typed == "x":
                keys(("x", begins(words["length_range"])))
            else:
                if typed:
                    keys(typed[-1])
                keys(("Return", begins(words["length_range"])))
        app.key("ctrl+a")
        time.sleep(0.2)
        keys(("5", lambda t: "5" in t))
        # The start: the window's name with "card 1 of 5", then the focused digit.
        mark = len(heard())
        keys(("Return", begins("1 ")))
        heard_since(mark, begins(words["test_window"](words["digits"], 1, 5)), "the test's start")
        keys(("space", lambda t: words["next_card"](2, 5) in t))
        # "No" to breaking off: the box is titled with the program's name,
        # and the keys come back to the digit, where Space answers again.
        mark = len(heard())
        keys(("F10", says(words["end_item"])), ("Return", lambda t: words["break_off"] in t))
        said = texts(heard()[mark:])
        # Orca reads an alert's role, then its title: "alert Velarin".
        self.assertTrue(any(t.endswith(" " + words["frame"]) for t in said[2:]), said)
        keys(("Return", lambda t: bool(t)))
        for k in range(3, 6):
            keys(("space", lambda t, k=k: words["next_card"](k, 5) in t))
        step = keys(("space", lambda t: words["result"] in t))
        print(f"[{language}] a test's result: {[t for t in texts(step) if words['result'] in t]}",
              file=sys.stderr)
        keys(("F10", says(words["end_item"])), ("Return", begins(words["frame"])))

        # A test broken off: "Yes" to the question, and the end is confirmed.
        keys(*walk("N16"), ("Return", lambda t: bool(t)))
        time.sleep(0.5)
        keys(("Return", begins("1 ")))
        keys(("space", lambda t: words["next_card"](2, 5) in t))
        keys(("F10", says(words["end_item"])), ("Return", lambda t: words["break_off"] in t))
        keys(("shift+Tab", begins(words["yes"])))
        keys(("space", begins(words["broken_off"])))

        # Nothing on the way was a bare role, nor a percentage read out by itself.
        said = texts(heard())
        raw = [t for t in said if t.lower() in words["raw_roles"]]
        self.assertEqual(raw, [], said)
        self.assertEqual([t for t in said if words["percent_update"].match(t)], [], said)
        self.assertEqual(late, [])
        self.assertIsNone(app.proc.poll())

    def test_russian(self):
        self.play("ru")

    def test_english(self):
        self.play("en")


if __name__ == "__main__":
    unittest.main()
