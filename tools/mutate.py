#!/usr/bin/python3
"""Measures how many one-line changes of a source file the test suites notice.

Usage: mutate.py [--source DIR] [--build DIR] [--jobs N] [--sample N] [--seed N]
                 [--timeout S] [--only ID,ID...] [--list] [--log FILE]
                 FILE[:SUITE,SUITE...] ...

Each mutant changes one operator or one constant on one line of FILE (a relation
turned round or made strict, && for ||, + for -, * for /, a constant moved by one,
a ! dropped, true for false). Comments, strings, includes and asserts are left
alone. From every FILE, --sample mutants are drawn at random (--seed repeats a
draw); each is written into the file, built incrementally in the build folder (its
own, made on the first run, so that the usual build is not touched), and the
SUITEs' ctest tests run against it with a time limit. The file is put back after
every mutant, whatever happens.

A mutant is "killed" when a suite fails or runs past the limit, "survived" when
all pass, and "no build" when it does not compile. The rate printed for each file
is killed / (killed + survived); a survivor that behaves exactly as the original
(an equivalent mutant) is for a person to judge, and --only ID,... runs such
mutants again once tests were added. --list prints the mutants without running
them. Suites default to the folder of FILE's tests.

The source folder is that of the repository by default: run the script on a copy
of it (--source) while working in the original, since each mutant is written into
the file for the time of its build.
"""
import argparse
import os
import random
import re
import subprocess
import sys
import time

# The pairs of operators swapped; each is matched with a space on both sides, so
# that templates, pointers, unary signs and increments are not taken for them.
BINARY_SWAPS = {
    "<": ["<=", ">"],
    "<=": ["<", ">"],
    ">": [">=", "<"],
    ">=": [">", "<"],
    "==": ["!="],
    "!=": ["=="],
    "&&": ["||"],
    "||": ["&&"],
    "+": ["-"],
    "-": ["+"],
    "*": ["/"],
    "/": ["*"],
    "+=": ["-="],
    "-=": ["+="],
}
BINARY = re.compile(r"(?<= )(<=|>=|==|!=|&&|\|\||\+=|-=|<|>|\+|-|\*|/)(?= )")
NUMBER = re.compile(r"(?<![\w.])(\d+)(?![\w.])")
NOT = re.compile(r"!(?=[\w(])")
BOOLEAN = re.compile(r"\b(true|false)\b")
SKIPPED_LINE = re.compile(r"^\s*(#|//|static_assert|assert)")


def masked(line):
    """The line with string and character literals and a trailing comment blanked."""
    out, quote, i = [], None, 0
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\":
                out.append("  ")
                i += 2
                continue
            out.append(c if c == quote else " ")
            if c == quote:
                quote = None
        elif c in "\"'":
            quote = c
            out.append(c)
        elif line.startswith("//", i):
            break
        else:
            out.append(c)
        i += 1
    return "".join(out).ljust(len(line))


def mutants_of(lines):
    """(line index, column, old text, new text) for every mutant of the file."""
    found = []
    in_comment = False
    for n, line in enumerate(lines):
        text = line.rstrip("\n")
        if in_comment:
            if "*/" in text:
                in_comment = False
            continue
        if text.lstrip().startswith("/*"):
            in_comment = "*/" not in text
            continue
        if SKIPPED_LINE.match(text):
            continue
        m = masked(text)
        for match in BINARY.finditer(m):
            op = match.group(1)
            for new in BINARY_SWAPS[op]:
                found.append((n, match.start(), op, new))
        for match in NUMBER.finditer(m):
            value = int(match.group(1))
            for new in sorted({value + 1, value - 1 if value > 0 else 1}):
                found.append((n, match.start(), match.group(1), str(new)))
        for match in NOT.finditer(m):
            found.append((n, match.start(), "!", ""))
        for match in BOOLEAN.finditer(m):
            found.append((n, match.start(), match.group(1), "false" if match.group(1) == "true" else "true"))
    return found


def run(cmd, cwd, timeout):
    try:
        r = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
        return r.returncode, r.stdout.decode(errors="replace")
    except subprocess.TimeoutExpired:
        return None, ""


