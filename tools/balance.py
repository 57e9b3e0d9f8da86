#!/usr/bin/env python3
"""The balance table: what the greedy bot banks and buys level by level, and that the idle bot
loses.

For each seed the greedy bot plays from a fresh save (the tutorial, then the levels in order)
until it has won the last of the twelve levels or ended --levels levels. A row per level index
gives, for each seed, the result, the coins banked when it ended and the upgrades bought in the
menu after it. The idle bot (which only taps to start) then plays each of the twelve levels
once from a fresh record at that level.

    tools/balance.py [--game build/towertide] [--seeds 1,2,3,4,5] [--levels 30]

Prints a Markdown table and the lines under it, as the README's Balance section holds them.
"""
import argparse
import json
import subprocess
import sys
import tempfile

LAST_LEVEL = 11  # the twelfth level; the loop levels come after it


def play(game, args):
    with tempfile.TemporaryDirectory() as data:
        run = subprocess.run([game, "--headless", *args, "--data-dir", data], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"balance: {' '.join(args)} ended with status {run.returncode}:\n{run.stderr[-2000:]}")
    return run.stdout, run.stderr


def greedy(game, seed, levels):
    """The ended levels in order: (level, won, coins banked, upgrades bought after it)."""
    out, err = play(game, ["--bot", "greedy", "--levels", str(levels), "--seed", str(seed)])
    ends = [json.loads(line) for line in out.splitlines() if '"level_end"' in line]
    # The log of each level's end is followed by the menu's purchases, up to the next start.
    bought = []
    for line in err.splitlines():
        if "OnGameFinished:" in line:
            bought.append(0)
        elif "Upgrade bought:" in line and bought:
            bought[-1] += 1
    if len(bought) != len(ends):
        sys.exit(f"balance: seed {seed}: {len(ends)} level ends on stdout, {len(bought)} in the log")
    return [(e["level"], e["result"] == "win", e["coins"], b) for e, b in zip(ends, bought)]


def idle_loses(game, level):
    out, _ = play(game, ["--bot", "idle", "--level", str(level), "--levels", "1", "--seed", "1"])
    ends = [json.loads(line) for line in out.splitlines() if '"level_end"' in line]
    return len(ends) == 1 and ends[0]["result"] == "lose" and ends[0]["castle_hp"] == 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", default="build/towertide")
    parser.add_argument("--seeds", default="1,2,3,4,5")
    parser.add_argument("--levels", type=int, default=30, help="most levels a seed may end, losses included")
    o = parser.parse_args()
    seeds = [int(s) for s in o.seeds.split(",")]

    runs = {}
    for seed in seeds:
        played = greedy(o.game, seed, o.levels)
        # Up to the first win of the last level.
        cut = next((i for i, p in enumerate(played) if p[0] == LAST_LEVEL and p[1]), None)
        runs[seed] = played if cut is None else played[: cut + 1]

    print("| level | " + " | ".join(f"seed {s}" for s in seeds) + " |")
    print("|---" * (len(seeds) + 1) + "|")
    for level in range(-1, LAST_LEVEL + 1):
        cells = []
        for seed in seeds:
            plays = [p for p in runs[seed] if p[0] == level]
            cells.append(
                ", ".join(f"{'win' if won else '**lose**'} {coins} +{b}" for _, won, coins, b in plays) or "-"
            )
        name = "-1 (tutorial)" if level == -1 else str(level)
        print(f"| {name} | " + " | ".join(cells) + " |")
    losses = [sum(1 for p in runs[s] if not p[1]) for s in seeds]
    upgrades = [sum(p[3] for p in runs[s]) for s in seeds]
    cleared = [any(p[0] == LAST_LEVEL and p[1] for p in runs[s]) for s in seeds]
    print("| losses | " + " | ".join(str(n) for n in losses) + " |")
    print("| upgrades bought | " + " | ".join(str(n) for n in upgrades) + " |")
    print()
    print(
        "Greedy bot: level 11 won with every seed: "
        + ("yes" if all(cleared) else "no (" + ", ".join(str(s) for s, c in zip(seeds, cleared) if not c) + ")")
        + f"; most losses on the way: {max(losses)}."
    )
    lost = [level for level in range(0, LAST_LEVEL + 1) if idle_loses(o.game, level)]
    print(f"Idle bot, seed 1: lost {len(lost)} of the {LAST_LEVEL + 1} levels 0 to {LAST_LEVEL} with the castle at 0 HP.")
    return 0 if all(cleared) and max(losses) <= 3 and len(lost) == LAST_LEVEL + 1 else 1


if __name__ == "__main__":
    sys.exit(main())
