#!/usr/bin/env python3
"""Splits the GL tests of a build into shares of about equal running time, one line of test
numbers a share, for `ctest -I 0,0,0,<numbers>`. A test's COST property is its time in seconds
under the sanitizer build (each row of the program-level scripts has its own, from the row's
line: tests/CMakeLists.txt, zolvane_add_rows); one without costs as much as an ordinary GL test.
The costliest go first, each to the share with the least so far."""
import json
import subprocess
import sys

ORDINARY_COST = 2.5


def main():
    build, shares = sys.argv[1], int(sys.argv[2])
    listing = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], check=True,
                             capture_output=True, text=True).stdout
    tests = []
    # Test numbers count from 1 in the order ctest lists every test.
    for number, test in enumerate(json.loads(listing)["tests"], start=1):
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        if "gl" in properties.get("LABELS", []):
            tests.append((float(properties.get("COST", ORDINARY_COST)), number))
    totals = [0.0] * shares
    members = [[] for _ in range(shares)]
    for cost, number in sorted(tests, key=lambda t: (-t[0], t[1])):
        least = totals.index(min(totals))
        totals[least] += cost
        members[least].append(number)
    for numbers in members:
        print(",".join(str(n) for n in sorted(numbers)))


main()
