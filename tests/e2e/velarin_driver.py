"""Drives a real velarin process under an X server, only through the mouse and
the keyboard (xdotool), and reads the screen back (ImageMagick's import).

What to play comes from the program itself: each exercise's number, options,
reveal time, menu path and option buttons, the menu bar, every menu item's
place (menu_presses) and the card draw's constants are read off the built program into a JSON file at build time
(tests/e2e/e2e_tables.cpp; VELARIN_E2E_TABLES names it, by default
tests/e2e_tables.json in the build folder beside VELARIN). What the screen must
show (the client size, where the card and the texts lie) stays here as plain
data: the tests check the running program against the numbers of the design.
"""

import json
import os
import shutil
import stat
import subprocess
import tempfile
import time

CLIENT_W, CLIENT_H = 792, 554
FRAME_CAPTION = "Веларин"

# The clock the program is started with, and so the second its card draw is seeded from.
FIXED_TIME = "2026-01-01 00:00:00"
FIXED_SECOND = 1767225600


def _load_tables():
    path = os.environ.get("VELARIN_E2E_TABLES")
    if not path and os.environ.get("VELARIN"):
        path = os.path.join(os.path.dirname(os.environ["VELARIN"]), "tests", "e2e_tables.json")
    if not path or not os.path.exists(path):
        raise SystemExit(f"no end-to-end tables at {path!r}: build the target velarin_e2e_tables "
                         "and set VELARIN_E2E_TABLES")
    with open(path, encoding="utf-8") as f:
        return json.load(f)


TABLES = _load_tables()
EXERCISES = TABLES["exercises"]          # in results-file order: EXERCISES[kind]["kind"] == kind
KIND_COUNT = TABLES["kind_count"]
FIELDS_PER_KIND = TABLES["fields_per_kind"]
RESULT_SLOTS = KIND_COUNT * FIELDS_PER_KIND
assert [e["kind"] for e in EXERCISES] == list(range(KIND_COUNT))

# The exercises the tests play by name, by their window classes.
_KIND_OF = {e["class"]: e["kind"] for e in EXERCISES}
BLACK_WHITE = _KIND_OF["TFormTemplate"]
GREY_BLACK_WHITE = _KIND_OF["TFormSerajaCarta"]
COLOURS = _KIND_OF["TFormCveta"]
DIGITS = _KIND_OF["TFormCifra"]
FIGURES = _KIND_OF["TFormFigura"]
EMOTIONS = _KIND_OF["TFormImocii"]
OPTIONS = [e["options"] for e in EXERCISES]
REVEAL_MS = [e["reveal_ms"] for e in EXERCISES]

# The frame's menu items by object name ("N1" "Работа", "N8" the colours, "N16"
# the test, ...), each with its path: the index of its stop on the bar, then in
# each menu down to it.
MENU_ITEMS = {item["name"]: item for item in TABLES["menu_items"]}
_MENU_AT = {tuple(item["path"]): item["name"] for item in TABLES["menu_items"]}


def _descend(path):
    """The keys from the bar's item, its menu open with no item current (as a
    click leaves it), to the item at `path`: Down to it at each level, Right
    into a submenu (which opens at its first item)."""
    keys = []
    if len(path) > 1:
        keys = ["Down"] * (path[1] + 1)
        for step in path[2:]:
            keys += ["Right"] + ["Down"] * step
    return keys


def menu_walk(name):
    """The keys that light the frame's menu item `name` from the keyboard
    (F10, Right along the bar, then down), each with the object name of the
    item it lights."""
    path = MENU_ITEMS[name]["path"]
    lit = [("F10", (0,))] + [("Right", (i,)) for i in range(1, path[0] + 1)]
    if len(path) > 1:
        lit += [("Down", (path[0], i)) for i in range(path[1] + 1)]
        for level in range(2, len(path)):
            above = tuple(path[:level])
            lit += [("Right", above + (0,))] + [("Down", above + (i,)) for i in range(1, path[level] + 1)]
    assert [key for key, _ in lit] == ["F10"] + ["Right"] * path[0] + _descend(path)
    return [(key, _MENU_AT[at]) for key, at in lit]


