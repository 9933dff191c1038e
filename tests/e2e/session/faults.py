#!/usr/bin/env python3
"""The real program against the faults the world brings, on an X server, with its real boxes.

Scenarios, one per run:
  broken-pictures    started in a folder of every broken sample and a few good pictures: the
                     first page fails while the splash is up. Every box is answered, every page
                     turned with clicks into the scroll bar, then the program quits through the
                     confirmation.
  deleted-folder     started in a folder deleted just before.
  unreadable-folder  started, as an unprivileged user, in a folder it may enter but not list, and
                     in one it may not even enter.
  start-argument     `zorvane FOLDER` and `zorvane FILE` started from another folder show that
                     folder's first page; a missing path is reported and the program starts as
                     without it.
Every run ends through the confirmation with exit code 0 and no sanitizer report.

usage: faults.py SCENARIO ZORVANE WORK [SAMPLES]
The X server must let any local user in (xvfb-run -s "-ac ..."): the unprivileged run has no
access to the invoking user's X authority file. Exit code 77: skipped.
"""
import math
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

from xdriver import (Failure, click, expect_pixel, geometry, keys, visible_window, wait_for,
                     write_bmp, xdo)

BROWSER = "Ｚｏｒｖａｎｅ　ver.101"
BOX = "zorvane"  # failure boxes and the standard error display carry the program's name
CONFIRMATION = "確認"
CLIENT_HEIGHT = 294
PANE1 = (171, 32)  # client point inside pane 1
TROUGH_BELOW_THUMB = (448, 228)  # the scroll bar's trough just above its down arrow
SLOTS = 12
LISTED = {".bmp", ".ico", ".wmf", ".emf", ".jpg", ".jpe", ".gif", ".tif", ".pic", ".p2",
          ".mag", ".q4", ".pi"}
SKIP = 77

# A box is taken as the last of a burst when no other follows within this time (seconds); a
# build with sanitizers decodes several times slower.
QUIET = 2.5
# Seconds the browser window may take to appear, boxes answered meanwhile.
STARTUP = 120
# More boxes than this for one page turn mean the scroll bar steps on by itself.
MAX_BOXES_PER_TURN = 2 * SLOTS
# CPU seconds the program may use while nothing happens for IDLE seconds.
IDLE = 3.0
MAX_IDLE_CPU = 0.5

SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")

GOOD_COLOURS = [(220, 30, 30), (30, 160, 30), (30, 30, 220), (220, 220, 30)]
HOME_COLOUR = (90, 90, 90)


class Skip(Exception):
    pass


