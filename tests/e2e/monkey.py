"""Random but legal use of the program: clicks anywhere in the client area,
double clicks, keys, close requests for children, menu commands, clicks during
reveals. A model follows every event that can score (it knows the layout and,
from the fixed clock, every card the program will draw), so at the end the
results file must hold exactly the runs that were ended with a hit.

    monkey.py --events N --seed S

Run under xvfb-run with VELARIN (preferably the sanitizer build) and
VELARIN_XCLOSE set. Fails on a crash, a sanitizer report, a leak, a wrong exit
code or a results file that differs from the model.
"""

import argparse
import os
import random
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from velarin_driver import (BUTTONS, CLIENT_H, CLIENT_W, FIELDS_PER_KIND, FIXED_SECOND, KIND_COUNT,  # noqa: E402
                            OPTIONS, RESULT_SLOTS, CardDraw, Velarin, button_at, format_results)

STATISTICS = "statistics"

# Keys that never answer: the answer keys of the digit window (Space, Enter)
# depend on where the focus is, which the model does not follow.
HARMLESS_KEYS = ["Tab", "shift+Tab", "Left", "Right", "Up", "Down", "Escape", "F10", "Home", "End",
                 "Page_Up", "Page_Down", "a", "z", "1", "0", "BackSpace", "Delete", "shift+F10",
                 "ctrl+F4", "ctrl+w", "ctrl+F6", "ctrl+Tab"]


class Model:
    def __init__(self):
        self.draw = CardDraw(FIXED_SECOND)
        self.counters = [[0, 0] for _ in range(KIND_COUNT)]
        self.table = [0] * RESULT_SLOTS
        self.open = None

    def answer(self, kind, chosen):
        drawn = self.draw.draw(OPTIONS[kind])
        self.counters[kind][0] += chosen == drawn
        self.counters[kind][1] += 1

    def end(self):
        kind = self.open
        self.open = None
        if kind == STATISTICS:
            return
        hits, cards = self.counters[kind]
        if hits:
            base = FIELDS_PER_KIND * kind
            self.table[base:base + 2] = [hits, cards]
            self.table[base + 2] += hits
            self.table[base + 3] += cards
            self.counters[kind] = [0, 0]


def run(events, seed, executable, workdir):
    rng = random.Random(seed)
    log = open(os.path.join(workdir, "velarin.stderr"), "wb")
    app = Velarin(executable, os.path.join(workdir, "run"), extra_env={
        # libfaketime is preloaded ahead of the sanitizer runtime.
        "ASAN_OPTIONS": "verify_asan_link_order=0:detect_leaks=1:abort_on_error=0",
        "LSAN_OPTIONS": "suppressions=" + os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
                        + ":print_suppressions=0",
        "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
    }, stderr=log)
    app.start()
    model = Model()
    counts = {}
    started = time.time()

    for _ in range(events):
        if app.proc.poll() is not None:
            log.flush()
            print(open(log.name, "rb").read().decode(errors="replace")[-6000:])
            raise AssertionError(f"velarin ended during the run with {app.proc.returncode}")
        roll = rng.random()
        if model.open is None:
            if roll < 0.45:
                kind = rng.randrange(KIND_COUNT)
                app.open_exercise(kind)
                model.open = kind
                event = "open"
            elif roll < 0.55:
                app.open_statistics()
                model.open = STATISTICS
                event = "statistics"
            elif roll < 0.85:
                event = click(app, model, rng, count=1)
            else:
                app.key(rng.choice(HARMLESS_KEYS))
                event = "key"
        else:
            if roll < 0.03 or (model.open == STATISTICS and roll < 0.25):
                app.child_menu_item()
                model.end()
                event = "end"
            elif roll < 0.70:
                event = click(app, model, rng, count=1)
            elif roll < 0.80:
                event = click(app, model, rng, count=2)
            else:
                app.key(rng.choice(HARMLESS_KEYS))
                event = "key"
        counts[event] = counts.get(event, 0) + 1
        time.sleep(rng.choice([0.0, 0.02, 0.05, 0.1]))

    if model.open is not None:
        app.child_menu_item()
        model.end()
    time.sleep(0.5)
    app.exit_by_bar()
    code = app.wait_exit(timeout=120)
    log.close()

    report = open(os.path.join(workdir, "velarin.stderr"), "rb").read().decode(errors="replace")
    problems = [line for line in report.splitlines()
                if "Sanitizer" in line or "runtime error" in line or "LeakSanitizer" in line]
    expected = format_results(model.table)
    actual = app.read_results() if os.path.exists(app.results) else format_results([0] * RESULT_SLOTS)
    print(f"{events} events in {time.time() - started:.0f} s: {counts}")
    print(f"results file: {actual.decode()}")
    if problems:
        print(report[-6000:])
        raise AssertionError("sanitizer report:\n" + "\n".join(problems[:10]))
    if code != 0:
        print(report[-3000:])
        raise AssertionError(f"exit code {code}")
    if actual != expected:
        raise AssertionError(f"results file\n  is     {actual!r}\n  should {expected!r}")


def click(app, model, rng, count):
    """A click or double click at a random point of the client area; a point
    too close to an option button's edge to be sure of is moved on."""
    buttons = BUTTONS.get(model.open) if isinstance(model.open, int) else None
    while True:
        if buttons and rng.random() < 0.6:
            # Most clicks go near a button, so that runs have answers to score.
            _, (left, top, w, h) = rng.choice(buttons)
            x = min(CLIENT_W - 1, max(0, left + rng.randrange(-10, w + 10)))
            y = min(CLIENT_H - 1, max(0, top + rng.randrange(-10, h + 10)))
        else:
            x, y = rng.randrange(CLIENT_W), rng.randrange(CLIENT_H)
        option = button_at(model.open, x, y, margin=3) if isinstance(model.open, int) else None
        if option != "unsure":
            break
    app.click(x, y, count=count)
    if option is not None:
        for _ in range(count):
            model.answer(model.open, option)
        return "answer" if count == 1 else "double answer"
    return "click" if count == 1 else "double click"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--events", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=20261216)
    args = parser.parse_args()
    workdir = tempfile.mkdtemp(prefix="velarin-monkey-")
    os.makedirs(os.path.join(workdir, "run"))
    try:
        run(args.events, args.seed, os.environ["VELARIN"], workdir)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
