#!/usr/bin/env python3
"""The README's recipe for reading result files, run on real files.

Usage: python_recipe_test.py TARNQUIST README.md

Makes a census of the magic squares of order 4 and a seeded survey, then runs
the README's recipe on their files where pandas is installed (reading the same
blocks with the csv module otherwise) and checks what it reads against the
files' own totals and the squares' lines and water.
"""
import csv
import glob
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
    program, readme = sys.argv[1], sys.argv[2]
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
        runs = [[program, "--census", "magic", "--order", "4", "--out", "census"]]
        with open(os.path.join(folder, "Retention.ini"), "w", newline="") as f:
            f.write("\r\n".join(["1", "0", "0", "9", "1", "81", "500", "3", "3"]) + "\r\n")
        runs.append([program, "--batch", "--seed", "11", "--out", "survey"])
        for run in runs:
            subprocess.run(run, cwd=folder, check=True, capture_output=True)
        for run in ("census", "survey"):
            data = glob.glob(os.path.join(folder, run, "* data.csv"))[0]
            squares = glob.glob(os.path.join(folder, run, "* squares.csv"))[0]
            totals = dict(line.split(",", 1) for line in plain_blocks(data)[3])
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
    print("the recipe reads the classes and squares of a census and a survey")


if __name__ == "__main__":
    main()
