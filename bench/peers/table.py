#!/usr/bin/env python3
"""Prints peers_bench's medians as a Markdown table: each zsprite operation against each peer.

usage: table.py RESULT.json   (written by peers_bench --benchmark_out=RESULT.json)
"""
import sys

from targets import medians as run_medians

# Repetitions may be interleaved at random, so the file's order says nothing; print in this one.
GROUP_ORDER = ["palette_hard", "alpha_soft_edge", "alpha_radial", "shadow_hard", "mask_hard",
               "fill_800x600", "copy_800x600"]
OWN_ORDER = ["zsprite_X", "zsprite_C", "zsprite_Q"]


def main(path):
    medians = {}
    for run_name, mpix in run_medians(path).items():
        group, name = run_name.split("/", 1)
        medians.setdefault(group, {})[name] = mpix
    print("| operation | zsprite | Mpix/s | scalar kernels | peer | Mpix/s | zsprite / peer |")
    print("|---|---|--:|--:|---|--:|--:|")
    known = [g for g in GROUP_ORDER if g in medians]
    for group in known + sorted(g for g in medians if g not in known):
        results = medians[group]
        ours = sorted((n for n in results if n.startswith("zsprite_") and not n.endswith("_scalar")),
                      key=lambda n: OWN_ORDER.index(n) if n in OWN_ORDER else len(OWN_ORDER))
        # The fastest peer first; ceilings (work that needs no palette lookup) last.
        peers = sorted((n for n in results if not n.startswith("zsprite_")),
                       key=lambda n: (n.startswith("ceiling_"), -results[n]))
        for own in ours:
            scalar = results.get(own + "_scalar")
            for peer in peers:
                print("| {} | {} | {:.0f} | {} | {} | {:.0f} | {:.2f}x |".format(
                    group, own[len("zsprite_"):], results[own],
                    "{:.0f}".format(scalar) if scalar else "", peer, results[peer],
                    results[own] / results[peer]))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
