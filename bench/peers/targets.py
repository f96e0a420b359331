#!/usr/bin/env python3
"""Prints the drawing-form targets from peers_bench's medians as a Markdown table.

usage: targets.py RESULT.json   (peers_bench --benchmark_filter='^(family|clipped|cycling|palette_hard|alpha_)'
                                 --benchmark_out=RESULT.json ...)

Each row: a zsprite figure, the figure it is measured against (a peer, the same encoding
unclipped, or the stream path), the ratio, the target and whether it is met.
"""
import json
import sys


def medians(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    out = {}
    for run in runs:
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
            continue
        out[run["run_name"]] = run["Mpix/s"]
    return out


def main(path):
    m = medians(path)
    rows = []

    def row(what, ours, against_name, against, target):
        if ours not in m or against not in m:
            return
        ratio = m[ours] / m[against]
        rows.append((what, m[ours], against_name, m[against], ratio, target,
                     "met" if ratio >= target else "missed"))

    families = [("short", "family_short"), ("sample", "family_sample"), ("mixed", "family_mixed"),
                ("100x100 hard", "palette_hard")]
    for label, group in families:
        for enc in ("X", "Q"):
            row(f"{label}: {enc}", f"{group}/zsprite_{enc}", "SDL2 RGB565 key + RLE",
                f"{group}/ceiling_sdl2_rgb565_colorkey_rle", 0.75)
            row(f"{label}: {enc}", f"{group}/zsprite_{enc}", "SDL2 INDEX8 key",
                f"{group}/sdl2_index8_colorkey", 3.0)
        row(f"{label}: C", f"{group}/zsprite_C", "SDL2 INDEX8 key", f"{group}/sdl2_index8_colorkey", 2.0)
    for label, group in [("short", "family_short_alpha"), ("sample", "family_sample_alpha"),
                         ("mixed", "family_mixed_alpha"), ("100x100 soft edge", "alpha_soft_edge")]:
        row(f"{label}: A", f"{group}/zsprite_A", "SDL2 ARGB8888 blend + RLE",
            f"{group}/sdl2_argb8888_blend_rle", 1.5)
    best_radial = max((n for n in m if n.startswith("alpha_radial/") and not n.startswith("alpha_radial/zsprite")),
                      key=lambda n: m[n], default=None)
    if best_radial:
        row("100x100 radial: A", "alpha_radial/zsprite_A", best_radial.split("/", 1)[1], best_radial, 2.0)
    for enc in ("X", "C", "Q", "A"):
        unclipped = f"family_short_alpha/zsprite_{enc}" if enc == "A" else f"family_short/zsprite_{enc}"
        row(f"short, clipped: {enc}", f"clipped_short/zsprite_{enc}", "unclipped", unclipped, 0.8)
    for fam in ("short", "sample"):
        for enc in ("X", "C", "Q"):
            row(f"{fam}, palette cycling: {enc}", f"cycling_{fam}/zsprite_{enc}", "stream path",
                f"cycling_{fam}/zsprite_{enc}_stream", 0.9)

    print("| case | zsprite Mpix/s | against | Mpix/s | ratio | target | |")
    print("|---|--:|---|--:|--:|--:|---|")
    for what, ours, name, theirs, ratio, target, verdict in rows:
        print(f"| {what} | {ours:.0f} | {name} | {theirs:.0f} | {ratio:.2f}x | {target:g}x | {verdict} |")

    print()
    print("| case | forms Mpix/s | stream Mpix/s | forms / stream |")
    print("|---|--:|--:|--:|")
    for name in sorted(m):
        if name.endswith("_stream") and name[: -len("_stream")] in m:
            on, off = m[name[: -len("_stream")]], m[name]
            print(f"| {name[: -len('_stream')]} | {on:.0f} | {off:.0f} | {on / off:.2f}x |")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
