#!/usr/bin/env python3
"""Window placement and the context menu under a real window manager (openbox), where frames are
added after a window is mapped and a window given no position is placed by the manager.

Checks: the browser window and a dialog centred on their first showing, frame included; the view
window shown again where it was closed; the position saved in the settings restored at the next
start; the panes' context menu opening on the right button's release, so that pressing, dragging
onto an item and releasing chooses nothing. Screenshots go to <work>/shots.

usage: placement.py ZORVANE WORK   (under an X server, e.g. xvfb-run -a)
"""
import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

# The X helpers the other end-to-end runs use.
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "session"))
from xdriver import Failure, visible_window, wait_for, write_bmp, xdo  # noqa: E402

BROWSER = "Ｚｏｒｖａｎｅ　ver.101"
VIEW = "View Form"
ABOUT = "ﾊﾞｰｼﾞｮﾝ情報"
CLIENT_HEIGHT = 294  # the browser window's client area, below its menu bar
PANE_1 = (171, 32)  # the middle of pane 1 in the browser's client area
TOLERANCE = 1  # pixels: an odd leftover splits unevenly
COLOUR = (220, 30, 30)


def run(*args):
    return subprocess.run([*map(str, args)], check=False, capture_output=True,
                          text=True).stdout.strip()


def screen_size():
    out = run("xwininfo", "-root")
    width = int(re.search(r"Width: (\d+)", out).group(1))
    height = int(re.search(r"Height: (\d+)", out).group(1))
    return width, height


def client(window):
    """The client area's absolute place and size."""
    out = run("xwininfo", "-id", window)
    values = [int(re.search(pattern, out).group(1)) for pattern in (
        r"Absolute upper-left X:\s+(-?\d+)", r"Absolute upper-left Y:\s+(-?\d+)",
        r"Width: (\d+)", r"Height: (\d+)")]
    return tuple(values)


def frame_extents(window):
    out = run("xprop", "-id", window, "_NET_FRAME_EXTENTS")
    match = re.search(r"= (\d+), (\d+), (\d+), (\d+)", out)
    return tuple(int(v) for v in match.groups()) if match else None


def frame(window):
    """The window's outer rectangle, frame included, once the window manager has framed it."""
    extents = wait_for(f"the frame of window {window}", lambda: frame_extents(window), 10)
    left, right, top, bottom = extents
    x, y, width, height = client(window)
    return x - left, y - top, width + left + right, height + top + bottom


def settled(window):
    """The client's place once it has stopped moving (the window manager and a re-centring)."""
    last = None
    for _ in range(30):
        now = client(window)
        if now == last:
            return now
        last = now
        time.sleep(0.3)
    return last


