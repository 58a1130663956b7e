#!/usr/bin/env python3
"""Turns a JSON run of orvek_benchmarks into the table of figures.

usage: summarise.py results.json

Takes the median over the repetitions of every counter; the speed-up and the
shell's overhead are medians of ratios measured within one repetition.
"""
import json
import statistics
import sys


def medians(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    samples = {}
    for run in runs:
        if run.get("run_type") != "iteration" or run.get("error_occurred"):
            continue
        samples.setdefault(run["run_name"], []).append(run)
    result = {}
    for name, reps in samples.items():
        keys = [k for k in reps[0] if isinstance(reps[0][k], (int, float))]
        result[name] = {k: statistics.median(r[k] for r in reps if k in r) for k in keys}
        result[name]["repetitions"] = len(reps)
    return result


def main(path):
    m = medians(path)
    blocks = (32, 64, 256, 1024)
    print("| scenario | block | straightforward ns/frame | compute ns/frame | "
          "straightforward real-time factor | compute real-time factor | speed-up |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for scenario in ("held_note", "pattern", "automation"):
        for block in blocks:
            r = m.get(f"{scenario}/{block}")
            if r:
                print(f"| {scenario} | {block} | {r['straightforward_ns_per_frame']:.1f} | "
                      f"{r['compute_ns_per_frame']:.1f} | {r['straightforward_realtime_factor']:.0f} | "
                      f"{r['compute_realtime_factor']:.0f} | {r['speedup']:.2f} |")
    print()
    print("| held note, block | processReplacing ns/frame | compute ns/frame | "
          "processReplacing real-time factor | shell overhead |")
    print("|---:|---:|---:|---:|---:|")
    for block in blocks:
        r = m.get(f"shell/{block}")
        if r:
            print(f"| {block} | {r['processReplacing_ns_per_frame']:.1f} | {r['compute_ns_per_frame']:.1f} | "
                  f"{r['processReplacing_realtime_factor']:.0f} | {r['shell_overhead_percent']:+.2f} % |")
    memory = m.get("instance/memory/iterations:4")
    if memory:
        print()
        print(f"sizeof(mydsp) {memory['sizeof_mydsp']:.0f} B, sizeof(VSTPlugin) {memory['sizeof_engine']:.0f} B, "
              f"sizeof(VSTWrapper) {memory['sizeof_wrapper']:.0f} B; heap of one instance "
              f"{memory['heap_bytes']:.0f} B (the first in the process: about "
              f"{memory['first_instance_heap_bytes']:.0f} B, with the process-wide metadata store)")
    reps = sorted({v["repetitions"] for v in m.values()})
    print()
    print(f"medians of {', '.join(map(str, reps))} repetition(s)")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
