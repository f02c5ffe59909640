#!/usr/bin/env python3
"""Plays key scripts through two traxplot binaries and compares their plan outputs: --plan-json and
--plan-svg byte for byte, --plan-pdf byte for byte but for its creation date, and the screen's text
and picture with them: the safety net of every change to the plan's building or writing.

    bench/same_plan.py REFERENCE CANDIDATE [--random N] [--seed S] [--jobs J]

The scripts are those of bench/same_output.py (the tests' key scripts and literals, the demo, N
random layouts), and a few large ones: 100,000 sections laid, laid and half taken up again, and
crowded on one spot. Each is run plain, with a table, and with a table in centimetres, a track
width and A4 paper. Exit 0 when every run gave the same files from both binaries."""
import re
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import same_output  # noqa: E402

TIME_LIMIT = 20
OPTIONS = [[], ["--table", "48x96"], ["--table", "120x240cm", "--track-width", "3", "--paper", "a4"]]
LARGE = [
    "1\n1\n0\n0\n0\ncw\n1\n50000\n3\n50000\n",
    "1\n1\n0\n0\n0\ncw\n1\n30000\n3\n30000\n-3\n20000\n-1\n10000\n",
    "1\n2\n0\n0\n0\ncw\n" + "3\n12\n1\n2\n6\n5\n3\n90\ncw\n" * 300,
    "2\n5\n0\n0\n0\ncw\n" + "1\n4\n3\n3\n" * 2000,
]
OUTPUTS = ["--plan-json", "--plan-svg", "--plan-pdf", "--screen-text", "--screen-image"]
CREATION_DATE = re.compile(rb"/CreationDate \(D:[0-9]+Z?\)")


def run(binary, keys, options, out_dir):
    paths = [out_dir / name for name in ("p.json", "p.svg", "p.pdf", "s.txt", "s.png")]
    command = [binary, "--keys", str(keys)] + options
    for flag, path in zip(OUTPUTS, paths):
        command += [flag, str(path)]
    try:
        result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=TIME_LIMIT)
    except subprocess.TimeoutExpired:
        return None
    files = [p.read_bytes() if p.exists() else None for p in paths]
    if files[2] is not None:
        files[2] = CREATION_DATE.sub(b"", files[2])
    return [result.returncode, result.stdout, result.stderr] + files


NAMES = ["exit code", "stdout", "stderr"] + OUTPUTS


def compare_one(job):
    reference, candidate, index, script, options = job
    return same_output.compare_pair(script, lambda keys, folder: run(reference, keys, options, folder),
                                    lambda keys, folder: run(candidate, keys, options, folder), NAMES,
                                    "script %d %s" % (index, options), TIME_LIMIT)

def main():
    args = same_output.arguments(5)
    scripts = same_output.all_scripts(args.random, args.seed) + LARGE
    jobs = [(args.reference, args.candidate, index, script, options)
            for index, script in enumerate(scripts) for options in OPTIONS]
    return same_output.compare_all(compare_one, jobs, args.jobs, chunksize=4)

if __name__ == "__main__":
    sys.exit(main())
