#!/usr/bin/env python3
"""Writes the generated parts of the docs pages from the simulators and benchmarks.

A generated part sits between two marker lines of a page,

    <!-- begin NAME: written by scripts/docs.sh -->
    <!-- end NAME -->

and everything between them is replaced by what the part's writer below makes; the rest of
the page is written by hand. Every speed figure is a ratio of two things timed in the same run,
with the machine it ran on. Run through scripts/docs.sh, which builds the programs first.

    docs_pages.py --bin DIR [--only exact|PART,...] [--check]

--only exact   only the parts the rules give exactly (no simulation, no timing): seconds.
--only PARTS   only the parts named (the names of their marker lines).
--check        writes nothing; says which parts differ from what would be written, and fails.
"""
import argparse
import difflib
import json
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PAGES = ["docs/economy.md", "docs/services.md", "docs/development.md"]
BLOCK = re.compile(r"(<!-- begin ([a-z0-9-]+): written by scripts/docs\.sh -->\n)(.*?)(<!-- end \2 -->)", re.S)
BIN = Path("build/bin")
RUNS = {}  # a command's output and the one-minute load average before and after it ran
LOADS = []  # the load averages of the runs the part being written has used


# [SECTION] running the programs

def run(program, *args):
    """The standard output of one of the build's programs; the same call runs once."""
    return run_command([str(BIN / program), *args])


def run_command(command):
    command = tuple(command)
    if command not in RUNS:
        print("  running", *command, file=sys.stderr)
        before = os.getloadavg()[0]
        done = subprocess.run(command, capture_output=True, text=True, cwd=ROOT)
        if done.returncode != 0:
            sys.exit(f"docs: {' '.join(command)} failed with {done.returncode}:\n{done.stderr}")
        RUNS[command] = (done.stdout, (before, os.getloadavg()[0]))
    out, loads = RUNS[command]
    LOADS.extend(loads)
    return out


def sim(*args):
    return json.loads(run("zorvella-sim", *args, "--json"))


def bench_key(name):
    return re.sub(r"/(repeats:\d+|iterations:\d+|manual_time|real_time)", "", name)


def bench(program, pattern="."):
    """A Google Benchmark program's runs by name: the median of repeated ones, else the run."""
    report = json.loads(run(program, f"--benchmark_filter={pattern}", "--benchmark_format=json"))
    found = {}
    for entry in report["benchmarks"]:
        key = bench_key(entry["run_name"])
        if entry["run_type"] == "aggregate" and entry["aggregate_name"] != "median":
            continue
        if entry["run_type"] == "aggregate" or key not in found:
            found[key] = entry
    return found


def micros(entry):
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[entry["time_unit"]]
    return entry["real_time"] * scale


# [SECTION] the machine

def lscpu():
    fields = {}
    for line in subprocess.run(["lscpu"], capture_output=True, text=True).stdout.splitlines():
        key, _, value = line.partition(":")
        fields[key.strip()] = value.strip()
    return fields


def machine_line():
    """The machine the figures came from, and the load on it while the programs ran."""
    cpu = lscpu()
    cores = int(cpu.get("Core(s) per socket", "0")) * int(cpu.get("Socket(s)", "1"))
    threads = cpu.get("Thread(s) per core", "1")
    threads = "one thread" if threads == "1" else f"{threads} threads"
    where = f", under {cpu['Hypervisor vendor']}" if "Hypervisor vendor" in cpu else ""
    return (f"Measured on {cpu.get('Model name', 'an unknown processor')} ({cores} cores, {threads} a core{where}; "
            f"`nproc` {len(os.sched_getaffinity(0))}) while the load average was between {min(LOADS):.0f} and {max(LOADS):.0f}.")


# [SECTION] how figures are written

def table(head, rows):
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    lines += ["| " + " | ".join(str(cell) for cell in row) + " |" for row in rows]
    return "\n".join(lines) + "\n"


def pct(share, digits=2):
    return f"{100 * share:.{digits}f} %"


