#!/usr/bin/python3
"""The browser build played in a real browser: headless Chromium, driven through WebDriver,
with a phone's touch screen, on the page zorvella-services serves with its services.

From a fresh profile it answers the consent screen, passes the lobby, spins with a tap and
sees the balance change, reloads and finds the balance kept, takes a win to the double-up
table and back, plays the bonus-spin offer into a bonus game and leaves it with the back
gesture, and checks the console for errors and a screenshot for a finished picture. It prints
(and asserts nothing about) the page's load to first frame, its frame times in a spin and a
dice throw, and the download size as served, beside the desktop's figures when asked for.

Usage: browser_test.py --web build-web/bin --services build-play/bin/zorvella-services
                       [--desktop build/bin] [--shots DIR]
"""
import argparse
import base64
import gzip
import os
import re
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

REFERENCE = (480, 800)
BANNER_POINTS = 50  # the house banner's height in the page's pixels, below the game
PHONE = {"width": 390, "height": 844, "pixelRatio": 3.0, "touch": True}
PHONE_AGENT = ("Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) "
               "Chrome/120.0 Mobile Safari/537.36")

# Buttons, in reference pixels of the 480 x 800 layout.
AGREE, CONTINUE = (137, 602), (240, 736)
LOBBY_FIRST_MACHINE = (111, 113)
SPIN, TROPHY, OFFER_PLAY = (393, 734), (158, 731), (238, 444)
DOUBLE_UP_COLLECT = (351, 720)
RACE_LEAVE = (320, 462)  # the race asks before leaving with no horse backed
SPINS_PER_OFFER = 30
TOTAL_BET = 9  # a fresh player's nine lines at a bet of one
DICE_TABLE = (240, 400)


class Failure(Exception):
    pass


class Checks:
    def __init__(self):
        self.passed, self.failed = 0, 0

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
            print(f"  ok    {name}")
        else:
            self.failed += 1
            print(f"  FAIL  {name} {detail}")
        return ok


def start_services(services, web):
    data = tempfile.mkdtemp(prefix="zv-browser-")
    process = subprocess.Popen(
        [services, "--port", "0", "--web", web, "--db", ":memory:", "--log", os.path.join(data, "services.log")],
        stdout=subprocess.PIPE, text=True)
    line = process.stdout.readline()
    match = re.search(r"listening on (http://\S+)", line)
    if not match:
        process.kill()
        raise Failure(f"zorvella-services did not start: {line!r}")
    return process, match.group(1)


def open_browser():
    options = webdriver.ChromeOptions()
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--autoplay-policy=user-gesture-required",
                 "--user-data-dir=" + tempfile.mkdtemp(prefix="zv-chromium-")]:
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to start as root without it
    options.add_experimental_option("mobileEmulation", {"deviceMetrics": PHONE, "userAgent": PHONE_AGENT})
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    chromium = os.environ.get("CHROMEDRIVER", "/usr/bin/chromedriver")
    return webdriver.Chrome(service=Service(chromium), options=options)


class Page:
    def __init__(self, driver, address):
        self.driver, self.address = driver, address
        self.console = []

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def open(self, query=""):
        started = time.monotonic()
        self.driver.get(self.address + "/" + query)
        self.wait_for("Module.zorvellaPage && Module.zorvellaPage.timing.firstFrame !== null", 60, "a first frame")
        return self.js("return Module.zorvellaPage.timing.firstFrame"), time.monotonic() - started

    def wait_for(self, condition, seconds, what):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                if self.js("return !!(" + condition + ")"):
                    return
            except Exception:
                pass
            time.sleep(0.1)
        raise Failure(f"waited {seconds} s for {what}")

    def file(self, path):
        return base64.b64decode(self.js("return Module.zorvellaPage.readFile(arguments[0])", path))

    def log(self):
        return self.file("/zorvella/data/zorvella.log").decode("utf-8", "replace")

    def scene(self):
        loads = re.findall(r'scene: loading "([^"]+)"', self.log())
        return loads[-1] if loads else None

    def wait_scene(self, name, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.scene() == name:
                self.wait_game_seconds(0.5)  # the scene is built at the end of the frame that loads it
                return
            time.sleep(0.2)
        raise Failure(f"waited {seconds} s for the scene {name}, the last loaded is {self.scene()}")

    def stored(self, key):
        """A key of the store as the page's file holds it (the store checkpoints at each commit)."""
        with tempfile.NamedTemporaryFile(suffix=".db") as copy:
            copy.write(self.file("/zorvella/data/store/prefs.db"))
            copy.flush()
            rows = sqlite3.connect(copy.name).execute("SELECT value FROM prefs WHERE key = ?", (key,)).fetchall()
        return rows[0][0] if rows else None

    def to_page(self, reference):
        """Reference pixels to the page's CSS pixels, as the game letterboxes its layout."""
        css_w, css_h, out_w, out_h = self.js(
            "const c = Module.canvas; return [c.clientWidth, c.clientHeight, c.width, c.height]")
        banner = round(BANNER_POINTS * out_w / css_w) if "banner shown" in self.log() else 0
        area_w, area_h = out_w, out_h - banner
        scale = min(area_w / REFERENCE[0], area_h / REFERENCE[1])
        x = (area_w - REFERENCE[0] * scale) / 2 + reference[0] * scale
        y = (area_h - REFERENCE[1] * scale) / 2 + reference[1] * scale
        return x * css_w / out_w, y * css_h / out_h

    def tap(self, reference):
        x, y = self.to_page(reference)
        point = [{"x": x, "y": y, "id": 1, "radiusX": 4, "radiusY": 4, "force": 1}]
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        self.wait_game_seconds(0.2)  # a few frames, so that each tap is a frame's press of its own

    def key(self, name):
        key = {"t": ("t", "KeyT", 84), "escape": ("Escape", "Escape", 27)}[name]
        for kind in ("keyDown", "keyUp"):
            self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
                "type": kind, "key": key[0], "code": key[1], "windowsVirtualKeyCode": key[2]})
        self.wait_game_seconds(0.2)

    def frames_between(self, start, end):
        """The game's work in each frame, and the time from each frame to the next."""
        frames = [frame for frame in self.js("return Module.zorvellaPage.timing.frames") if start <= frame[0] <= end]
        return [ms for _, ms in frames], [b[0] - a[0] for a, b in zip(frames, frames[1:])]

    def wait_game_seconds(self, seconds, limit=120):
        """Waits for the game's own time to pass: its frames, each counted at most 0.1 s as the
        game's clock counts them, so a slow machine waits longer instead of failing."""
        started = self.now()
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            frames = [at for at, _ in self.js("return Module.zorvellaPage.timing.frames") if at >= started]
            if sum(min(b - a, 100.0) for a, b in zip(frames, frames[1:])) >= seconds * 1000:
                return
            time.sleep(0.2)
        raise Failure(f"the game's clock did not move {seconds} s in {limit} s")

    def now(self):
        return self.js("return performance.now()")

    def collect_console(self):
        self.console += self.driver.get_log("browser")

    def screenshot(self, path):
        self.driver.save_screenshot(path)


