#!/usr/bin/env python3
"""Where velarin's start-up instructions go, item by item, from the profiles
that bench/startup_instructions.sh kept (STARTUP_PROFILES=DIR):

    bench/startup_features.py DIR/velarin-1 [DIR/floor-1]

A run's two parts (to the map, and from there to the painted frame) are added up.

Each item is the inclusive count of the functions that do it (callgrind_annotate
--inclusive); an item whose functions never ran costs 0. With the minimal
program's profile, its counts stand beside velarin's.
"""

import glob
import re
import subprocess
import sys

# item: functions (exact names as callgrind shows them, without arguments'
# spelling differences: matched up to the first "(").
ITEMS = [
    ("dynamic linking and relocation", ["_dl_start"]),
    ("static constructors", ["_dl_init"]),
    ("Qt's application object", ["QApplication::QApplication"]),
    ("desktop file name", ["QGuiApplication::setDesktopFileName"]),
    ("results-location decision", ["DecideResultsFile"]),
    ("accessibility factory", ["TGaugeAccessible::Install"]),
    ("2x picture bundle registration", ["qInitResources_velarin_assets_2x"]),
    ("palette contrast rule", ["look::SetTextColours", "look::TextOn", "look::ButtonFace"]),
    ("chance code", ["velarin::ComputeChances", "velarin::ScoreChance", "_GLOBAL__sub_I_chance.cpp"]),
    ("journal", ["velarin::OpenJournal", "velarin::TJournal::TJournal", "sqlite3_initialize", "sqlite3_open_v2"]),
    ("translators", ["QTranslator::load", "QCoreApplication::installTranslator"]),
    ("icons (application, frame)", ["QIcon::QIcon", "QGuiApplication::setWindowIcon"]),
    ("font database (fontconfig)", ["QFontDatabasePrivate::ensureFontDatabase"]),
    ("title photograph: decode", ["DecodeJpeg"]),
    ("title photograph: paint", ["QFusionStyle::drawItemPixmap"]),
    ("title text: paint (its typeface)", ["QLabel::paintEvent"]),
    ("frame's client area and the page's holder", ["QMdiArea::QMdiArea", "TMainForm::ShowChild"]),
]
# Parts of an item above that belong to another: subtracted from it.
MINUS = {"title text: paint (its typeface)": ["QFusionStyle::drawItemPixmap"]}

LINE = re.compile(r"\s*([\d,]+) \([\s\d.]+%\)\s+(?:\S*?:)?(.+?) \[")


def inclusive_part(profile):
    out = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", profile],
                         check=True, capture_output=True, text=True).stdout
    total = int(re.search(r"([\d,]+) \([\s\d.]+%\)\s+PROGRAM TOTALS", out).group(1).replace(",", ""))
    costs = {}
    for line in out.splitlines():
        m = LINE.match(line)
        if not m:
            continue
        name = m.group(2)
        if "'" in name.split("(")[0]:      # a recursive call's second level
            continue
        key = name.split("(")[0].strip()
        costs[key] = max(costs.get(key, 0), int(m.group(1).replace(",", "")))
    return total, costs


def inclusive(run):
    parts = sorted(glob.glob(run + ".*.callgrind")) or [run]
    total, costs = 0, {}
    for part in parts:
        t, c = inclusive_part(part)
        total += t
        for key, value in c.items():
            costs[key] = costs.get(key, 0) + value
    return total, costs


def item_cost(costs, functions):
    return sum(costs.get(f, 0) for f in functions)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    profiles = [inclusive(p) for p in sys.argv[1:3]]
    head = "| item | velarin (M instructions) | share |"
    rule = "|---|---|---|"
    if len(profiles) > 1:
        head += " minimal program | share |"
        rule += "---|---|"
    print(head)
    print(rule)
    for item, functions in ITEMS:
        row = f"| {item} |"
        for total, costs in profiles:
            cost = item_cost(costs, functions) - item_cost(costs, MINUS.get(item, []))
            row += f" {cost / 1e6:.2f} | {cost / total * 100:.1f} % |"
        print(row)
    row = "| **total to the frame shown** |"
    for total, _ in profiles:
        row += f" {total / 1e6:.2f} | 100 % |"
    print(row)


if __name__ == "__main__":
    main()