def significant(value, digits=3):
    """A number rounded to a few significant digits, with thousands separated."""
    if value == 0:
        return "0"
    rounded = float(f"{value:.{digits}g}")
    return f"{rounded:,.0f}" if rounded >= 10 ** (digits - 1) else f"{rounded:,.{digits - 1}g}"


def one_in(share):
    return f"1 in {significant(1 / share)}" if share > 0 else "never"


def times(ratio):
    return f"{ratio:.2f} ×" if ratio < 10 else f"{ratio:,.0f} ×"


def coins(value, digits=0):
    return f"{value:,.{digits}f}"


# [SECTION] the game's economy (docs/economy.md)

LINES_AND_BETS = [(9, 0), (9, 1), (9, 2), (1, 0), (1, 1), (1, 2)]


def machine_exact():
    rows = []
    # The more-bonus boost as a new player meets it: every line at the first bet.
    for lines, step, more in [(9, 0, False), (9, 0, True)] + [(l, b, False) for l, b in LINES_AND_BETS[1:]]:
        exact = sim("--spins", "1", "--pick-visits", "0", "--lines", str(lines), "--bet-step", str(step),
                    *(["--more-bonus"] if more else []))["exact"]
        rows.append([f"{lines} × {step + 1}{', more bonus' if more else ''}", pct(exact["rtp"]),
                     pct(exact["rtp_with_pick_bonus"])])
    first = sim("--spins", "1", "--pick-visits", "0")["exact"]
    pays = " / ".join(coins(first["pick_bonus_expected_pay"][b], 2) for b in ("1", "2", "3"))
    return (table(["lines × bet per line", "line-win return", "with the pick bonus"], rows) +
            f"\nOne line: a win {one_in(first['line_hit_probability'])}, a big win (over 39 × the bet per line) "
            f"{one_in(first['line_big_win_probability'])}, three chests {one_in(first['bonus_trigger_probability'])}; "
            f"a reel stops on a blank with {first['blank_stop_probability']:.4f}; a bonus turn comes "
            f"{one_in(first['bonus_turns_per_spin'])} spins. A pick bonus visit pays {pays} at bets 1 / 2 / 3 "
            "per line.\n")


def par_sheet():
    runs = [sim("--spins", "200000000", "--seed", "1", *extra) for extra in ([], ["--more-bonus"])]
    head = ["", "simulated", "exact", "more bonus, simulated", "more bonus, exact"]

    def row(what, simulated, exact):
        return [what] + [cell for r in runs for cell in (simulated(r), exact(r["exact"]))]

    ci = lambda r: f"{pct(r['rtp'])} (95 % CI {pct(r['rtp_ci95'][0])} – {pct(r['rtp_ci95'][1])})"
    rows = [
        row("line-win RTP", ci, lambda e: pct(e["rtp"])),
        row("a win", lambda r: pct(r["hit_frequency"], 1) + " of spins",
            lambda e: pct(e["line_hit_probability"], 1) + " of lines"),
        row("big win (> 39 × bet per line)", lambda r: one_in(r["big_win_frequency"]) + " spins",
            lambda e: one_in(e["line_big_win_probability"]) + " lines"),
        row("three chests on the deciding line", lambda r: one_in(r["bonus_trigger_frequency"]) + " spins",
            lambda e: one_in(e["bonus_trigger_probability"])),
        row("bonus anticipation (chests on reels 1 and 2)", lambda r: one_in(r["long_spin_frequency"]) + " spins",
            lambda e: one_in(e["long_spin_probability"])),
        row("bonus turn (the 30-spin offer or three chests)",
            lambda r: one_in(r["bonus_offers"] / r["spins"] + r["bonus_trigger_frequency"]) + " spins",
            lambda e: one_in(e["bonus_turns_per_spin"])),
        row("pick bonus", lambda r: one_in(r["pick_bonuses"] / r["spins"]) + " spins",
            lambda e: one_in(e["pick_bonuses_per_spin"])),
        row("a pick bonus visit pays, at bet 1 / 2 / 3 per line",
            lambda r: " / ".join(coins(r["pick_bonus_expected_pay"][b], 2) for b in "123"),
            lambda e: " / ".join(coins(e["pick_bonus_expected_pay"][b], 0) for b in "123")),
        row("RTP with the pick bonus", lambda r: pct(r["rtp_with_pick_bonus"]),
            lambda e: pct(e["rtp_with_pick_bonus"])),
        row("blank stop, per reel", lambda r: f"{r['blank_stop_probability']:.4f}",
            lambda e: f"{e['blank_stop_probability']:.4f}"),
    ]
    spins = runs[0]["spins"]
    return (f"`zorvella-sim --spins {spins} --seed 1` and the same with `--more-bonus`, 9 lines at bet 1, "
            f"{runs[0]['pick_bonus_visits_per_bet']:,} pick bonus visits a bet; \"exact\" enumerates every "
            "outcome of one line.\n\n" + table(head, rows))