def picture_is_finished(path):
    """At least 300 distinct colours, and no colour on more than 60 % of the pixels."""
    from PIL import Image  # Debian's python3-pil, which python3-selenium's users have

    pixels = list(Image.open(path).convert("RGB").getdata())
    counts = {}
    for pixel in pixels:
        counts[pixel] = counts.get(pixel, 0) + 1
    top = max(counts.values()) / len(pixels)
    return len(counts) >= 300 and top <= 0.6, f"{len(counts)} colours, the commonest on {top:.0%} of the pixels"


def served_sizes(address):
    sizes = {}
    for name in ("index.html", "zorvella.js", "zorvella.wasm", "zorvella.data"):
        request = urllib.request.Request(address + "/" + name, headers={"Accept-Encoding": "gzip"})
        with urllib.request.urlopen(request) as answer:
            body = answer.read()
            plain = gzip.decompress(body) if answer.headers.get("Content-Encoding") == "gzip" else body
            sizes[name] = (len(body), len(plain))
    return sizes


def median_ms(values):
    return f"{statistics.median(values):.1f} ms (p90 {sorted(values)[int(len(values) * 0.9)]:.1f}, n {len(values)})" \
        if values else "no frames"


def desktop_figures(desktop):
    """The desktop's figures from its benchmark programs, as they print them."""
    figures = {}
    runs = {
        "frame in a spin": [os.path.join(desktop, "bench_frame"), "--benchmark_filter=FrameDuringSpin"],
        "frame mid-throw": [os.path.join(desktop, "bench_dice"), "--benchmark_filter=FrameMidThrow"],
    }
    for what, command in runs.items():
        if not os.path.exists(command[0]):
            continue
        out = subprocess.run(command, capture_output=True, text=True).stdout
        median = re.search(r"_median\s+(\S+ \S+)", out)
        figures[what] = median.group(1) if median else "not measured"
    start = os.path.join(desktop, "bench_window_start")
    if os.path.exists(start) and os.path.exists("/usr/bin/xvfb-run"):
        out = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 720x1000x24", start, "--rounds", "3"],
                             capture_output=True, text=True).stdout
        figures["window start"] = " / ".join(line.strip() for line in out.splitlines() if "ms" in line) or out.strip()
    return figures


