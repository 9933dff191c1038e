"""Driving the real program on an X server as a person does: windows found by their titles,
keys and clicks through xdotool, pixels read back from the screen with ImageMagick's import."""
import re
import struct
import subprocess
import time


class Failure(Exception):
    pass


def write_bmp(path, width, height, colour):
    r, g, b = colour
    stride = (width * 3 + 3) & ~3
    row = bytes([b, g, r]) * width + b"\0" * (stride - width * 3)
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    path.write_bytes(header + info + pixels)


def xdo(*args):
    # A window that goes away under a waiting command must not hang the test.
    try:
        return subprocess.run(["xdotool", *map(str, args)], check=False, capture_output=True,
                              text=True, timeout=20).stdout.strip()
    except subprocess.TimeoutExpired:
        return ""


def wait_for(what, predicate, seconds=15.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise Failure(f"timed out waiting for {what}")


def visible_window(name):
    ids = xdo("search", "--onlyvisible", "--name", "^" + re.escape(name) + "$").split()
    return ids[-1] if ids else None


def geometry(window):
    out = xdo("getwindowgeometry", "--shell", window)
    values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def click(x, y, repeat=1):
    xdo("mousemove", "--sync", x, y)
    xdo("click", "--repeat", repeat, "--delay", 80, 1)
    time.sleep(0.3)


def keys(window, *names):
    xdo("windowfocus", "--sync", window)
    for name in names:
        xdo("key", "--clearmodifiers", name)
        time.sleep(0.3)


def expect_pixel(point, colour, what):
    """Waits for the screen to show `colour` at `point`: a slow machine paints late."""
    try:
        wait_for(what, lambda: pixel(*point) == colour, 10)
    except Failure:
        raise Failure(f"{what}: {pixel(*point)} instead of {colour}")


def pixel(x, y):
    out = subprocess.run(["import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8",
                          "txt:-"],
                         check=True, capture_output=True, text=True).stdout
    match = re.search(r"\((\d+),(\d+),(\d+)", out.splitlines()[-1])
    return tuple(int(v) for v in match.groups())