# [SECTION] the lobby's machines side by side

UNLOCK_SPINS = 1500  # a session long enough for a new player to open every machine


def lobby_route():
    """The lobby's machines in its order, with each one's lines, level and spins to reach it when
    every spin is paid: one short session tells them."""
    return sim("--sessions", "1", "--spins-per-session", "1", "--dice-throws", "1", "--threads", "1")["route"]


def opens(machine):
    if machine["level_to_unlock"] <= 1:
        return "from the start"
    return f"level {machine['level_to_unlock']}"


def side_by_side(route, rows):
    return table([""] + [m["machine"] for m in route], [[what] + [cell(m) for m in route] for what, cell in rows])


def machines_exact():
    route = lobby_route()
    exact = {m["machine"]: sim("--machine", m["machine"], "--spins", "1", "--pick-visits", "0")["exact"]
             for m in route}
    e = lambda m: exact[m["machine"]]
    def reach(m):
        spins = m.get("exact_spins_to_reach")  # none: out of reach
        return "never" if spins is None else "—" if spins == 0 else f"{spins:,}"

    rows = [
        ("lines", lambda m: str(m["lines"])),
        ("line-win return at bet 1 / 2 / 3 per line", lambda m: " / ".join(pct(e(m)["rtp_by_bet"][b]) for b in "123")),
        ("a win", lambda m: pct(e(m)["spin_hit_probability"], 1) + " of spins"),
        ("volatility", lambda m: f"{e(m)['return_sd']:.2f}"),
        ("a big win", lambda m: one_in(e(m)["spin_big_win_probability"]) + " spins"),
        ("no paying symbol on the screen", lambda m: pct(e(m)["screen_without_paying_symbol_probability"], 1)),
        ("opens", opens),
        ("spins to open it", reach),
    ]
    return ("Exact, by enumerating every stop of the reels: every line in play at bet 1 per line (the line "
            "return also at bets 2 and 3), and the spins to open each machine for a new player whose every "
            "spin request is paid:\n\n" + side_by_side(route, rows))


def machines_sheet():
    spins = 1_000_000_000
    unlocks = sessions(spins=UNLOCK_SPINS)["route"]
    runs = {m["machine"]: sim("--machine", m["machine"], "--spins", str(spins), "--seed", "1", "--pick-visits", "0")
            for m in unlocks}
    r = lambda m: runs[m["machine"]]
    ci = lambda m: f"{pct(r(m)['rtp'])} ({pct(r(m)['rtp_ci95'][0])} – {pct(r(m)['rtp_ci95'][1])})"

    def reach(m):
        if m["level_to_unlock"] <= 1:
            return "—"
        low, mid, high = (f"{m[f'spins_to_reach_{k}']:,.0f}" for k in ("p10", "median", "p90"))
        return f"{mid} ({low} – {high})"

    rows = [
        ("line-win return (95 % CI)", ci),
        ("a win", lambda m: pct(r(m)["hit_frequency"], 1) + " of spins"),
        ("volatility", lambda m: f"{r(m)['return_sd']:.2f}"),
        ("a big win", lambda m: one_in(r(m)["big_win_frequency"]) + " spins"),
        ("no paying symbol on the screen", lambda m: pct(r(m)["screens_without_paying_symbol"], 1)),
        ("spins to open it: median (10th – 90th percentile)", reach),
    ]
    return (f"`zorvella-sim --machine NAME --spins {spins:,} --seed 1`, every line at bet 1; the spins to open "
            f"each machine from `zorvella-sim --sessions 100000 --spins-per-session {UNLOCK_SPINS:,} --seed 1`:\n\n" +
            side_by_side(unlocks, rows))