def menu_presses(name, clicked=False):
    """The keys that light the frame's menu item `name` (its object name)
    from the keyboard, F10 first; Return then chooses it. With `clicked`, the
    keys after a click on its bar item, which opens that item's menu."""
    if clicked:
        return _descend(MENU_ITEMS[name]["path"])
    return [key for key, _ in menu_walk(name)]


class CardDraw:
    """A model of the program's card draw, seeded as it is, with its constants."""
    SEED = TABLES["card_draw"]

    def __init__(self, second):
        self.state = (second * self.SEED["seed_multiplier"] + self.SEED["seed_increment"]) & 0xFFFFFFFF

    def draw(self, n):
        if n == 0:
            return 0
        self.state = (self.state * self.SEED["multiplier"] + self.SEED["increment"]) & 0xFFFFFFFFFFFFFFFF
        return ((self.state >> 32) & 0x7FFFFFFF) % n


# Option buttons in client coordinates, (left, top, width, height), in stacking
# order from the bottom, each with its option index.
BUTTONS = {e["kind"]: [(b["option"], tuple(b["rect"])) for b in e["buttons"]] for e in EXERCISES}

# Where each window shows its card, in client coordinates.
CARD = {
    BLACK_WHITE: (72, 136, 185, 273),
    GREY_BLACK_WHITE: (88, 136, 185, 273),
    COLOURS: (48, 120, 185, 273),
    DIGITS: (32, 160, 217, 241),
    FIGURES: (64, 40, 240, 300),    # Image1 … Image6 at 24, 24 in Panel1 at 40, 16
    EMOTIONS: (232, 24, 53, 51),    # Image1 … Image12 at 16, 16 in Panel2 at 216, 8
}


# The texts of each window, (left, top, width, height) in client coordinates:
# the captions Label2, Label5, Label1 at their design size, the values Label3,
# Label6, Label4 in a box that holds a number of one or two digits.
def _texts():
    def score(card, wrong, right, card_value, wrong_value, right_value):
        captions = [(*card, 85, 20), (*wrong, 170, 20), (*right, 150, 20)]
        values = [(*v, 24, 20) for v in (card_value, wrong_value, right_value)]
        return captions + values
    emotion_names = [(40, top, 190, 20) for top in (119, 154, 188, 223, 258, 292, 327, 361, 396, 431, 465, 500)]
    return {
        BLACK_WHITE: score((96, 96), (304, 344), (560, 344), (193, 94), (480, 344), (720, 344)),
        GREY_BLACK_WHITE: score((120, 96), (336, 320), (560, 320), (224, 96), (512, 320), (712, 320)),
        COLOURS: score((56, 48), (304, 384), (592, 384), (168, 48), (488, 384), (760, 384)),
        DIGITS: score((80, 104), (296, 72), (584, 72), (176, 104), (472, 72), (736, 72)),
        FIGURES: score((416, 16), (16, 400), (240, 400), (512, 16), (88, 440), (304, 440)),
        EMOTIONS: score((88, 40), (320, 400), (608, 400), (176, 40), (392, 440), (680, 440)) + emotion_names,
    }


TEXTS = _texts()


def luminance(rgb):
    """Relative luminance as WCAG 2 defines it."""
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)))
    return (lb + 0.05) / (la + 0.05)


def button_at(kind, x, y, margin=0):
    """The option whose button is topmost under client point (x, y), or None.
    With a margin, a point that close to any button's edge gives "unsure"."""
    hit = None
    for option, (left, top, w, h) in BUTTONS[kind]:
        if left - margin <= x < left + w + margin and top - margin <= y < top + h + margin:
            if margin and not (left + margin <= x < left + w - margin and top + margin <= y < top + h - margin):
                return "unsure"
            hit = option
    return hit


