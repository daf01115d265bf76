#!/usr/bin/env python3
"""Prints the instrument benchmark's figures beside their targets, from the JSON that
bench_Instrument writes with --benchmark_out (see the Makefile's bench target).
    scripts/summarise-instrument-bench.py <bench-instrument.json>"""
import json
import sys

with open(sys.argv[1]) as f:
    runs = {b["name"]: b for b in json.load(f)["benchmarks"] if b.get("run_type", "iteration") == "iteration"}

loads = [("emptyInstrument", "empty instrument", None),
         ("kitAtRest", "64-pad kit at rest", (64, 1.0)),
         ("grooveScore", "groove score", None),
         ("denseScore", "dense score", (None, 25.0))]

print("real time: share of the block's budget at 48 kHz (targets: kit at rest < 1 % at 64 samples, dense < 25 %)")
for size in (32, 64, 128, 512):
    for key, label, target in loads:
        run = runs.get("%s/%d" % (key, size))
        if run is None or "budget_%" not in run:
            continue
        share = run["budget_%"]
        verdict = ""
        if target is not None and (target[0] is None or target[0] == size):
            verdict = "  (target < %g %%: %s)" % (target[1], "met" if share < target[1] else "MISSED")
        print("  %3d samples, %-20s %6.2f %%%s" % (size, label + ":", share, verdict))

def milliseconds(run):
    unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run.get("time_unit", "ns")]
    return run["real_time"] * unit

print("instance start (targets < 20 ms each)")
for key, label in (("instanceConstruction", "construction"), ("instanceTeardown", "teardown")):
    run = next((r for name, r in runs.items() if name.startswith(key)), None)
    if run is None:
        continue
    ms = milliseconds(run)
    print("  %-13s %6.1f ms  (%s)" % (label + ":", ms, "met" if ms < 20.0 else "MISSED"))
    if "first_instance_ms" in run:
        print("  %-13s %6.1f ms  (the first instance of a process)" % ("first:", run["first_instance_ms"]))