def sessions(spins=500, step=0, count=100000):
    return sim("--sessions", str(count), "--spins-per-session", str(spins), "--bet-step", str(step),
               "--seed", "1", "--threads", str(os.cpu_count()))


def sessions_sheet():
    runs = [sessions(step=step) for step in (0, 1, 2)]

    def row(what, cell):
        return [what] + [cell(r) for r in runs]

    rows = [
        row("needed the gift within 50 / 100 / 500 spins", lambda r: " / ".join(
            pct(r[f"ran_out_within_{n}"], 1) for n in (50, 100, 500))),
        row("ended unable to pay a spin (too many coins for the gift)", lambda r: pct(r["ended_below_stake"], 1)),
        row("balance, 10th percentile / median / 90th", lambda r: " / ".join(
            coins(r[k]) for k in ("balance_p10", "balance_median", "balance_p90"))),
        row("a win", lambda r: pct(r["win_share"], 1) + " of spins"),
        row("a big win", lambda r: one_in(r["big_win_share"]) + " spins"),
        row("a bonus game", lambda r: one_in(r["bonus_share"]) + " spins"),
        row("no paying symbol on the screen", lambda r: pct(r["screens_without_paying_symbol"], 1) + " of stops"),
        row("return: lines + bonus games", lambda r: f"{pct(r['return_lines'], 1)} + {pct(r['return_bonuses'], 1)}"),
    ]
    head = ["500 spins"] + [f"bet {r['bet_per_line']:.0f} per line" for r in runs]
    return (f"`zorvella-sim --sessions 100000 --spins-per-session 500 --bet-step B --seed 1`:\n\n" +
            table(head, rows))


def session_lengths():
    rows = []
    for spins, count in ((50, 100000), (100, 100000), (500, 100000), (5000, 10000)):
        r = sessions(spins=spins, count=count)
        rows.append([f"{spins:,} ({count:,} sessions)",
                     " / ".join(coins(r[k]) for k in ("balance_p10", "balance_median", "balance_p90")),
                     f"{r['free_bonuses_per_session']:.2f}"])
    return table(["spins a session", "balance: 10th percentile / median / 90th", "free bonuses a session"], rows)


def session_games():
    r = sessions()
    own = {
        "wheel": wheel_run("paid")["mean"],
        "memory": memory_run()["mean_prize"],
        "race": race_run(600000)["mean_prize"],
        "dice": dice_run()["meanScore"],
    }
    labels = {"pick": "pick bonus", "wheel": "wheel (paid turn)", "memory": "memory game", "dice": "dice",
              "race": "horse race"}
    rows = []
    for key, game in r["games"].items():
        rows.append([labels.get(key, key), one_in(game["visit_share"]) + " spins", coins(game["mean_credited"], 1),
                     coins(own[key], 1) if key in own else "—", pct(game["return"], 1)])
    return (f"The run at bet 1 above, with a pool of {r['dice_throws']:,} dice throws:\n\n" +
            table(["game", "a visit", "credited a visit", "its own simulator", "share of the stake"], rows))


def memory_run():
    return sim("--game", "memory", "--visits", "1000000", "--seed", "1")


def wheel_run(turn):
    return sim("--game", "wheel", "--visits", "1000000", "--seed", "1", "--turn", turn)


def race_run(races, fps=60):
    return sim("--game", "race", "--races", str(races), "--fps", str(fps), "--seed", "1")


