#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets from the tests: the whole-run key scripts kept as
files under tests/ (copied, not read out of the C++ sources), the key sequences of the line
editor and line input tables, and the number texts of the conversion and data reader tables,
into OUT/<target>/ (OUT is the first argument). The corpus kept in fuzz/corpus/ is these seeds merged down to the ones that add
coverage: TARGET_fuzz -merge=1 fuzz/corpus/TARGET OUT/TARGET."""
import hashlib
import pathlib
import re
import struct
import sys

FUZZ = pathlib.Path(__file__).resolve().parent
TESTS = FUZZ.parent / "tests"

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "b": "\b", "0": "\0", "\\": "\\", '"': '"', "'": "'"}

# The byte of each named key in the harnesses' key encoding (see fuzz_input.hpp): its place in the
# front-ends' one key name table, which lists the named keys in the order of Key.
KEY_NAMES = FUZZ.parent / "src" / "frontends" / "common" / "key_names.cpp"
NAMED = re.findall(r'\{"([^"]+)", NamedKey\(Key::\w+\)\}', KEY_NAMES.read_text(encoding="utf-8"))
NOTABLE_FLOATS = [0.0, 1.5, -30.0, 337.5, 359.99997, 1.5e-7, 12345678.0, 3.4028235e38, 1e-45, float("nan"),
                  float("inf"), 90.0, 0.1]


def literals(path):
    """The string literals of a C++ file, adjacent ones joined, escapes decoded."""
    text = path.read_text(encoding="utf-8")
    found = []
    for match in LITERAL.finditer(text):
        body = match.group(1)
        out = []
        i = 0
        while i < len(body):
            if body[i] == "\\" and i + 1 < len(body):
                nxt = body[i + 1]
                if nxt == "x":
                    digits = re.match(r"[0-9a-fA-F]+", body[i + 2:]).group(0)
                    out.append(chr(int(digits, 16)))
                    i += 2 + len(digits)
                    continue
                out.append(ESCAPES.get(nxt, nxt))
                i += 2
                continue
            out.append(body[i])
            i += 1
        found.append("".join(out))
    return found


def braced_keys(script):
    """A test's key text ("12{Home}{Ins}3", line feed Enter) as bytes of the key encoding."""
    out = bytearray()
    i = 0
    while i < len(script):
        ch = script[i]
        if ch == "\n":
            out.append(0)
        elif ch == "\b":
            out.append(1)
        elif ch == "{":
            close = script.find("}", i)
            name = script[i + 1:close] if close > 0 else ""
            if name in NAMED:
                out.append(NAMED.index(name))
            elif re.fullmatch(r"F([0-9]|10)", name):
                out.append(17 + int(name[1:]))
            else:
                return None
            i = close
        elif 32 <= ord(ch) < 127:
            out.append(ord(ch))
        else:
            return None
        i += 1
    return bytes(out)


def write(out, target, seeds):
    folder = out / target
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.iterdir():
        old.unlink()
    for seed in sorted(set(seeds)):
        (folder / hashlib.sha1(seed).hexdigest()[:16]).write_bytes(seed)
    print(f"{target}: {len(set(seeds))} seeds")


def whole_program_seeds():
    """The whole-run key scripts the tests keep as files (tests/scenarios/ and the whole-program
    checks), as they are and behind a first setup, and a few runs of their own."""
    seeds = []
    for path in sorted(TESTS.rglob("*.keys")):
        script = path.read_bytes()
        seeds.append(script)
        if not script.startswith((b"1\n", b"2\n", b"9\n")):
            seeds.append(b"1\n1\n" + script)
    seeds += [b"9\n{Hold 40}x\n", b"9\n{Hold 120}{Stop}", b"\n", b"9\n",
              b"1\n1\n0\n0\n0\ncw\n1\n100000\n3\n100000\n", b"2\n4\n0\n0\n0\nccw\n3\n12\n-3\n6\n7\n8\n"]
    return seeds


def line_input_seeds():
    seeds = []
    for name in ("line_editor_test.cpp", "line_input_test.cpp"):
        for text in literals(TESTS / "screen" / name):
            keys = braced_keys(text)
            if not keys:
                continue
            # Mode 2 at row 5, column 1; then a text input at "TK", a number input at "X", the bare
            # editor, and in mode 1 at the pending-wrap column of row 24.
            seeds.append(bytes([2, 4, 0, 0, 2]) + b"TK" + keys + bytes([0]))
            seeds.append(bytes([2, 4, 0, 1, 1]) + b"X" + keys + bytes([0]))
            seeds.append(bytes([1, 23, 40, 6]) + keys + bytes([0]))
            seeds.append(bytes([0, 1, 24, 0, 6]) + keys + bytes([0]))
    return seeds


def numbers_seeds():
    seeds = []
    texts = []
    for name in ("text_to_number_test.cpp", "data_reader_test.cpp", "number_text_test.cpp"):
        texts += [t for t in literals(TESTS / "data" / name) if len(t) < 200] if (TESTS / "data" / name).exists() else []
    texts += [t for t in literals(TESTS / "screen" / "number_text_test.cpp") if len(t) < 40]
    for index, text in enumerate(texts):
        value = NOTABLE_FLOATS[index % len(NOTABLE_FLOATS)]
        seeds.append(bytes([index % 8, 0x5A]) + struct.pack(">f", value) + text.encode("utf-8", "replace"))
    return seeds


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_seeds.py OUT")
    out = pathlib.Path(sys.argv[1])
    write(out, "whole_program", whole_program_seeds())
    write(out, "line_input", line_input_seeds())
    write(out, "numbers", numbers_seeds())
