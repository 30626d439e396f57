"""Drives a real velarin process under an X server, only through the mouse and
the keyboard (xdotool), and reads the screen back (ImageMagick's import).

The program's layout is repeated here as plain data on purpose: the tests check
the running program against the numbers of the design, not against its code.
"""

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

# Exercise kinds in results-file order.
BLACK_WHITE, GREY_BLACK_WHITE, COLOURS, DIGITS, FIGURES, EMOTIONS = range(6)
OPTIONS = [2, 3, 8, 10, 6, 12]
REVEAL_MS = [500, 500, 500, 500, 1000, 1000]


class CardDraw:
    """An independent model of the program's card draw, seeded as it is."""

    def __init__(self, second):
        self.state = (second * 22695477 + 1) & 0xFFFFFFFF

    def draw(self, n):
        if n == 0:
            return 0
        self.state = (self.state * 0x0000015A00004E35 + 1) & 0xFFFFFFFFFFFFFFFF
        return ((self.state >> 32) & 0x7FFFFFFF) % n


def _inside(panel, pos):
    return panel[0] + pos[0], panel[1] + pos[1]


# Option buttons in client coordinates, (left, top, width, height), in stacking
# order from the bottom; the index in each list is the option index.
def _buttons():
    tiles = (89, 65)
    bw_panel = (384, 128)
    grey_panel = (400, 64)
    colour_panel = (368, 32)
    digit_panel = (304, 248)
    figure_panel = (408, 48)
    face_panel = (352, 32)
    colour_heap = [  # option index, position in the panel, bottom of the heap first
        (5, (56, 24)), (0, (48, 120)), (6, (192, 96)), (4, (72, 80)),
        (7, (136, 56)), (1, (88, 208)), (2, (160, 176)), (3, (112, 152)),
    ]
    digit_ring = [(176, 16), (272, 48), (336, 104), (296, 160), (224, 208),
                  (128, 208), (64, 160), (24, 104), (80, 48), (180, 112)]
    figure_grid = [(32, 32), (216, 32), (32, 168), (216, 168), (32, 304), (216, 304)]
    face_cells = {1: (16, 25), 9: (125, 25), 3: (235, 25), 6: (344, 25),
                  4: (16, 124), 10: (125, 124), 12: (235, 124), 11: (344, 124),
                  2: (16, 223), 5: (125, 223), 7: (235, 223), 8: (344, 223)}
    return {
        BLACK_WHITE: [(i, _inside(bw_panel, p) + tiles) for i, p in enumerate([(24, 32), (136, 32)])],
        GREY_BLACK_WHITE: [(i, _inside(grey_panel, p) + tiles)
                           for i, p in enumerate([(16, 24), (160, 24), (88, 96)])],
        COLOURS: [(i, _inside(colour_panel, p) + tiles) for i, p in colour_heap],
        DIGITS: [(i, _inside(digit_panel, p) + (75, 40)) for i, p in enumerate(digit_ring)],
        FIGURES: [(i, _inside(figure_panel, p) + (120, 120)) for i, p in enumerate(figure_grid)],
        EMOTIONS: [(n - 1, _inside(face_panel, face_cells[n]) + (54, 54)) for n in range(1, 13)],
    }


BUTTONS = _buttons()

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
                 in_place=False):
        """in_place: run `executable` where it is (an installed copy), with
        `directory` as its working and home folder, instead of a copy in it."""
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
        self.window = self.wait_window(f"^{FRAME_CAPTION}$")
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
    def open_exercise(self, kind):
        self.click_menu_bar(30)
        if kind <= COLOURS:
            self.key("Down", "Right", *["Down"] * kind, "Return")
        else:
            self.key(*["Down"] * (kind - 1), "Return")
        time.sleep(0.6)

    def open_statistics(self):
        self.click_menu_bar(120)
        time.sleep(0.8)

    def open_journal(self):
        self.click_menu_bar(180)
        time.sleep(0.8)

    def exit_by_bar(self):
        self.click_menu_bar(240)

    def exit_by_work_menu(self):
        self.click_menu_bar(30)
        self.key("Down", "Down", "Down", "Down", "Down", "Return")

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