def dice_run():
    return sim("--game", "dice", "--throws", "200000", "--seed", "1")


def doubleup_run():
    return sim("--game", "doubleup", "--visits", "1000000", "--seed", "1")


def games_exact():
    memory = sim("--game", "memory", "--visits", "1")["exact"]
    paid = sim("--game", "wheel", "--visits", "1", "--turn", "paid")
    free = sim("--game", "wheel", "--visits", "1", "--turn", "free")
    no_coins = sum(prize["exact"] for prize in free["prizes"] if prize["credit"] <= 0)
    first_red = sim("--game", "doubleup", "--visits", "1")["first_card_red_exact"]
    rows = [
        ["memory game", f"{coins(memory['mean_prize'], 2)} coins",
         f"{memory['mean_cards_turned']:.2f} cards turned on average"],
        ["wheel, free turn", f"{coins(free['exact_mean'], 2)} coins", f"no coins with {pct(no_coins)}"],
        ["wheel, paid turn", f"{coins(paid['exact_mean'], 2)} coins",
         "the price comes off the balance when it wins no coins"],
        ["double-up, collect after one call on red", f"{2 * first_red:.4f} × the stake",
         f"the first card is red with {first_red:.4f}, through every swap of the game's shuffle"],
    ]
    return table(["game", "a visit is worth", "how"], rows)


def memory_sheet():
    r = memory_run()
    rows = [[f"{prize} coins", pct(share), pct(r["exact"]["prize_distribution"][prize])]
            for prize, share in r["prize_distribution"].items()]
    rows.append(["mean prize", f"{r['mean_prize']:.2f} ± {r['mean_prize_ci95']:.2f}", f"{r['exact']['mean_prize']:.2f}"])
    rows.append(["cards turned", f"{r['mean_cards_turned']:.2f}", f"{r['exact']['mean_cards_turned']:.2f}"])
    return f"`zorvella-sim --game memory --visits {r['visits']} --seed 1`:\n\n" + table(
        ["", "simulated", "exact"], rows)


def wheel_sheet():
    rows = []
    for turn in ("free", "paid"):
        r = wheel_run(turn)
        nothing = next(p for p in r["prizes"] if p["credit"] <= 0)
        rows.append([turn, f"{r['mean']:.1f} ± {r['mean_ci95']:.1f}", f"{r['exact_mean']:.2f}",
                     f"{coins(nothing['credit'])} with {pct(nothing['observed'], 1)} (exact {pct(nothing['exact'], 2)})"])
    return "`zorvella-sim --game wheel --visits 1000000 --turn free|paid --seed 1`:\n\n" + table(
        ["turn", "credited a visit, simulated", "exact", "no coins"], rows)


def race_sheet():
    rows = []
    for races, fps in ((600000, 60), (600000, 30), (3000000, 60)):
        r = race_run(races, fps)
        shares = " / ".join(pct(h["first_place"]) for h in r["horses"])
        rows.append([f"`--races {races}{' --fps ' + str(fps) if fps != 60 else ''}`",
                     f"{shares} (standard error {100 * r['first_place_share_error']:.3f})",
                     f"{r['first_place_chi_square']:.2f}"])
    names = " / ".join(h["name"] for h in race_run(600000)["horses"])
    whole = race_run(3000000)
    places = " / ".join(pct(p) for p in whole["place_probability"])
    return (table(["`zorvella-sim --game race`, seed 1", f"first place, {names}", "χ²"], rows) +
            f"\nThe {whole['races']:,} races backing each horse alike: places 1st to 6th {places}; a visit pays "
            f"{coins(whole['mean_prize'], 1)} on average ({whole['mean_prize'] / whole['stake']:.4f} × the stake).\n")


