#!/usr/bin/env python3
"""Checks that the time factor reaches every test of a build: ctest lists the tests with
ZOLVANE_TEST_TIME_FACTOR at 1 and at other factors, and at each factor every test has a
TIMEOUT of its TIMEOUT at 1 times the factor, rounded up to whole seconds, and finds that factor
in its environment; the scripts' waits (tests/support/ts_app_run.sh) scale by it too. A bound
that misses the factor fails here, not on a busy machine.
usage: check_time_bounds.py <ctest> <build folder> <tests/support folder>"""
import json
import math
import os
import subprocess
import sys

FACTORS = ["3", "2.5"]


def listing(ctest, build, factor):
    """Each test's name with its TIMEOUT and the factor its environment gives, as ctest lists
    them with that factor."""
    environment = dict(os.environ, ZOLVANE_TEST_TIME_FACTOR=factor)
    text = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"], check=True,
                          capture_output=True, text=True, env=environment).stdout
    tests = {}
    for test in json.loads(text)["tests"]:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        given = [entry.split("=", 1)[1] for entry in properties.get("ENVIRONMENT", [])
                 if entry.startswith("ZOLVANE_TEST_TIME_FACTOR=")]
        # The last one holds where a test's list names the variable twice.
        tests[test["name"]] = (properties.get("TIMEOUT"), given[-1] if given else None)
    return tests


def scaled_in_scripts(support, factor):
    """What the scripts' `scaled 20` gives with the factor."""
    environment = dict(os.environ, ZOLVANE_TEST_TIME_FACTOR=factor)
    return subprocess.run(["sh", "-c", '. "$1"; scaled 20', "sh", os.path.join(support, "ts_app_run.sh")],
                          check=True, capture_output=True, text=True, env=environment).stdout.strip()


def main():
    ctest, build, support = sys.argv[1:4]
    faults = []
    base = listing(ctest, build, "1")
    if not base:
        faults.append("ctest lists no test")
    for name, (timeout, _) in base.items():
        if not timeout or timeout <= 0:
            faults.append(f"{name}: no TIMEOUT")
    for factor in FACTORS:
        for name, (timeout, given) in listing(ctest, build, factor).items():
            if name not in base or not base[name][0]:
                continue
            # Whole seconds, rounded up, as ts_time_factor.cmake counts them: in hundredths.
            expected = math.ceil(base[name][0] * round(float(factor) * 100) / 100)
            if timeout != expected:
                faults.append(f"{name}: TIMEOUT {timeout:g} at the factor {factor}, not {expected} "
                              f"({base[name][0]:g} at 1)")
            if given != factor:
                faults.append(f"{name}: the factor in its environment is {given}, not {factor}")
        scripts = scaled_in_scripts(support, factor)
        if scripts != str(math.ceil(20 * float(factor))):
            faults.append(f"the scripts' 20 s are {scripts} s at the factor {factor}")
    for fault in faults[:40]:
        print(fault)
    if len(faults) > 40:
        print(f"... and {len(faults) - 40} more")
    print(f"{len(base)} tests: {'every bound takes the factor' if not faults else f'{len(faults)} faults'}")
    sys.exit(1 if faults else 0)


main()