class Program:
    """One run of the program, its output in a log file of the work folder."""

    def __init__(self, command, work, name, env_extra=None):
        self.log_path = work / f"{name}.log"
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=str(work / "config"),
                   XDG_RUNTIME_DIR=str(work / "runtime"))
        env.update(env_extra or {})
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(command, env=env, stdout=log,
                                            stderr=subprocess.STDOUT)
        self.browser = None

    def log(self):
        return self.log_path.read_text(encoding="utf-8", errors="replace")

    def check_alive(self):
        if self.process.poll() is not None:
            raise Failure(f"the program ended by itself (exit code {self.process.returncode}):\n"
                          + self.log()[-3000:])

    def answer_boxes(self, until_browser=False, limit=None):
        """Presses Return on every box until none has come for QUIET seconds (and the browser
        window is up, when asked); returns how many boxes there were."""
        seen = []
        last = started = time.monotonic()
        while True:
            self.check_alive()
            if until_browser and not self.browser and time.monotonic() - started > STARTUP:
                raise Failure(f"the browser window did not appear within {STARTUP} s")
            boxes = xdo("search", "--onlyvisible", "--name", f"^{BOX}$").split()
            for box in boxes:
                if box not in seen:
                    seen.append(box)
                    last = time.monotonic()
            if limit is not None and len(seen) > limit:
                raise Failure(f"{len(seen)} boxes for one step: something runs on by itself")
            if boxes:
                # The newest box is the one in front; one behind it waits for it.
                newest = max(boxes, key=seen.index)
                keys(newest, "Return")
                continue
            if until_browser and not self.browser:
                self.browser = visible_window(BROWSER)
            ready = self.browser or not until_browser
            if ready and time.monotonic() - last > QUIET:
                return len(seen)
            time.sleep(0.1)

    def client_point(self, cx, cy):
        x, y, _, height = geometry(self.browser)
        return x + cx, y + height - CLIENT_HEIGHT + cy

    def cpu_seconds(self):
        fields = Path(f"/proc/{self.process.pid}/stat").read_text().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def expect_idle(self):
        before = self.cpu_seconds()
        time.sleep(IDLE)
        used = self.cpu_seconds() - before
        if used > MAX_IDLE_CPU:
            raise Failure(f"the program used {used:.2f} s of CPU in {IDLE} s of nothing")
        if visible_window(BOX):
            raise Failure("a box opened while nothing happened")

    def quit(self):
        keys(self.browser, "alt+f", "e")
        box = wait_for("the confirmation", lambda: visible_window(CONFIRMATION))
        keys(box, "Return")
        try:
            code = self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure("the program did not end after the confirmation")
        log = self.log()
        for mark in SANITIZER_MARKS:
            if mark in log:
                raise Failure(f"sanitizer report ({mark}):\n{log[-6000:]}")
        if code != 0:
            raise Failure(f"exit code {code}:\n{log[-3000:]}")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def prepare(work):
    shutil.rmtree(work, ignore_errors=True)
    for folder in ("config", "runtime"):
        (work / folder).mkdir(parents=True)
    (work / "runtime").chmod(0o700)


def broken_samples(samples):
    """The files the sample list tags as broken, by their paths."""
    manifest = samples / "MANIFEST.tsv"
    if not manifest.exists():
        raise Skip(f"no sample pictures at {samples}")
    paths = []
    for line in manifest.read_text(encoding="utf-8").splitlines()[1:]:
        fields = line.split("\t")
        if len(fields) > 8 and fields[8].startswith("BROKEN"):
            paths.append(samples / fields[0])
    return paths


def broken_pictures(program, work, samples):
    folder = work / "pictures"
    folder.mkdir()
    # The broken files come first in the list, so that the first page fails at start-up.
    for index, path in enumerate(broken_samples(samples)):
        shutil.copyfile(path, folder / f"a{index:02d}-{path.name}")
    for index, colour in enumerate(GOOD_COLOURS):
        write_bmp(folder / f"z{index:02d}-good.bmp", 30, 20, colour)
    listed = sum(1 for p in folder.iterdir() if p.suffix.lower() in LISTED)
    os.chdir(folder)
    run = Program([program], work, "broken-pictures")
    try:
        first = run.answer_boxes(until_browser=True)
        if first == 0:
            raise Failure("no failure box on the first page of broken pictures")
        turns = math.ceil((listed - 1) / SLOTS)
        for turn in range(turns):
            click(*run.client_point(*TROUGH_BELOW_THUMB))
            boxes = run.answer_boxes(limit=MAX_BOXES_PER_TURN)
            print(f"page turn {turn + 1} of {turns}: {boxes} boxes")
        run.expect_idle()
        run.quit()
    finally:
        run.stop()
    print(f"{listed} files listed, {first} boxes on the first page, {turns} pages turned")


def deleted_folder(program, work, _samples):
    folder = work / "gone"
    folder.mkdir()
    # The shell enters the folder, removes it and becomes the program there.
    command = ["sh", "-c", 'cd "$0" && rmdir "$0" && exec "$@"', str(folder), program]
    run = Program(command, work, "deleted-folder")
    try:
        boxes = run.answer_boxes(until_browser=True)
        if boxes != 1:
            raise Failure(f"{boxes} boxes instead of the one folder error")
        run.expect_idle()
        run.quit()
    finally:
        run.stop()