def dice_sheet():
    r = dice_run()
    rows = [[f"die {i + 1}", " / ".join(f"{n:,}" for n in die["faces"]), f"{die['chiSquare']:.1f}",
             pct(die["edgeShare"], 3)] for i, die in enumerate(r["dice"])]
    return (f"`zorvella-sim --game dice --throws {r['throws']} --seed 1`:\n\n" +
            table(["", "faces 1 to 6", "χ² (5 degrees of freedom)", "on an edge"], rows) +
            f"\nMean score {coins(r['meanScore'])} (fair dice 7,000); throws stopped by the 10 s bound or a fall: "
            f"{r['throwsStoppedByRule']}.\n")


def doubleup_sheet():
    r = doubleup_run()
    rows = [[c["collect_after"], f"{c['expected_value']:.3f} ± {c['ci95']:.3f}", f"{c['fair_shuffle_exact']:.3f}",
             f"{s['expected_value']:.3f} ± {s['ci95']:.3f}", f"{s['fair_shuffle_exact']:.3f}"]
            for c, s in zip(r["colour_red"], r["suit_heart"])]
    return (f"`zorvella-sim --game doubleup --visits {r['visits']} --seed 1`, a coin staked:\n\n" +
            table(["collect after", "red (×2)", "fair deck", "Heart (×4)", "fair deck"], rows) +
            f"\nThe first card came red in {pct(r['first_card_red'], 3)} of the visits.\n")


def simulator_speed():
    profile = sim("--spins", "20000000", "--threads", "1", "--profile")["profile"]
    runs = bench("bench_machine", "SimulatorRun")
    race = race_run(600000)
    dice = dice_run()
    doubleup = doubleup_run()
    spin = profile["spin_seconds"]
    rows = [["a spin, outcome mode, one thread (`--profile`)",
             f"{profile['limit_share']:.2f} of the random source's limit: {spin / profile['random_source_seconds_per_spin']:.1f} × "
             f"its {profile['draws_per_spin']:.0f} bare draws; drawing {profile['drawing_seconds_per_spin'] / spin:.2f}, "
             f"line evaluation {profile['evaluation_seconds_per_spin'] / spin:.2f}, counting "
             f"{profile['counting_seconds_per_spin'] / spin:.2f} of the spin"]]
    for mode, label in ((0, "outcome"), (1, "faithful")):
        cells = []
        for threads in (1, 2, 4, 8):
            entry = runs.get(f"SimulatorRun/faithful:{mode}/threads:{threads}")
            if entry and "share" in entry:
                cells.append(f"{threads}: {entry['share']:.2f}" +
                             (f" ({entry['speed-up']:.1f} × one)" if threads > 1 else ""))
        rows.append([f"whole runs, {label} mode (`bench_machine`), threads: share of the limit", "; ".join(cells)])
    rows.append(["a race (`--game race`)", f"{race['rng_draws_per_race']:,.0f} raw draws of a thread "
                 f"({race['threads']} threads)"])
    rows.append(["a dice throw (`--game dice`)", f"{dice['rngDrawsPerThrow']:,.0f} raw draws of a thread "
                 f"({dice['threads']} threads)"])
    rows.append(["a double-up visit (`--game doubleup`)", f"{doubleup['rng_draws_per_visit']:,.0f} raw draws "
                 "(one thread)"])
    return (table(["what", "against the random source, same run"], rows) +
            f"\nThe random source made {profile['draws_per_spin'] / profile['random_source_seconds_per_spin'] / 1e6:,.0f} "
            f"million draws a second on one thread. {machine_line()}\n")


# [SECTION] the services (docs/services.md)

def services_speed():
    out = run("bench_services")
    rows = {}
    for line in out.splitlines():
        cells = line.split()
        if len(cells) == 6 and cells[0] in ("services", "bare") and cells[1].isdigit():
            rows.setdefault(int(cells[1]), {})[cells[0]] = [float(c) for c in cells[2:]]
    table_rows = []
    for connections, kinds in sorted(rows.items()):
        service, bare = kinds["services"], kinds["bare"]
        table_rows.append([connections, f"{service[0] / bare[0]:.2f}", f"{service[1] / bare[1]:.2f}",
                           f"{service[2] / bare[2]:.2f}", f"{bare[0]:,.0f} requests/s", int(service[3])])
    return (table(["connections", "requests/s, × the bare server", "median, × bare", "99th percentile, × bare",
                   "the bare server", "failures"], table_rows) + f"\n{machine_line()}\n")


