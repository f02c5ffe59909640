#!/usr/bin/env python3
"""Plays a few hundred key scripts through two traxplot binaries and compares their --screen-text,
--screen-image and --state outputs byte for byte: the safety net of every speed change, which must
leave each pixel, character and state bit as it was.

    bench/same_output.py REFERENCE CANDIDATE [--random N] [--seed S] [--jobs J]

The scripts: every key script under tests/ and the whole-program fuzz corpus, the key-script
string literals of the tests, demo runs with several holds, and N random layouts (seeded) over all
seven gauges and both graphics modes, mixing every command, removals, odd counts and typed
headings. Exit 0 when every script gave the same three files from both binaries."""
import argparse
import ast
import multiprocessing
import os
import random
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
# Seconds a run may take: scripts with endless counts are left out when both binaries run past it.
TIME_LIMIT = 5


def test_literals():
    """C++ string literals of the tests that look like key scripts (they hold a line break)."""
    scripts = []
    pattern = re.compile(r'"((?:[^"\\\n]|\\.)*\\n(?:[^"\\\n]|\\.)*)"')
    for path in sorted((ROOT / "tests").rglob("*.cpp")):
        for match in pattern.finditer(path.read_text(errors="replace")):
            try:
                text = ast.literal_eval('"' + match.group(1) + '"')
            except (ValueError, SyntaxError):
                continue
            scripts.append(text)
    return scripts


def random_layout(rng):
    mode = rng.choice(["1", "2"])
    gauge = str(rng.randint(1, 7))
    keys = [mode, gauge, str(rng.randint(0, 8)), str(rng.randint(0, 5)), str(rng.choice([0, 30, 45, 90, 180, 270, -30, 725, 22.5])),
            rng.choice(["cw", "CCW", "x"])]
    for _ in range(rng.randint(3, 40)):
        command = rng.choice(["1", "1", "3", "3", "2", "4", "5", "6", "7", "8", "9", "-1", "-3", "-2", "-4", "-5", "12", "0"])
        keys.append(command)
        if command.lstrip("-") in ("1", "3"):
            keys.append(str(rng.choice([0, 1, 2, 3, 5, 8, 12, 40, 2.5, 100, 600])))
        elif command == "6":
            keys += [str(rng.randint(-3, 12)), str(rng.randint(-3, 8)), str(rng.choice([0, 15, 90, 181.5, -45, 1e6])),
                     rng.choice(["cw", "ccw"])]
        elif command == "8":
            keys += [str(rng.choice([0, 60, 123.25, -400])), rng.choice(["CW", "ccw"])]
        elif command == "0":
            keys.append(rng.choice(["n", "y", "1\n1\n0\n0\n0\ncw"]))
    return "\n".join(keys) + "\n"


def all_scripts(random_count, seed):
    scripts = []
    for path in sorted((ROOT / "tests").rglob("*.keys")):
        scripts.append(path.read_bytes().decode("latin-1"))
    corpus = ROOT / "fuzz" / "corpus" / "whole_program"
    if corpus.is_dir():
        for path in sorted(corpus.iterdir()):
            scripts.append(path.read_bytes().decode("latin-1"))
    scripts += test_literals()
    for hold in (0, 10, 100, 1000, 5000, 20000, 100000):
        scripts.append("9\n{Hold %d}\n" % hold)
    scripts.append("9\n")
    rng = random.Random(seed)
    scripts += [random_layout(rng) for _ in range(random_count)]
    # Long text rows scrolled in both widths, and long runs.
    scripts.append("2\n1\n0\n0\n0\ncw\n" + "1,1\n" * 300)
    scripts.append("1\n3\n0\n0\n0\ncw\n" + "x\n" * 200)
    scripts.append("1\n1\n0\n0\n0\ncw\n1\n3000\n3\n3000\n0\ny\n\n")
    return scripts


def run(binary, keys_path, out_dir):
    """The six results of one run; None when it ran past the time limit (an endless count)."""
    outputs = [out_dir / "screen.txt", out_dir / "screen.png", out_dir / "state.json"]
    for o in outputs:
        if o.exists():
            o.unlink()
    try:
        result = subprocess.run([binary, "--keys", str(keys_path), "--screen-text", str(outputs[0]),
                                 "--screen-image", str(outputs[1]), "--state", str(outputs[2])],
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=TIME_LIMIT)
    except subprocess.TimeoutExpired:
        return None
    return [result.returncode, result.stdout, result.stderr] + [o.read_bytes() if o.exists() else None for o in outputs]


def arguments(jobs):
    """The two binaries, the random layouts' count and seed, and the jobs: both comparisons take them."""
    parser = argparse.ArgumentParser()
    parser.add_argument("reference")
    parser.add_argument("candidate")
    parser.add_argument("--random", type=int, default=300)
    parser.add_argument("--seed", type=int, default=13)
    parser.add_argument("--jobs", type=int, default=jobs)
    return parser.parse_args()


def compare_all(compare, jobs, processes, chunksize=1):
    """Runs compare over the jobs, prints what differs and the tally; the exit code."""
    with multiprocessing.Pool(processes) as pool:
        results = pool.map(compare, jobs, chunksize=chunksize)
    failures = [r for r in results if r is not None and r != "skipped"]
    skipped = sum(1 for r in results if r == "skipped")
    for r in failures:
        print(r)
    print("%d passed, %d failed, %d skipped" % (len(jobs) - len(failures) - skipped, len(failures), skipped))
    return 1 if failures else 0


def main():
    args = arguments(6)
    scripts = all_scripts(args.random, args.seed)
    jobs = [(args.reference, args.candidate, index, script) for index, script in enumerate(scripts)]
    return compare_all(compare_one, jobs, args.jobs)


NAMES = ["exit code", "stdout", "stderr", "--screen-text", "--screen-image", "--state"]


def compare_pair(script, run_a, run_b, names, what, time_limit=TIME_LIMIT):
    """Plays the script through run_a and run_b (each given the key file and a folder of its own):
    None when they give the same, "skipped" when both ran too long, else what differs."""
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        keys = work / "k.keys"
        (work / "a").mkdir()
        (work / "b").mkdir()
        keys.write_bytes(script.encode("latin-1", errors="replace"))
        a = run_a(keys, work / "a")
        b = run_b(keys, work / "b")
    if a is None and b is None:
        return "skipped"
    if a is None or b is None:
        return "%s: only one binary ran past %d s: %r" % (what, time_limit, script[:200])
    differing = [names[i] for i in range(len(names)) if a[i] != b[i]]
    if not differing:
        return None
    return "%s differs in %s: %r" % (what, ", ".join(differing), script[:200])


def compare_one(job):
    """None when both binaries agree, "skipped" when both ran too long, else what differs."""
    reference, candidate, index, script = job
    return compare_pair(script, lambda keys, folder: run(reference, keys, folder),
                        lambda keys, folder: run(candidate, keys, folder), NAMES, "script %d" % index)

if __name__ == "__main__":
    sys.exit(main())
