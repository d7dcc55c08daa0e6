#!/usr/bin/env python3
"""Plots the balance runs (skyhop_balance's JSON) and writes their table.

usage: balance_plot.py RUNS.json OUT.png BALANCE.md
The table replaces what lies between the markers in BALANCE.md.
"""
import json
import statistics
import sys
from collections import OrderedDict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

BEGIN = "<!-- balance table: written by scripts/balance -->"
END = "<!-- end of the balance table -->"
COLOURS = {"noAds": "#1f4e9c", "ads": "#e07a3f", "rebirths": "#7d3c98", "pets": "#117864",
           "rebirthsAndPets": "#943126"}


def main(runs_path, png_path, md_path):
    with open(runs_path) as f:
        doc = json.load(f)
    towers = doc["towers"]
    by = OrderedDict()
    for r in doc["runs"]:
        by.setdefault(r["strategy"], []).append(r)

    fig, (ax1, ax2, ax3) = plt.subplots(1, 3, figsize=(18, 6))
    names = [t["name"] for t in towers]
    xs = list(range(1, len(towers) + 1))
    for s, rs in by.items():
        c = COLOURS.get(s, None)
        for r in rs:
            t = [v / 60 if v >= 0 else None for v in r["roofTimes"]]
            ax1.plot(xs, t, color=c, alpha=0.25, linewidth=1)
        mean = [statistics.mean([r["roofTimes"][i] / 60 for r in rs if r["roofTimes"][i] >= 0] or [float("nan")])
                for i in range(len(towers))]
        ax1.plot(xs, mean, color=c, marker="o", linewidth=2.5, label=s)
        r0 = rs[0]
        ax2.plot([x[0] / 60 for x in r0["samples"]], [x[1] for x in r0["samples"]], color=c, linewidth=1.2,
                 label=f"{s} (seed {r0['seed']})")
    ax1.set_xticks(xs)
    ax1.set_xticklabels([n.replace("Tower", "T") for n in names])
    ax1.set_xlabel("tower (lowest first)")
    ax1.set_ylabel("minutes to its roof (first win)")
    ax1.set_title("Time to each roof (mean bold, seeds faint)")
    ax1.axhline(45, color="grey", linestyle=":", linewidth=1)
    ax1.grid(alpha=0.3)
    ax1.legend()
    ax2.set_xlabel("minutes of play")
    ax2.set_ylabel("jump height (m)")
    ax2.set_title("Jump height over time (falls: wins and rebirths)")
    ax2.grid(alpha=0.3)
    ax2.legend(fontsize=8)

    gaps = [t["gap"] for t in towers]
    ax3.bar(xs, gaps, color="#d5d8dc", label="largest rise (m)")
    ax3.plot(xs, [t["jumpHeight3"] for t in towers], color="#1f4e9c", marker="o", label="jump height to clear it, 3 jumps")
    ax3.plot(xs, [t["jumpHeight4"] for t in towers], color="#117864", marker="o", label="jump height to clear it, 4 jumps")
    ax3.plot(xs, [t["botJumpHeight3"] for t in towers], color="#943126", marker="x", linestyle="--",
             label="a bot's jump height, 3 jumps")
    ax3.axhline(doc["rules"]["startJumpHeight"], color="grey", linestyle=":", label="starting jump height")
    ax3.set_xticks(xs)
    ax3.set_xticklabels([n.replace("Tower", "T") for n in names])
    ax3.set_title("The climb curve")
    ax3.set_ylabel("metres")
    ax3.grid(alpha=0.3)
    ax3.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(png_path, dpi=90)

    lines = [BEGIN, "",
             f"{len(next(iter(by.values())))} seeds per strategy; minutes of play to each roof, the mean over the "
             "seeds (slowest seed in brackets).", ""]
    head = "| tower | rise (m) | jump height, 3 / 4 jumps | " + " | ".join(by.keys()) + " |"
    lines += [head, "|" + "---|" * (3 + len(by))]
    for i, t in enumerate(towers):
        cells = []
        for s, rs in by.items():
            v = [r["roofTimes"][i] / 60 for r in rs if r["roofTimes"][i] >= 0]
            missed = len(rs) - len(v)
            cell = f"{statistics.mean(v):.1f} ({max(v):.1f})" if v else "-"
            if missed:
                cell += f", {missed} never"
            cells.append(cell)
        lines.append(f"| {t['name']} | {t['gap']:.0f} | {t['jumpHeight3']:.1f} / {t['jumpHeight4']:.1f} | "
                     + " | ".join(cells) + " |")
    lines.append("")
    summary = []
    for s, rs in by.items():
        # The last reset may end a run (the last roof's win): not counted as never.
        resets = [r.get("backOnFirstBalcony", []) for r in rs]
        resets = [x[:-1] if x and x[-1] < 0 else x for x in resets]
        backs = [b for x in resets for b in x if b >= 0]
        never = sum(1 for x in resets for b in x if b < 0)
        hb = statistics.mean(r["heightBonuses"] for r in rs)
        ads = statistics.mean(r["ads"] for r in rs)
        reb = statistics.mean(r["rebirths"] for r in rs)
        pets = statistics.mean(len(r["pets"]) for r in rs)
        back = f"{statistics.mean(backs):.0f} s mean, {max(backs):.0f} s at most" if backs else "no resets"
        if never:
            back += f", {never} never"
        summary.append(f"| {s} | {back} | {hb:.0f} | {ads:.0f} | {reb:.1f} | {pets:.1f} |")
    lines += ["| strategy | from 1 m back on the first balcony | height bonuses | ads | rebirths | pets |",
              "|---|---|---|---|---|---|"] + summary + ["", END]
    with open(md_path) as f:
        text = f.read()
    if BEGIN in text and END in text:
        a, rest = text.split(BEGIN, 1)
        _, b = rest.split(END, 1)
        text = a + "\n".join(lines) + b
    else:
        text = text.rstrip("\n") + "\n\n" + "\n".join(lines) + "\n"
    with open(md_path, "w") as f:
        f.write(text)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
