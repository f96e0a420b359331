#!/usr/bin/env python3
"""Prints the drawing-form targets from peers_bench's medians as a Markdown table.

usage: targets.py RESULT.json   (peers_bench --benchmark_filter='^(family|clipped|cycling|palette_hard|alpha_)'
                                 --benchmark_out=RESULT.json ...)
       targets.py RESULT.json   (peers_bench --benchmark_filter='^transformed_' ...): the
                                 transformed draws' table
       targets.py RESULT.json   (peers_bench --benchmark_filter='^shapes_' ...): the fills' and
                                 lines' table
       targets.py A.json B.json  figures of B replace those of A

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


# The transformed draws: per kind of case, the peers it is measured against (the fastest one
# counts), for the colour encodings and for 'A' (only peers that blend), the target, and why a
# missed target is missed.
TRANSFORMED = [
    ("flip", ["flip_x", "flip_y", "flip_xy"], "XQ", ["allegro_draw_sprite_flip16"], [], 2.0,
     "span walk per row and per call settling cost more than Allegro's flipped copy"),
    ("scale", ["scale_0.5x", "scale_2x", "scale_3x"], "XQ",
     ["sdl2_blitscaled_rgb565_colorkey", "allegro_stretch_sprite16", "pixman_nearest_8888_over_0565"],
     [], 2.0, "on small pictures, work per picture span (its bounds, then a call to copy a few pixels) "
     "and per-call settling"),
    ("rotate", [f"rotate_{d}{s}" for s in ("", "_x1.5") for d in (10, 33, 45, 90, 137)], "XQA",
     ["allegro_pivot_scaled_sprite16", "pixman_nearest_8888_over_0565",
      "sdl2_gfx_rotozoom_argb8888_blend"],
     ["pixman_nearest_8888_over_0565_alpha", "sdl2_gfx_rotozoom_argb8888_blend_alpha"], 2.0,
     "each pixel's grid entry moved from its vector lane to a general register for the scalar "
     "loads of its index and colour, and the colours moved back (gathers are slower here), "
     "transparent pixels included: three quarters of a draw on 64 x 64 blocks"),
    ("opacity", ["opacity_16", "opacity_24"], "XQA",
     ["sdl2_rgb565_colorkey_rle_alphamod", "allegro_draw_trans_sprite16",
      "pixman_8888_over_0565_solid_mask"],
     ["sdl2_argb8888_blend_rle_alphamod", "pixman_8888_over_0565_solid_mask_alpha"], 2.0,
     "a mix call per span of a few pixels, where SDL2 has a path of its own at half and half"),
    ("modulate", ["modulate"], "XQA", ["sdl2_rgb565_colorkey_colormod", "allegro_draw_lit_sprite16"],
     ["sdl2_argb8888_blend_colormod"], 2.0, ""),
]


def transformed(m):
    print("| case | zsprite Mpix/s | best peer | Mpix/s | ratio | target | |")
    print("|---|--:|---|--:|--:|--:|---|")
    summary = {}
    for kind, names, encodings, peers, alpha_peers, target, why in TRANSFORMED:
        for name in names:
            for family in ("short", "sample", "mixed", "blocks"):
                group = f"transformed_{name}_{family}"
                for enc in encodings:
                    ours = m.get(f"{group}/zsprite_{enc}")
                    if ours is None:
                        continue
                    against = [(m[f"{group}/{p}"], p) for p in (alpha_peers if enc == "A" else peers)
                               if f"{group}/{p}" in m]
                    goal = 1.5 if (kind == "opacity" and enc == "A") else target
                    if against:
                        best, peer = max(against)
                        ratio = ours / best
                        verdict = "met" if ratio >= goal else "missed" + (f": {why}" if why else "")
                        print(f"| {name} {family} {enc} | {ours:.0f} | {peer} | {best:.0f} | "
                              f"{ratio:.2f}x | {goal:g}x | {verdict} |")
                        summary.setdefault((kind, "A" if enc == "A" else "XQ", goal), []).append(
                            (ratio, ratio >= goal))
                    own = m.get(f"{group}/zsprite_{enc}_untransformed")
                    if own:
                        ratio = ours / own
                        print(f"| {name} {family} {enc} | {ours:.0f} | zsprite unflipped | {own:.0f} | "
                              f"{ratio:.2f}x | 0.9x | {'met' if ratio >= 0.9 else 'missed'} |")
                        summary.setdefault(("flip / unflipped", "XQ", 0.9), []).append(
                            (ratio, ratio >= 0.9))
    print()
    print("| kind | encodings | zsprite / best peer | target | met |")
    print("|---|---|--:|--:|--:|")
    for (kind, encs, goal), results in summary.items():
        ratios = [r for r, _ in results]
        print(f"| {kind} | {encs} | {min(ratios):.2f}-{max(ratios):.2f}x | {goal:g}x | "
              f"{sum(ok for _, ok in results)} of {len(results)} |")


# The shapes: per group, the figures zsprite is measured against and the targets.
SHAPES = [
    ("fill", ["small", "large"], [("memset_rows", 0.95), ("sdl2_fillrect_rgb565", 1.5),
                                  ("allegro_rectfill16", 1.5), ("pixman_fill", None)]),
    ("fill16", ["small", "large"], [("allegro_rectfill_trans16", 2.0), ("sdl2gfx_boxRGBA", 2.0)]),
    ("fill24", ["small", "large"], [("allegro_rectfill_trans16", 2.0), ("sdl2gfx_boxRGBA", 2.0)]),
    ("line", ["short", "long", "steep"], [("allegro_line16", 2.0), ("sdl2gfx_lineColor", 2.0)]),
]


def shapes(m):
    print("| case | zsprite Mpix/s | scalar kernels | against | Mpix/s | ratio | target | |")
    print("|---|--:|--:|---|--:|--:|--:|---|")
    for kind, families, against in SHAPES:
        own = "zsprite_draw_line" if kind == "line" else "zsprite_fill_rect"
        for family in families:
            group = f"shapes_{kind}_{family}"
            ours, scalar = m.get(f"{group}/{own}"), m.get(f"{group}/{own}_scalar")
            if ours is None:
                continue
            for peer, target in against:
                theirs = m.get(f"{group}/{peer}")
                if theirs is None:
                    continue
                ratio = ours / theirs
                verdict = "" if target is None else ("met" if ratio >= target else "missed")
                goal = "" if target is None else f"{target:g}x"
                print(f"| {kind} {family} | {ours:.0f} | {scalar:.0f} | {peer} | {theirs:.0f} | "
                      f"{ratio:.2f}x | {goal} | {verdict} |")


def main(*paths):
    # Several results: a later file's figures replace an earlier one's.
    m = {}
    for path in paths:
        m.update(medians(path))
    if any(name.startswith("transformed_") for name in m):
        transformed(m)
        return
    if any(name.startswith("shapes_") for name in m):
        shapes(m)
        return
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
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(*sys.argv[1:])
