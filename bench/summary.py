#!/usr/bin/env python3
"""Runs every benchmark and the start-up comparison in one go and prints one
markdown table of medians (and the start-up ratios).

    bench/summary.py [BUILD_DIR] [--repetitions N] [--startup-runs N]
                     [--instruction-runs N] [--out FILE]

BUILD_DIR must hold a plain (not sanitizer) build with the benchmarks:
    cmake --build BUILD_DIR --target velarin velarin_startup_floor velarin_startup_wait \
          bench_core bench_answer bench_statistics bench_title bench_picture_windows
"""

import argparse
import glob
import json
import os
import re
import subprocess
import sys

UNITS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def run_benchmarks(build, repetitions):
    rows = []
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    for exe in sorted(glob.glob(os.path.join(build, "bench", "bench_*"))):
        if not os.access(exe, os.X_OK) or os.path.isdir(exe):
            continue
        out = subprocess.run([exe, "--benchmark_format=json", f"--benchmark_repetitions={repetitions}",
                              "--benchmark_report_aggregates_only=true"],
                             env=env, check=True, capture_output=True, text=True).stdout
        for b in json.loads(out)["benchmarks"]:
            if b.get("aggregate_name") != "median":
                continue
            scale = UNITS[b.get("time_unit", "ns")]
            rows.append((os.path.basename(exe), b["run_name"], b["real_time"] * scale, b["cpu_time"] * scale))
    return rows


def run_startup(build, runs, script_name="startup.sh"):
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), script_name)
    out = subprocess.run([script, build, str(runs)], check=True, capture_output=True, text=True).stdout
    lines = []
    for line in out.splitlines():
        m = re.match(r"(.+?)\s{2,}velarin\s+([\d.]+) (\S+)\s+minimal\s+([\d.]+) (\S+)\s+ratio median ([\d.]+)", line)
        if m:
            lines.append((m.group(1), f"{m.group(2)} {m.group(3)}", f"{m.group(4)} {m.group(5)}", m.group(6)))
    return lines


def fmt_ms(v):
    if v < 0.001:
        return f"{v * 1e6:.1f} ns"
    return f"{v * 1000:.2f} µs" if v < 1 else f"{v:.2f} ms"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--startup-runs", type=int, default=15)
    # Under callgrind a run takes some 20 s: off unless asked for.
    parser.add_argument("--instruction-runs", type=int, default=0)
    parser.add_argument("--out")
    args = parser.parse_args()
    build = os.path.abspath(args.build)

    table = ["| benchmark | case | median (wall) | median (CPU) |", "|---|---|---|---|"]
    for exe, name, real, cpu in run_benchmarks(build, args.repetitions):
        table.append(f"| {exe} | `{name.replace('/repeats:' + str(args.repetitions), '')}` | {fmt_ms(real)} | {fmt_ms(cpu)} |")
    table += ["", "| start-up (Xvfb, alternating runs) | velarin | minimal Qt program | ratio (median) |",
              "|---|---|---|---|"]
    rows = run_startup(build, args.startup_runs)
    if args.instruction_runs > 0:
        rows += run_startup(build, args.instruction_runs, "startup_instructions.sh")
    for what, ours, floor, ratio in rows:
        table.append(f"| {what} | {ours} | {floor} | {ratio} |")
    text = "\n".join(table) + "\n"
    sys.stdout.write(text)
    if args.out:
        with open(args.out, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