def visible_point(kind, option):
    """A client point on the option's button that no later button covers."""
    for option_, (left, top, w, h) in BUTTONS[kind]:
        if option_ != option:
            continue
        for dy in range(8, h - 8, 4):
            for dx in range(8, w - 8, 4):
                x, y = left + dx, top + dy
                if button_at(kind, x, y, margin=3) == option:
                    return x, y
    raise AssertionError(f"option {option} of kind {kind} has no visible point")


def format_results(table):
    return "".join(f"{v} " for v in table).encode("ascii")


class Screen:
    """One screenshot of the whole X screen, read as RGB triples."""

    def __init__(self, path):
        subprocess.run(["import", "-window", "root", path], check=True)
        size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                              capture_output=True, text=True).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.pixels = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                                     capture_output=True).stdout
        self.path = path

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def colours(self, left, top, w, h, step=1):
        return {self.pixel(x, y) for y in range(top, top + h, step) for x in range(left, left + w, step)}


class Velarin:
    """One velarin process in a directory of its own, seen through X."""

    def __init__(self, executable, directory=None, as_nobody=False, extra_env=None, shots=None, stderr=None,
                 in_place=False, caption=FRAME_CAPTION):
        """in_place: run `executable` where it is (an installed copy), with
        `directory` as its working and home folder, instead of a copy in it.
        caption: the frame's caption in the language the environment picks."""
        self.dir = directory or tempfile.mkdtemp(prefix="velarin-e2e-")
        os.chmod(self.dir, 0o755)
        if in_place:
            self.exe = executable
        else:
            self.exe = os.path.join(self.dir, "velarin")
            shutil.copy2(executable, self.exe)
            os.chmod(self.exe, 0o755)
        self.results = os.path.join(self.dir, "Rezult.rzt")
        self.as_nobody = as_nobody
        self.extra_env = extra_env or {}
        self.shots = shots or self.dir
        self.stderr = stderr
        self.proc = None
        self.window = None
        self.shot_count = 0
        self.caption = caption

    # -- process ---------------------------------------------------------
    def start(self):
        env = dict(os.environ, TZ="UTC", FAKETIME_DONT_FAKE_MONOTONIC="1", **self.extra_env)
        command = ["faketime", "-f", FIXED_TIME, self.exe]   # -f: the clock stands still
        if self.as_nobody:
            # A results file that cannot go beside the program goes below HOME:
            # keep it in the test's folder, never in the real home.
            env["HOME"] = self.dir
            env.pop("XDG_DATA_HOME", None)
        if self.as_nobody and os.geteuid() == 0:
            # Root writes into read-only directories; a plain user does not.
            command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + command
        self.proc = subprocess.Popen(command, cwd=self.dir, env=env, stderr=self.stderr)
        self.window = self.wait_window(f"^{self.caption}$")
        geometry = xdo("getwindowgeometry", "--shell", self.window)
        g = dict(line.split("=", 1) for line in geometry.split())
        self.x, self.y = int(g["X"]), int(g["Y"])
        self.w, self.h = int(g["WIDTH"]), int(g["HEIGHT"])
        assert (self.w, self.h - self.menu_height) == (CLIENT_W, CLIENT_H), (self.w, self.h)
        time.sleep(0.5)
        return self

    @property
    def menu_height(self):
        return self.h - CLIENT_H

    def wait_window(self, name, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.proc and self.proc.poll() is not None:
                raise AssertionError(f"velarin ended early with {self.proc.returncode}")
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                                   capture_output=True, text=True).stdout.split()
            if found:
                return found[0]
            time.sleep(0.1)
        raise AssertionError(f"no window named {name!r} appeared")

    def window_exists(self, name):
        return bool(subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                                   capture_output=True, text=True).stdout.split())

    def wait_exit(self, timeout=20):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise AssertionError("velarin did not end")

    def kill(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def read_results(self):
        with open(self.results, "rb") as f:
            return f.read()

    # -- input -----------------------------------------------------------
    def client_point(self, x, y):
        return self.x + x, self.y + self.menu_height + y

    def click(self, x, y, count=1):
        sx, sy = self.client_point(x, y)
        xdo("mousemove", sx, sy, "click", "--repeat", count, "--delay", 60, 1)

    def key(self, *keys):
        for k in keys:
            xdo("key", "--delay", 40, k)
            time.sleep(0.04)

    def settle(self, seconds=0.15):
        time.sleep(seconds)

    def click_menu_bar(self, x):
        xdo("mousemove", self.x + x, self.y + self.menu_height // 2, "click", 1)
        time.sleep(0.3)

    # The frame's bar: "Работа", "Статистика", "Дневник", "Выход из программы";
    # a merged child shows its single item at the left.
    def click_bar_item(self, index):
        left, _, width, _ = TABLES["menu_bar"][index]["rect"]
        self.click_menu_bar(left + width // 2)

    def choose(self, path):
        """A command by its menu path: the bar's item clicked (its menu opens
        with no item current), then Down to the item at each level, Right into
        a submenu (which opens at its first item), Enter."""
        self.click_bar_item(path[0])
        if len(path) > 1:
            self.key(*_descend(path), "Return")

    def open_exercise(self, kind):
        self.choose(EXERCISES[kind]["menu"])
        time.sleep(0.6)

    def open_statistics(self):
        self.choose(TABLES["menu_commands"]["N9"])
        time.sleep(0.8)

    def open_journal(self):
        self.choose(TABLES["menu_commands"]["N11"])
        time.sleep(0.8)

    def exit_by_bar(self):
        self.choose(TABLES["menu_commands"]["N10"])

    def exit_by_work_menu(self):
        self.choose(TABLES["menu_commands"]["N5"])

    def child_menu_item(self):
        """"Завершение упражнения" or "Завершить просмотр"."""
        self.click_menu_bar(40)
        time.sleep(0.4)

    def close_frame(self):
        """What a window manager does for the close button: WM_DELETE_WINDOW."""
        subprocess.run([os.environ["VELARIN_XCLOSE"], self.window], check=True)

    # -- screen ----------------------------------------------------------
    def shot(self, name):
        self.shot_count += 1
        return Screen(os.path.join(self.shots, f"{self.shot_count:02d}-{name}.png"))

    def client_colours(self, screen, rect, step=1):
        left, top, w, h = rect
        sx, sy = self.client_point(left, top)
        return screen.colours(sx, sy, w, h, step)

    def client_pixel(self, screen, x, y):
        return screen.pixel(*self.client_point(x, y))

    def text_contrast(self, screen, rect):
        """A text as the eye finds it: the ground is the commonest colour of
        its box, the text's core the commonest colour that clearly differs
        from the ground. Returns (core, ground, contrast)."""
        left, top, w, h = rect
        counts = {}
        for y in range(top, top + h):
            for x in range(left, left + w):
                p = self.client_pixel(screen, x, y)
                counts[p] = counts.get(p, 0) + 1
        ranked = sorted(counts, key=counts.get, reverse=True)
        ground = ranked[0]
        for colour in ranked[1:]:
            if contrast(colour, ground) > 1.5:
                return colour, ground, contrast(colour, ground)
        return None, ground, 1.0

    def crop(self, screen, path):
        """The frame window alone, as the committed screenshots show it."""
        subprocess.run(["convert", screen.path, "-crop", f"{self.w}x{self.h}+{self.x}+{self.y}", "+repage", path],
                       check=True)

    def menu_bar_ink(self, screen, left, right):
        """Dark pixels (text) in a strip of the menu bar."""
        dark = 0
        for y in range(self.y + 2, self.y + self.menu_height - 2):
            for x in range(self.x + left, self.x + right):
                if sum(screen.pixel(x, y)) < 300:
                    dark += 1
        return dark


def xdo(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True).stdout


def make_read_only(directory):
    os.chmod(directory, stat.S_IRUSR | stat.S_IXUSR | stat.S_IRGRP | stat.S_IXGRP | stat.S_IROTH | stat.S_IXOTH)
