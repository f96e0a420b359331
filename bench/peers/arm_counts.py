#!/usr/bin/env python3
"""Guest instructions per destination pixel of zsprite and its peers on ARM, counted under
qemu-user by insn-count: peers_bench's counting mode run twice per case (1 and 3 iterations),
the difference divided by the destination pixels of one iteration. Prints a Markdown table.

usage: arm_counts.py PEERS_BENCH ARCH(aarch64|arm) [LEVEL...]
  LEVEL: the zsprite kernel levels to count (ZSPRITE_SIMD), default scalar.
"""
import concurrent.futures
import json
import os
import re
import subprocess
import sys

INSN_COUNT = os.environ.get("INSN_COUNT", "/work/shared/tools/insn-count/insn-count")
QEMU = {"aarch64": "qemu-aarch64", "arm": "qemu-arm"}

# (row, group, zsprite contender, peers): the families of families.cpp and the alpha sprites of
# peers_bench.cpp. Peers are listed best first on x86; here every one is counted.
PALETTE_PEERS = ["ceiling_sdl2_rgb565_colorkey_rle", "sdl2_index8_colorkey",
                 "allegro_draw_sprite_8to16"]
ALPHA_PEERS = ["sdl2_argb8888_blend_rle", "pixman_over_8888_0565"]
HEADINGS = {"ceiling_sdl2_rgb565_colorkey_rle": "SDL2 RGB565 colour key + RLE",
            "sdl2_index8_colorkey": "SDL2 INDEX8 colour key",
            "allegro_draw_sprite_8to16": "Allegro 4 draw_sprite 8 -> 16",
            "sdl2_argb8888_blend_rle": "SDL2 ARGB8888 blend + RLE",
            "pixman_over_8888_0565": "pixman OVER a8r8g8b8 -> r5g6b5"}
ROWS = []
for family in ["short", "sample", "mixed"]:
    for letter in "XCQ":
        ROWS.append((f"'{letter}' {family}", f"family_{family}", f"zsprite_{letter}", PALETTE_PEERS))
    ROWS.append((f"'A' {family}", f"family_{family}_alpha", "zsprite_A", ALPHA_PEERS))
for sprites in ["soft_edge", "radial"]:
    ROWS.append((f"'A' {sprites.replace('_', ' ')} sprites", f"alpha_{sprites}", "zsprite_A",
                 ["sdl2_argb8888_blend_rle", "pixman_over_8888_0565"]))


def pixels_per_iteration(bench, arch, names):
    """One run at 1 iteration of every case: the `pixels` counter of each."""
    pattern = "^(" + "|".join(re.escape(n) for n in names) + ")/"
    out = subprocess.run([QEMU[arch], bench, "--count=1", "--benchmark_format=json",
                          "--benchmark_filter=" + pattern], check=True, capture_output=True,
                         text=True).stdout
    report = json.loads(out[out.index("{"):])
    return {b["name"].rsplit("/iterations:", 1)[0]: b["pixels"] for b in report["benchmarks"]}


def check_level(bench, arch, level):
    """The level is one this build has and the emulated processor runs: ZSPRITE_SIMD names
    that are not levels, or levels above the processor's, fall back without a word."""
    env = dict(os.environ, ZSPRITE_SIMD=level)
    out = subprocess.run([QEMU[arch], bench, "--count=1", "--benchmark_filter=^none$"],
                         capture_output=True, text=True, env=env).stdout
    if f"zsprite kernels: {level} " not in out:
        line = next((l for l in out.splitlines() if l.startswith("zsprite kernels")), out.strip())
        sys.exit(f"arm_counts: level {level} does not run here: {line}")


def instructions_per_iteration(bench, arch, name, level):
    env = dict(os.environ)
    if level:
        env["ZSPRITE_SIMD"] = level
    out = subprocess.run([INSN_COUNT, "--arch", arch, "--diff", "1", "3", "--", bench,
                          "--count={}", "--benchmark_filter=^" + re.escape(name) + "/"],
                         check=True, capture_output=True, text=True, env=env)
    m = re.search(r"insn-count: ([0-9.]+) instructions per unit", out.stdout + out.stderr)
    if not m:
        sys.exit(f"arm_counts: no count for {name}: {out.stdout}{out.stderr}")
    return float(m.group(1))


def main(bench, arch, levels):
    for level in levels:
        check_level(bench, arch, level)
    jobs = {}
    for _, group, own, peers in ROWS:
        for level in levels:
            jobs[(group + "/" + own, level)] = None
        for peer in peers:
            jobs[(group + "/" + peer, "")] = None
    pixels = pixels_per_iteration(bench, arch, sorted({name for name, _ in jobs}))
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        futures = {key: pool.submit(instructions_per_iteration, bench, arch, *key) for key in jobs}
        per_pixel = {key: f.result() / pixels[key[0]] for key, f in futures.items()}
    peer_names = PALETTE_PEERS + [p for p in ALPHA_PEERS if p not in PALETTE_PEERS]
    print("| case | " + " | ".join(f"zsprite {level}" for level in levels) + " | " +
          " | ".join(HEADINGS[p] for p in peer_names) + " |")
    print("|---|" + "--:|" * (len(levels) + len(peer_names)))
    for row, group, own, peers in ROWS:
        cells = [f"{per_pixel[(group + '/' + own, level)]:.2f}" for level in levels]
        for peer in peer_names:
            key = (group + "/" + peer, "")
            cells.append(f"{per_pixel[key]:.2f}" if key in per_pixel else "")
        print(f"| {row} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[2] not in QEMU:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3:] or ["scalar"])
