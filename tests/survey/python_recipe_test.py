#!/usr/bin/env python3
"""The README's recipe for reading result files, run on real files, and the
JSON summaries of the runs that wrote them.

Usage: python_recipe_test.py TARNQUIST MORVANE README.md

Makes a census of the magic squares of order 4 and a seeded survey, then runs
the README's recipe on their files where pandas is installed (reading the same
blocks with the csv module otherwise) and checks what it reads against the
files' own totals and the squares' lines and water.
"""
import csv
import glob
import json
import os
import re
import subprocess
import sys
import tempfile


def recipe(readme):
    text = open(readme, encoding="utf-8").read()
    found = re.search(r"<!-- recipe: read_results -->\n```python\n(.*?)```", text, re.S)
    if not found:
        sys.exit("the README has no recipe block")
    return found.group(1)


def plain_blocks(path):
    with open(path, newline="") as f:
        text = f.read().replace("\r\n", "\n")
    return [block.split("\n") for block in text.strip("\n").split("\n\n")]


def csv_classes(data_file):
    return [(int(w), int(n)) for w, n in csv.reader(plain_blocks(data_file)[2])]


def csv_square(squares_file, which):
    parts = plain_blocks(squares_file)
    at = next(i for i, b in enumerate(parts) if b[0] == which)
    grid = lambda rows: [[int(v) for v in row[1:]] for row in csv.reader(rows)]
    return int(parts[at][1]), grid(parts[at][2:]), grid(parts[at + 1][1:])


def main():
    program, morvane, readme = sys.argv[1], sys.argv[2], sys.argv[3]
    namespace = {}
    try:
        import pandas  # noqa: F401
        exec(recipe(readme), namespace)
        classes = lambda f: [tuple(map(int, row)) for row in namespace["read_classes"](f).values]
        square = lambda f, which: (lambda r, c, d: (r, c.values.tolist(), d.values.tolist()))(
            *namespace["read_square"](f, which))
        print("reading with the README's pandas recipe")
    except ImportError:
        classes, square = csv_classes, csv_square
        print("pandas is not installed: reading the same blocks with the csv module")

    with tempfile.TemporaryDirectory() as folder:
        runs = {"census": [program, "--census", "magic", "--order", "4", "--out", "census", "--json"]}
        with open(os.path.join(folder, "Retention.ini"), "w", newline="") as f:
            f.write("\r\n".join(["1", "0", "0", "9", "1", "81", "500", "3", "3"]) + "\r\n")
        runs["survey"] = [program, "--batch", "--seed", "11", "--out", "survey", "--json"]
        summaries = {}
        for name, run in runs.items():
            done = subprocess.run(run, cwd=folder, check=True, capture_output=True, text=True)
            summaries[name] = json.loads(done.stdout)
        for run in ("census", "survey"):
            data = glob.glob(os.path.join(folder, run, "* data.csv"))[0]
            squares = glob.glob(os.path.join(folder, run, "* squares.csv"))[0]
            totals = dict(line.split(",", 1) for line in plain_blocks(data)[3])
            summary = summaries[run]
            assert summary["squares"] == int(totals["Squares"]) and summary["total"] == totals["Total"], summary
            assert (summary["minimum"], summary["maximum"]) == (int(totals["Minimum"]), int(totals["Maximum"]))
            written = sorted(os.path.join(folder, run, f) for f in summary["files"])
            assert written == sorted(glob.glob(os.path.join(folder, run, "*"))), (written, summary)
            read = classes(data)
            assert sum(n for _, n in read) == int(totals["Squares"]), (run, read[:3], totals)
            assert read == csv_classes(data), run
            for which in ("min", "max"):
                retention, cells, depths = square(squares, which)
                assert (retention, cells, depths) == csv_square(squares, which), (run, which)
                assert retention == int(totals["Minimum" if which == "min" else "Maximum"]), (run, which)
                assert sum(map(sum, depths)) == retention, (run, which)
                if run == "census":
                    sums = {sum(row) for row in cells} | {sum(col) for col in zip(*cells)}
                    assert sums == {34}, (which, cells)
        assert summaries["survey"]["seed"] == "11" and summaries["survey"]["ranges"] == [
            {"seed": "11", "first": 0, "last": 499}], summaries["survey"]
        assert summaries["census"]["classes"] * 8 == summaries["census"]["squares"] == 7040
        # A merge and a Morvane run tell theirs too.
        merged = subprocess.run([program, "--merge", "merged", *glob.glob(os.path.join(folder, "survey", "*.csv")),
                                 "--json"], cwd=folder, check=True, capture_output=True, text=True)
        assert json.loads(merged.stdout)["squares"] == 500, merged.stdout
        made = subprocess.run([morvane, "--batch", "--order", "5", "--count", "3", "--seed", "2", "--out", "m",
                               "--json"], cwd=folder, check=True, capture_output=True, text=True)
        squares = json.loads(made.stdout)
        assert squares["squares"] == 3 and len(squares["files"]) == 1, squares
        assert os.path.exists(os.path.join(folder, "m", squares["files"][0])), squares
    print("the recipe reads the classes and squares of a census and a survey; the summaries agree")


if __name__ == "__main__":
    main()