def configure(source, build, jobs):
    if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
        # Optimised a little, without debugging information: the builds are many and short.
        subprocess.check_call(["cmake", "-S", source, "-B", build, "-DCMAKE_BUILD_TYPE=None",
                               "-DCMAKE_CXX_FLAGS=-O1", "-DQM_BENCH=OFF"], stdout=subprocess.DEVNULL)


def build_targets(build, suites, jobs, timeout):
    cmd = ["cmake", "--build", build, "-j", str(jobs)]
    for s in suites:
        cmd += ["--target", "test_" + s]
    return run(cmd, None, timeout)


def run_suites(build, suites, jobs, timeout):
    regex = "^(" + "|".join(suites) + ")$"
    return run(["ctest", "--test-dir", build, "-R", regex, "-j", str(jobs), "--timeout", str(timeout)], None,
               timeout * 2)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--source", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap.add_argument("--build", default="build-mutate")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--sample", type=int, default=30)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--timeout", type=int, default=120, help="seconds for a suite run")
    ap.add_argument("--only", default="", help="mutant ids (FILE#N) to run, comma-separated")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--log", default="")
    ap.add_argument("files", nargs="+")
    args = ap.parse_args()

    source = os.path.abspath(args.source)
    build = os.path.abspath(args.build if os.path.isabs(args.build) else os.path.join(source, args.build))
    only = set(filter(None, args.only.split(",")))
    log = open(args.log, "a") if args.log else None

    def say(line):
        print(line, flush=True)
        if log:
            log.write(line + "\n")
            log.flush()

    plan = []
    for spec in args.files:
        name, _, suites = spec.partition(":")
        suites = suites.split(",") if suites else [name.split("/")[0]]
        path = os.path.join(source, name)
        with open(path) as f:
            lines = f.readlines()
        all_mutants = list(enumerate(mutants_of(lines)))
        rng = random.Random(args.seed)
        if only:
            chosen = [m for m in all_mutants if "%s#%d" % (name, m[0]) in only]
        else:
            chosen = sorted(rng.sample(all_mutants, min(args.sample, len(all_mutants))))
        say("%s: %d mutants, %d drawn, suites %s" % (name, len(all_mutants), len(chosen), ",".join(suites)))
        plan.append((name, path, lines, suites, chosen))
    if args.list:
        for name, _, lines, _, chosen in plan:
            for i, (n, col, old, new) in chosen:
                say("%s#%d line %d: %r -> %r   %s" % (name, i, n + 1, old, new, lines[n].strip()))
        return 0

    configure(source, build, args.jobs)
    all_suites = sorted({s for p in plan for s in p[3]})
    rc, out = build_targets(build, all_suites, args.jobs, 3600)
    if rc != 0:
        sys.stderr.write(out[-3000:] + "\nmutate.py: the unchanged source does not build\n")
        return 1
    rc, out = run_suites(build, all_suites, args.jobs, args.timeout)
    if rc != 0:
        sys.stderr.write(out[-3000:] + "\nmutate.py: the suites fail on the unchanged source\n")
        return 1

    totals = []
    for name, path, lines, suites, chosen in plan:
        counts = {"killed": 0, "survived": 0, "no build": 0}
        original = "".join(lines)
        for i, (n, col, old, new) in chosen:
            changed = list(lines)
            changed[n] = lines[n][:col] + new + lines[n][col + len(old):]
            start = time.time()
            try:
                with open(path, "w") as f:
                    f.write("".join(changed))
                rc, _ = build_targets(build, suites, args.jobs, 900)
                if rc != 0:
                    verdict = "no build"
                else:
                    rc, _ = run_suites(build, suites, args.jobs, args.timeout)
                    verdict = "survived" if rc == 0 else "killed"
            finally:
                with open(path, "w") as f:
                    f.write(original)
            counts[verdict] += 1
            say("%-8s %s#%d line %d: %r -> %r (%.0f s)   %s" % (verdict, name, i, n + 1, old, new,
                                                           time.time() - start, lines[n].strip()))
        real = counts["killed"] + counts["survived"]
        rate = 100.0 * counts["killed"] / real if real else 0.0
        totals.append("%s: %d killed, %d survived, %d no build: %.0f%% of the building mutants killed" %
                      (name, counts["killed"], counts["survived"], counts["no build"], rate))
        say(totals[-1])
    # The build folder is left with the unchanged source built.
    build_targets(build, all_suites, args.jobs, 3600)
    for line in totals:
        say(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
