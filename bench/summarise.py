#!/usr/bin/env python3
"""Turns a JSON run of orvek_benchmarks into the table of figures.

usage: summarise.py results.json

Takes the median over the repetitions of every counter; the speed-up, the shell's
overhead and poly / mono are medians of ratios measured within one repetition.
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


BLOCKS = (1, 4, 16, 64, 256, 1024)
SCENARIOS = ("held_note", "pattern", "automation")
PASSES = ("controls", "tone", "saturation", "equaliser_compressor")


def main(path):
    m = medians(path)
    print("| scenario | block | straightforward ns/frame | compute ns/frame | speed-up | "
          "straightforward instances per core | compute instances per core |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for scenario in SCENARIOS:
        for block in BLOCKS:
            r = m.get(f"{scenario}/{block}")
            if r:
                print(f"| {scenario} | {block} | {r['straightforward_ns_per_frame']:.1f} | "
                      f"{r['compute_ns_per_frame']:.1f} | {r['speedup']:.2f} | "
                      f"{r['straightforward_instances_per_core']:.0f} | {r['compute_instances_per_core']:.0f} |")
    print()
    print("| passes at block 256 | " + " | ".join(PASSES) + " | all (ns/frame) |")
    print("|---|" + "---:|" * (len(PASSES) + 1))
    for scenario in SCENARIOS:
        r = m.get(f"passes/{scenario}/256")
        if r:
            cells = " | ".join(f"{r[p + '_ns_per_frame']:.1f}" for p in PASSES)
            print(f"| {scenario} | {cells} | {r['all_ns_per_frame']:.1f} |")
    print()
    print("| held note, block | processReplacing ns/frame | compute ns/frame | "
          "processReplacing instances per core | shell overhead |")
    print("|---:|---:|---:|---:|---:|")
    for block in BLOCKS:
        r = m.get(f"shell/{block}")
        if r:
            print(f"| {block} | {r['processReplacing_ns_per_frame']:.1f} | {r['compute_ns_per_frame']:.1f} | "
                  f"{r['processReplacing_instances_per_core']:.0f} | {r['shell_overhead_percent']:+.2f} % |")
    print()
    print("| polyphonic, notes | block | poly ns/frame | mono ns/frame | poly / mono | "
          "poly instances per core |")
    print("|---|---:|---:|---:|---:|---:|")
    rows = [(f"{notes} held", f"poly/{notes}") for notes in (1, 2, 4, 8)]
    rows += [(f"1, {after} s after a released chord of 8", f"poly_after_chord/{after}") for after in (5, 15)]
    for label, name in rows:
        for block in BLOCKS:
            r = m.get(f"{name}/{block}")
            if r:
                print(f"| {label} | {block} | {r['poly_ns_per_frame']:.1f} | {r['mono_ns_per_frame']:.1f} | "
                      f"{r['poly_over_mono']:.2f} | {r['poly_instances_per_core']:.0f} |")
    print()
    print("| block | worst block in the first second after a resume (us) | "
          "median block of 8 held notes (us) | worst / held |")
    print("|---:|---:|---:|---:|")
    for block in (64, 256):
        r = m.get(f"resume/{block}/iterations:9")
        if r:
            print(f"| {block} | {r['resume_worst_block_us']:.1f} | {r['held8_median_block_us']:.1f} | "
                  f"{r['worst_over_held']:.2f} |")
    chords = [(notes, block, m.get(f"format_chord/{notes}/{block}")) for notes in (1, 8) for block in (64, 256, 1024)]
    if any(r for _, _, r in chords):
        print()
        print("| notes | block | VST ns/frame | LV2 ns/frame | CLAP ns/frame | LV2 / VST | CLAP / VST | "
              "LV2: share of a core at 48 kHz |")
        print("|---:|---:|---:|---:|---:|---:|---:|---:|")
        for notes, block, r in chords:
            if r:
                def figure(key, form):
                    return format(r[key], form) if key in r else "-"
                print(f"| {notes} | {block} | {figure('vst_ns_per_frame', '.1f')} | {figure('lv2_ns_per_frame', '.1f')} | "
                      f"{figure('clap_ns_per_frame', '.1f')} | {figure('lv2_to_vst', '.3f')} | "
                      f"{figure('clap_to_vst', '.3f')} | {figure('lv2_percent_of_a_core_at_48k', '.2f')} % |")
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