def expect_centred(window, what):
    settled(window)
    x, y, width, height = frame(window)
    screen_width, screen_height = screen_size()
    want = ((screen_width - width) // 2, (screen_height - height) // 2)
    if abs(x - want[0]) > TOLERANCE or abs(y - want[1]) > TOLERANCE:
        raise Failure(f"{what}: frame at {(x, y)} size {(width, height)}, centred is {want}")


def pixel(x, y):
    out = run("import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-")
    match = re.search(r"\((\d+),(\d+),(\d+)", out.splitlines()[-1])
    return tuple(int(v) for v in match.groups())


def key(window, *names):
    xdo("windowactivate", "--sync", window)
    for name in names:
        xdo("key", "--clearmodifiers", name)
        time.sleep(0.3)


class Program:
    def __init__(self, binary, work):
        self.binary = binary
        self.work = work
        self.process = None
        self.step = 0

    def shot(self, label):
        self.step += 1
        run("import", "-window", "root", self.work / "shots" / f"{self.step:02d}-{label}.png")

    def start(self):
        env = dict(os.environ, XDG_CONFIG_HOME=str(self.work / "config"), QT_QPA_PLATFORM="xcb")
        self.process = subprocess.Popen([self.binary], cwd=self.work / "pictures", env=env)
        self.browser = wait_for("the browser window", lambda: visible_window(BROWSER))
        settled(self.browser)

    def at(self, cx, cy):
        """Screen point of a client point of the browser window."""
        x, y, _, height = client(self.browser)
        return x + cx, y + height - CLIENT_HEIGHT + cy

    def hive(self):
        path = self.work / "config" / "zorvane" / "registry-HKCU.txt"
        return path.read_text(encoding="utf-8", errors="replace") if path.exists() else ""

    def quit(self):
        key(self.browser, "alt+f", "e")
        box = wait_for("the confirmation", lambda: visible_window("確認"))
        key(box, "Return")
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after the confirmation")


def first_showings(p):
    p.start()
    p.shot("browser")
    expect_centred(p.browser, "the browser window")
    key(p.browser, "alt+h", "v")  # バージョン情報
    about = wait_for("the About box", lambda: visible_window(ABOUT))
    p.shot("about")
    expect_centred(about, "the About box")
    key(about, "Return")
    wait_for("the About box to close", lambda: not visible_window(ABOUT), 5)


def context_menu_opens_on_release(p):
    x, y = p.at(*PANE_1)
    xdo("mousemove", "--sync", x, y)
    xdo("mousedown", 3)
    time.sleep(0.4)
    p.shot("right-button-down")
    # Onto where the menu's first item, 拡大表示, lies when the menu opens at the press.
    xdo("mousemove", "--sync", x + 20, y + 10)
    time.sleep(0.3)
    xdo("mouseup", 3)
    time.sleep(1.0)
    p.shot("right-button-up")
    if visible_window(VIEW):
        raise Failure("pressing, dragging onto 拡大表示 and releasing enlarged the picture")
    # The menu is open now, at the release: its access key chooses 拡大表示.
    xdo("key", "v")
    wait_for("the view window from the menu opened on the release", lambda: visible_window(VIEW))


def view_window_comes_back(p):
    view = wait_for("the view window", lambda: visible_window(VIEW))
    settled(view)
    xdo("windowmove", "--sync", view, 551, 141)
    before = settled(view)
    p.shot("view-moved")
    key(view, "alt+F4")
    wait_for("the view window to close", lambda: not visible_window(VIEW), 5)
    x, y = p.at(*PANE_1)
    xdo("mousemove", "--sync", x, y)
    xdo("click", "--repeat", 2, "--delay", 80, 1)
    view = wait_for("the view window again", lambda: visible_window(VIEW))
    after = settled(view)
    p.shot("view-again")
    if after[:2] != before[:2]:
        raise Failure(f"the view window came back at {after[:2]}, it was closed at {before[:2]}")
    key(view, "alt+F4")
    wait_for("the view window to close", lambda: not visible_window(VIEW), 5)


def stored_position(p):
    xdo("windowmove", "--sync", p.browser, 120, 90)
    settled(p.browser)
    saved = frame(p.browser)[:2]
    key(p.browser, "alt+e", "s")  # 設定の保存
    time.sleep(0.5)
    hive = p.hive()
    for name, value in (("x", saved[0]), ("y", saved[1])):
        if f'"{name}"=dword:{value:08x}' not in hive:
            raise Failure(f"{name} = {value}, the frame's place, is not in the settings:\n{hive}")
    p.quit()
    p.start()
    p.shot("restarted")
    again = frame(p.browser)[:2]
    if again != saved:
        raise Failure(f"the browser window opened at {again}, it was saved at {saved}")
    p.quit()


def start_window_manager():
    manager = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    wait_for("openbox", lambda: "window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"))
    return manager


def main():
    binary, work = Path(sys.argv[1]), Path(sys.argv[2])
    shutil.rmtree(work, ignore_errors=True)
    (work / "pictures").mkdir(parents=True)
    (work / "shots").mkdir()
    (work / "config").mkdir()
    for index in range(3):
        write_bmp(work / "pictures" / f"pic{index + 1:02d}.bmp", 300, 200, COLOUR)
    manager = start_window_manager()
    program = Program(binary, work)
    try:
        first_showings(program)
        context_menu_opens_on_release(program)
        view_window_comes_back(program)
        stored_position(program)
    except Failure as failure:
        program.shot("failure")
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        if program.process and program.process.poll() is None:
            program.process.kill()
        manager.terminate()
        manager.wait()
    print(f"placement passed; screenshots in {work / 'shots'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
