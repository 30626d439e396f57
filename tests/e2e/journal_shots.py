"""The journal window's screenshots for the README: a journal of some weeks of
training written beside the program, the window opened from the menu, on a
light and on a dark desktop. Not a test; run on demand:

    VELARIN=build/velarin xvfb-run -a -s "-screen 0 1024x768x24" python3 tests/e2e/journal_shots.py docs/screenshots
"""

import os
import random
import sqlite3
import sys
import tempfile
import time

from velarin_driver import COLOURS, KIND_COUNT, OPTIONS, Velarin

DARK_DESKTOP = {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"}

# The journal's schema, version 2, as the program writes it.
SCHEMA = """
CREATE TABLE runs(id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, started_ms INTEGER NOT NULL,
                  ended_ms INTEGER, saved INTEGER NOT NULL DEFAULT 0, start_ms INTEGER, pid INTEGER);
CREATE TABLE answers(run INTEGER NOT NULL REFERENCES runs(id), number INTEGER NOT NULL,
                     at_ms INTEGER NOT NULL, chosen INTEGER NOT NULL, drawn INTEGER NOT NULL,
                     think_ms INTEGER NOT NULL, PRIMARY KEY (run, number)) WITHOUT ROWID;
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
PRAGMA user_version = 2;
"""


def write_journal(path):
    """Five weeks of two or three runs a day, a user a little better than guessing."""
    rng = random.Random(19)
    db = sqlite3.connect(path)
    db.executescript(SCHEMA)
    day0 = 1_764_576_000_000   # 2025-12-01 08:00 UTC
    for day in range(35):
        for slot in range(rng.choice([1, 2, 3])):
            kind = rng.choice(sorted([*range(KIND_COUNT), COLOURS]))   # colours twice as often
            n = OPTIONS[kind]
            cards = rng.randint(12, 60)
            start = day0 + day * 86_400_000 + slot * 3_600_000
            lean = 0.06 + day * 0.002   # a little above guessing, and growing
            ended = rng.random() > 0.1
            rows, hits = [], 0
            for i in range(cards):
                drawn = rng.randrange(n)
                chosen = drawn if rng.random() < 1 / n + lean else (drawn + rng.randrange(1, n)) % n
                hits += chosen == drawn
                rows.append((i + 1, start + i * 2500, chosen, drawn, rng.randint(500, 2500)))
            saved = ended and hits > 0
            # The program started once a day.
            run = db.execute("INSERT INTO runs(kind, started_ms, ended_ms, saved, start_ms, pid) VALUES (?, ?, ?, ?, ?, ?)",
                             (kind, start, start + cards * 2500 if ended else None, int(saved),
                              day0 + day * 86_400_000, 1000 + day)).lastrowid
            db.executemany("INSERT INTO answers VALUES (?, ?, ?, ?, ?, ?)", [(run, *r) for r in rows])
    db.commit()
    db.close()


def shoot(folder, name, extra_env):
    directory = tempfile.mkdtemp(prefix="velarin-shots-")
    write_journal(os.path.join(directory, "journal.sqlite"))
    app = Velarin(os.environ["VELARIN"], directory, extra_env=extra_env).start()
    try:
        time.sleep(1.5)   # a themed desktop takes longer to settle
        app.open_journal()
        time.sleep(1.0)
        screen = app.shot(name)
        app.crop(screen, os.path.join(folder, name + ".png"))
    finally:
        app.kill()


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    shoot(out, "journal", {})
    shoot(out, "journal-dark", DARK_DESKTOP)