def leaderboard_load():
    # The benchmark writes its own tables, each row beside its baselines of the same run.
    return run("bench_leaderboard_load").strip() + "\n\n" + machine_line() + "\n"


# [SECTION] the game's own costs (docs/development.md)

def game_speed():
    found = {program: bench(program) for program in
             ("bench_frame", "bench_memory", "bench_wheel", "bench_race", "bench_cards", "bench_dice", "bench_flow",
              "bench_leaderboard_frame")}
    store = run("bench_store", "--benchmark_min_time=0.5")
    window = window_start()
    rows = []

    def against(program, what, name, base, base_label):
        entry, baseline = found[program][name], found[program][base]
        rows.append([what, f"`{program}` {name}", times(micros(entry) / micros(baseline)),
                     f"{base_label} ({micros(baseline):,.1f} µs)" if micros(baseline) < 1000 else
                     f"{base_label} ({micros(baseline) / 1000:,.1f} ms)"])

    bare_frame, bare_start = "a bare frame", "a bare start"
    against("bench_frame", "a frame of the machine while the reels spin", "FrameDuringSpin", "BareFrame", bare_frame)
    against("bench_frame", "start to the machine's first frame", "StartToFirstFrame", "BareStart", bare_start)
    against("bench_flow", "a frame of the lobby", "LobbyFrame", "BareFrame", bare_frame)
    against("bench_flow", "a frame of the consent screen", "ConsentFrame", "BareFrame", bare_frame)
    against("bench_flow", "a fresh install's start to the consent screen", "FreshStartToConsentFrame", "BareStart",
            bare_start)
    against("bench_flow", "a returning player's start through the lobby to the machine",
            "ReturningStartToMachineFrame", "BareStart", bare_start)
    against("bench_memory", "a frame of the memory game while cards turn", "MemoryFrameWithCardsTurning",
            "BareFrame", bare_frame)
    against("bench_wheel", "a frame of the wheel while it spins", "WheelFrameMidSpin", "BareFrame", bare_frame)
    against("bench_race", "a frame of the horse race mid-race", "FrameMidRace", "BareFrame", bare_frame)
    against("bench_race", "a whole race through the race's rules", "WholeRace", "FrameMidRace", "a race frame")
    against("bench_cards", "a frame of the double-up table, ten cards dealt and one flying", "CardTableFrame",
            "BareFrame", bare_frame)
    against("bench_cards", "one card's mesh (the ten of clubs)", "CardMeshBuild/48", "CardTableFrame",
            "a table frame")
    against("bench_dice", "a frame of the dice game with both dice in the air", "FrameMidThrow", "BareFrame",
            bare_frame)
    against("bench_dice", "one physics step of the table, dice in the air", "PhysicsStep", "FrameMidThrow",
            "a dice frame")
    against("bench_leaderboard_frame", "a frame of the leaderboard, name form", "NameFormFrame", "BareFrame",
            bare_frame)
    against("bench_leaderboard_frame", "a frame of the leaderboard, full board", "FullBoardFrame", "BareFrame",
            bare_frame)

    writes = {}
    for line in store.splitlines():
        found_line = re.match(r"(.*) on \S+: \d+ writes, median ([\d.]+) us, p99 ([\d.]+) us, max ([\d.]+) us", line)
        if found_line:
            writes[found_line.group(1)] = [float(found_line.group(i)) for i in (2, 3, 4)]
    bare = writes["bare write and fdatasync (the baseline)"]
    committed = writes["committed setFloat"]
    locked = writes["setFloat while the file is locked (the frame's stall)"]
    baseline = f"a bare synced write ({bare[0]:,.0f} µs)"
    rows.append(["a committed store write, median / 99th percentile", "`bench_store`",
                 f"{times(committed[0] / bare[0])} / {times(committed[1] / bare[0])}", baseline])
    rows.append(["a write while another program holds the lock, median / worst", "`bench_store`",
                 f"{locked[0] / bare[0]:.3f} × / {times(locked[2] / bare[0])}", baseline])
    peak = found["bench_frame"]["SixtySecondsOfPlay"]["peak_MB"]

    text = table(["what", "benchmark", "ratio", "to"], rows) + "\n"
    for line in window.splitlines():
        shown = re.match(r"\s+(game, .*?)\s+[\d.]+ ms\s+([\d.]+) x the bare SDL window", line)
        if shown:
            text += f"- Start to the first frame of a real window, {shown.group(1)}: {shown.group(2)} × a bare SDL program's (`bench_window_start`, under `xvfb-run`).\n"
        switched = re.match(r"\s+((?:first|another) machine, .*?)\s+([\d.]+) ms\s+([\d.]+) x", line)
        if switched:
            text += f"- A tap on a machine in the lobby to its first frame, {switched.group(1)}: {switched.group(3)} × a bare SDL program's start (`bench_window_start`).\n"
    if not window:
        text += "- `bench_window_start` did not run: no real window could be opened here.\n"
    return text + f"- A minute of play at the machine peaks at {peak:.0f} MB of memory (`bench_frame`).\n\n{machine_line()}\n"