def unprivileged_prefix(work):
    """The command prefix that runs the program as an unprivileged user, with folders it may
    write; empty when the tests do not run as root."""
    if os.geteuid() != 0:
        return [], {}
    if not shutil.which("setpriv"):
        raise Skip("setpriv is not installed")
    import pwd
    nobody = pwd.getpwnam("nobody")
    home = work / "nobody"
    home.mkdir()
    for folder in (home, work / "runtime"):
        os.chown(folder, nobody.pw_uid, nobody.pw_gid)
    prefix = ["setpriv", f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}",
              "--clear-groups"]
    return prefix, {"HOME": str(home), "XDG_CONFIG_HOME": str(home)}


def unreadable_folder(program, work, _samples):
    prefix, env = unprivileged_prefix(work)
    work.chmod(0o755)
    # Mode 311: entered but not listed; mode 0: not even entered. The shell enters the folder
    # first, then takes the rights away and becomes the program there.
    for mode in (0o311, 0o000):
        folder = work / f"locked-{mode:o}"
        folder.mkdir()
        write_bmp(folder / "a.bmp", 30, 20, GOOD_COLOURS[0])
        command = ["sh", "-c", f'cd "$0" && chmod {mode:o} . && exec "$@"', str(folder),
                   *prefix, program]
        run = Program(command, work, f"unreadable-{mode:o}", env)
        try:
            boxes = run.answer_boxes(until_browser=True)
            if boxes != 1:
                raise Failure(f"mode {mode:o}: {boxes} boxes instead of the one folder error")
            run.expect_idle()
            run.quit()
        finally:
            run.stop()
            folder.chmod(0o755)
        print(f"mode {mode:o}: one folder error, normal end")


def start_argument(program, work, _samples):
    pictures = work / "pictures"
    home = work / "home"
    pictures.mkdir()
    home.mkdir()
    for index, colour in enumerate(GOOD_COLOURS):
        write_bmp(pictures / f"pic{index + 1:02d}.bmp", 30, 20, colour)
    write_bmp(home / "home.bmp", 30, 20, HOME_COLOUR)
    cases = [
        ("a folder", str(pictures), 0, GOOD_COLOURS[0]),
        ("a file", str(pictures / "pic03.bmp"), 0, GOOD_COLOURS[0]),
        ("a missing path", str(work / "missing" / "pic.bmp"), 1, HOME_COLOUR),
    ]
    os.chdir(home)
    for name, argument, errors, colour in cases:
        run = Program([program, argument], work, "argument-" + name.replace(" ", "-"))
        try:
            boxes = run.answer_boxes(until_browser=True)
            if boxes != errors:
                raise Failure(f"{name}: {boxes} boxes instead of {errors}")
            expect_pixel(run.client_point(*PANE1), colour, f"{name}: pane 1")
            run.quit()
        finally:
            run.stop()
        print(f"{name}: pane 1 shows the expected folder's first picture")


SCENARIOS = {
    "broken-pictures": broken_pictures,
    "deleted-folder": deleted_folder,
    "unreadable-folder": unreadable_folder,
    "start-argument": start_argument,
}


def main():
    scenario, program, work = sys.argv[1], os.path.realpath(sys.argv[2]), Path(sys.argv[3])
    samples = Path(sys.argv[4]) if len(sys.argv) > 4 else None
    for tool in ("xdotool", "import"):
        if not shutil.which(tool):
            print(f"SKIP: {tool} is not installed")
            return SKIP
    prepare(work)
    try:
        SCENARIOS[scenario](program, work, samples)
    except Skip as skip:
        print(f"SKIP: {skip}")
        return SKIP
    except Failure as failure:
        subprocess.run(["import", "-window", "root", str(work / "failure.png")], check=False)
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    print(f"{scenario} passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