def play(page, checks, shots):
    first_frame, _ = page.open()
    checks.check("the page draws its first frame", first_frame is not None)
    page.wait_scene("GDPR")
    page.tap(AGREE)
    page.tap(CONTINUE)
    page.wait_scene("Lobby")
    page.tap(LOBBY_FIRST_MACHINE)
    page.wait_scene("ZuruduRoz")
    page.wait_game_seconds(1.5)
    before = page.stored("Coins")
    spin_started = page.now()
    page.tap(SPIN)
    page.wait_game_seconds(4)
    spin_frames = page.frames_between(spin_started, page.now())
    after = page.stored("Coins")
    checks.check("a tapped spin changes the balance", before is not None and after != before, f"{before} -> {after}")
    page.screenshot(os.path.join(shots, "machine.png"))
    finished, detail = picture_is_finished(os.path.join(shots, "machine.png"))
    checks.check("the machine's picture is finished", finished, detail)

    page.driver.refresh()
    page.wait_for("Module.zorvellaPage && Module.zorvellaPage.timing.firstFrame !== null", 60, "a first frame")
    page.wait_scene("Lobby")
    checks.check("a reload keeps the balance", page.stored("Coins") == after, f"{after} -> {page.stored('Coins')}")
    page.tap(LOBBY_FIRST_MACHINE)
    page.wait_scene("ZuruduRoz")
    page.wait_game_seconds(1.5)

    # Turbo spins until a win, which the trophy takes to the double-up table and COLLECT brings
    # back, and until the bonus-spin offer, whose PLAY starts the rotation's next game.
    page.key("t")
    rotation = page.stored("BonusGame")
    visited_table, bonus = False, None
    for spin in range(2, 80):
        before = page.stored("Coins")
        page.tap(SPIN)
        page.wait_game_seconds(2.5)
        won = page.stored("Coins") - before != -TOTAL_BET
        if not visited_table and won:
            page.tap(TROPHY)
            page.wait_scene("Blackjack")
            page.screenshot(os.path.join(shots, "double-up.png"))
            page.tap(DOUBLE_UP_COLLECT)
            page.wait_scene("ZuruduRoz")
            visited_table = True
            page.wait_game_seconds(1.5)
        if spin >= SPINS_PER_OFFER:
            page.tap(OFFER_PLAY)
            page.wait_game_seconds(0.5)
            if page.stored("BonusGame") != rotation:
                page.wait_game_seconds(10)  # the bonus spin and the BONUS banner
                bonus = page.scene()
                break
        if visited_table and bonus:
            break
    checks.check("the trophy takes a win to the double-up table and COLLECT brings it back", visited_table)
    checks.check("the bonus-spin offer's PLAY opens a bonus game", bonus not in (None, "ZuruduRoz"),
                 f"last scene {page.scene()}")
    if bonus not in (None, "ZuruduRoz"):
        page.wait_game_seconds(2)
        page.screenshot(os.path.join(shots, "bonus.png"))
        page.js("history.back()")
        if bonus == "HorseRaceGame":
            page.wait_game_seconds(0.5)
            page.tap(RACE_LEAVE)
        page.wait_scene("ZuruduRoz", 60)
        checks.check("the back gesture leaves the bonus game", True)
    return spin_frames


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", required=True)
    parser.add_argument("--services", required=True)
    parser.add_argument("--desktop")
    parser.add_argument("--shots", default=tempfile.mkdtemp(prefix="zv-browser-shots-"))
    args = parser.parse_args()
    os.makedirs(args.shots, exist_ok=True)
    checks = Checks()
    services, address = start_services(args.services, args.web)
    print(f"browser test: the page at {address}/, pictures in {args.shots}")
    driver = open_browser()
    page = Page(driver, address)
    try:
        try:
            spin_frames = play(page, checks, args.shots)
        except Failure as failure:
            checks.check("the play-through", False, str(failure))
            page.screenshot(os.path.join(args.shots, "failed.png"))
            spin_frames = ([], [])
        page.collect_console()

        # A fresh tab on the dice table, for the frames of a throw.
        first_frame, _ = page.open("?scene=demoDice")
        page.wait_game_seconds(1.5)
        throw_started = page.now()
        page.tap(DICE_TABLE)
        page.wait_game_seconds(2)
        throw_frames = page.frames_between(throw_started, page.now())
        page.screenshot(os.path.join(args.shots, "dice.png"))
        page.collect_console()

        # A browser that keeps no storage for the page (as private browsing may): the game plays
        # on in memory and says so.
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                               {"source": "Object.defineProperty(window, 'indexedDB', {value: undefined});"})
        page.open()
        page.wait_scene("GDPR")
        checks.check("without storage the game plays on and says progress cannot be saved",
                     "progress cannot be saved this run" in page.log())
        page.collect_console()
        sizes = served_sizes(address)
    finally:
        driver.quit()
        services.terminate()
        services.wait()

    errors = [entry["message"] for entry in page.console if entry["level"] == "SEVERE"]
    checks.check("no errors on the console", not errors, "\n        ".join(errors))

    print("browser figures (printed, not asserted):")
    print(f"  page load to first drawn frame: {first_frame:.0f} ms")
    for what, (work, intervals) in (("in a spin", spin_frames), ("mid-throw of the dice", throw_frames)):
        print(f"  frame {what}: the game's work {median_ms(work)}; frame to frame {median_ms(intervals)}")
    total = sum(compressed for compressed, _ in sizes.values())
    print(f"  download as served: {total / 1e6:.1f} MB compressed, of which " + ", ".join(
        f"{name} {compressed / 1e6:.2f} MB ({plain / 1e6:.2f} MB plain)" for name, (compressed, plain) in sizes.items()))
    if args.desktop:
        for what, figure in desktop_figures(args.desktop).items():
            print(f"  desktop {what}: {figure}")
    print(f"browser: {checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
