"""The about box under a window manager that draws title bars, as on a desktop: its frame stands
centred over the main window's frame. (Bare Xvfb draws no frames, so there the test could not
fail.)"""
import os, shutil, subprocess, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import *


def geometry(wid):
    """(x, y, width, height) of the X window wid on the screen."""
    out = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
    value = {line.split(":")[0].strip(): line.split(":")[1].strip() for line in out.splitlines()
             if ":" in line}
    return tuple(int(value[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                         "Width", "Height"))


def frame(wid):
    """The rectangle of the frame the window manager put around the window wid."""
    tree = subprocess.run(["xwininfo", "-id", wid, "-tree"], capture_output=True, text=True).stdout
    parent = next(l.split()[3] for l in tree.splitlines() if "Parent window id" in l)
    return geometry(parent)


def visible_window(title):
    """The X window showing that title (xdotool's pattern does not take every script's letters)."""
    return next((w for w in xdo("search", "--onlyvisible", "--name", ".").split()
                 if xdo("getwindowname", w) == title), None)


def doubled_centre(rect):
    x, y, w, h = rect
    return 2 * x + w, 2 * y + h


class AboutBox(LeveloraTest):
    def setUp(self):
        super().setUp()
        if not shutil.which("openbox"):
            self.fail("openbox is missing (run scripts/setup)")
        wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        self.addCleanup(wm.wait)
        self.addCleanup(wm.terminate)
        wait(lambda: "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout,
            START_TIMEOUT, "the window manager")

    def test_its_frame_stands_centred_over_the_main_windows_frame(self):
        self.start()
        main = focus_window("Levelora")
        key("alt+h")
        self.app.find("menu item", "バージョン情報(A)...",
                      pred=lambda a: has_state(a, pyatspi.STATE_SHOWING))
        key("a")
        self.app.window("バージョン情報", START_TIMEOUT)
        box = wait(lambda: visible_window("バージョン情報"), TIMEOUT, "the box's X window")
        # The manager frames the box once it is mapped.
        box_frame = wait(lambda: frame(box) if frame(box) != geometry(box) else None, TIMEOUT,
                         "the box's frame")
        main_frame = frame(main)
        self.assertGreaterEqual(box_frame[3] - geometry(box)[3], 10, "no title bar to tell by")
        dx, dy = (b - m for b, m in zip(doubled_centre(box_frame), doubled_centre(main_frame)))
        # Within a pixel across; down, the box's fixed size spares it the main window's resize
        # handle, a few pixels along the bottom.
        self.assertLessEqual(abs(dx), 2, f"box {box_frame}, main window {main_frame}")
        self.assertLessEqual(abs(dy), 6, f"box {box_frame}, main window {main_frame}")
        key("Escape")
        self.app.gone("dialog", "バージョン情報")


if __name__ == "__main__":
    main()