def window_start():
    """bench_window_start's lines, on a virtual display where there is none; empty where it cannot run."""
    command = [str(BIN / "bench_window_start"), "--rounds", "9"]
    if not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            return ""
        command = ["xvfb-run", "-a", "-s", "-screen 0 720x1000x24"] + command
    out = run_command(command)
    return "" if "skipped" in out else out


# [SECTION] the pages

WRITERS = {
    "machine-exact": machine_exact,
    "machines-exact": machines_exact,
    "machines": machines_sheet,
    "games-exact": games_exact,
    "par-sheet": par_sheet,
    "sessions": sessions_sheet,
    "session-lengths": session_lengths,
    "session-games": session_games,
    "memory": memory_sheet,
    "wheel": wheel_sheet,
    "race": race_sheet,
    "dice": dice_sheet,
    "doubleup": doubleup_sheet,
    "simulator-speed": simulator_speed,
    "services-speed": services_speed,
    "leaderboard-load": leaderboard_load,
    "game-speed": game_speed,
}
EXACT = {"machine-exact", "machines-exact", "games-exact"}


def main():
    global BIN
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default="build/bin", help="the folder of the built programs")
    parser.add_argument("--only", help="exact: only the parts the rules give exactly; else the parts named, "
                        "with commas between")
    parser.add_argument("--check", action="store_true", help="write nothing; fail where a part differs")
    args = parser.parse_args()
    BIN = Path(args.bin).resolve()
    only = EXACT if args.only == "exact" else set(args.only.split(",")) if args.only else set(WRITERS)
    if only - set(WRITERS):
        sys.exit(f"docs: no part is named {', '.join(sorted(only - set(WRITERS)))}")
    differs = []
    for page in PAGES:
        path = ROOT / page
        text = path.read_text()

        def replace(found):
            name, old = found.group(2), found.group(3)
            if name not in WRITERS:
                sys.exit(f"docs: {page} has a part named {name}, which nothing writes")
            if name not in only:
                return found.group(0)
            print(f"{page}: {name}", file=sys.stderr)
            LOADS.clear()
            new = WRITERS[name]()
            if new != old:
                differs.append((page, name, old, new))
            return found.group(1) + new + found.group(4)

        written = BLOCK.sub(replace, text)
        if not args.check and written != text:
            path.write_text(written)
    if args.check and differs:
        for page, name, old, new in differs:
            print(f"{page}: the part {name} is not what scripts/docs.sh would write now:", file=sys.stderr)
            sys.stderr.writelines(difflib.unified_diff(old.splitlines(True), new.splitlines(True), "page", "now"))
        print("Run bash scripts/docs.sh (or bash scripts/docs.sh exact) and commit the pages.", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
