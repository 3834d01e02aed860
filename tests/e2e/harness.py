"""Drives the real program under `desk`: starts it with a private home, reads its accessibility
tree, types and clicks with xdotool, takes screenshots. Runs with Debian's /usr/bin/python3.

Every wait is for a condition, bounded by a timeout that leaves room for a loaded machine."""
import os, shutil, signal, subprocess, sys, tempfile, time, unittest
import warnings
warnings.simplefilter("ignore", DeprecationWarning)
warnings.simplefilter("ignore", ResourceWarning)
import pyatspi
from gi.repository import GLib

# Long enough for a start on a busy two-core machine, short enough that a hang fails soon.
START_TIMEOUT = 30
TIMEOUT = 10


def pump():
    """Lets the accessibility events that arrived so far update the cached tree."""
    ctx = GLib.MainContext.default()
    while ctx.iteration(False):
        pass


def wait(fn, timeout=TIMEOUT, what="condition"):
    end = time.monotonic() + timeout
    while True:
        pump()
        try:
            last = fn()
        except Exception:
            last = None
        if last:
            return last
        if time.monotonic() > end:
            raise TimeoutError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.05)


def settle(fn, expected, timeout=TIMEOUT):
    """fn()'s value as soon as it equals expected, or its last value when the time is up, for
    the test's assertion to show."""
    seen = [None]

    def equal():
        seen[0] = fn()
        return seen[0] == expected

    try:
        wait(equal, timeout)
    except TimeoutError:
        pass
    return seen[0]


class App:
    """The running program, found on the accessibility bus by its application name."""

    def __init__(self, argv, env, cwd=None, name="Levelora"):
        # The registry is asked once before the program starts, so that it is up and hears the
        # program announce itself.
        wait(lambda: pyatspi.Registry.getDesktop(0) is not None, TIMEOUT, "the accessibility registry")
        self.proc = subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT)
        self.name = name
        self.acc = wait(self._find_app, START_TIMEOUT, f"{name} on the accessibility bus")

    def _find_app(self):
        if self.proc.poll() is not None:
            raise RuntimeError(f"the program ended at start with code {self.proc.returncode}")
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and a.name == self.name:
                return a
        return None

    def alive(self):
        return self.proc.poll() is None

    def stop(self, grace=5):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(grace)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        out = self.proc.stdout.read().decode(errors="replace")
        self.proc.stdout.close()
        return out

    def wait_exit(self, timeout=TIMEOUT):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"the program did not end within {timeout} s")

    # --- the tree ----------------------------------------------------------------------------
    def nodes(self, root=None, maxdepth=40):
        out = []

        def walk(a, depth):
            if a is None or depth > maxdepth:
                return
            out.append(a)
            try:
                n = a.childCount
            except Exception:
                return
            for i in range(n):
                try:
                    walk(a.getChildAtIndex(i), depth + 1)
                except Exception:
                    pass

        walk(root or self.acc, 0)
        return out

    def find_all(self, role=None, name=None, root=None, pred=None):
        found = []
        for a in self.nodes(root):
            try:
                if role and a.getRoleName() != role:
                    continue
                if name is not None and a.name != name:
                    continue
                if pred and not pred(a):
                    continue
                found.append(a)
            except Exception:
                pass
        return found

    def find(self, role=None, name=None, root=None, pred=None, timeout=TIMEOUT):
        return wait(lambda: (self.find_all(role, name, root, pred) or [None])[0], timeout,
                    f"{role or 'node'} {name!r}")

    def gone(self, role=None, name=None, root=None, timeout=TIMEOUT):
        wait(lambda: not self.find_all(role, name, root), timeout, f"{role} {name!r} to go")

    def window(self, title, timeout=TIMEOUT):
        """A top-level window of the program on the screen (a dialog, the loupe) by its title;
        the program keeps some dialogs for the whole run, hidden between uses."""
        return wait(lambda: next((w for w in self.top_levels() if w.name == title
                                  and has_state(w, pyatspi.STATE_SHOWING)), None),
                    timeout, f"window {title!r}")

    def top_levels(self):
        return [self.acc.getChildAtIndex(i) for i in range(self.acc.childCount)]

    def dump(self, root=None):
        lines = []

        def walk(a, depth):
            try:
                lines.append("  " * depth + f'{a.getRoleName()} "{a.name}" [{flags(a)}]')
                for i in range(a.childCount):
                    walk(a.getChildAtIndex(i), depth + 1)
            except Exception as ex:
                lines.append("  " * depth + f"ERR {ex}")

        walk(root or self.acc, 0)
        return "\n".join(lines)


def flags(a):
    st = a.getState()
    names = []
    for s, n in ((pyatspi.STATE_ENABLED, "enabled"), (pyatspi.STATE_CHECKED, "checked"),
                 (pyatspi.STATE_ACTIVE, "active"), (pyatspi.STATE_SHOWING, "showing"),
                 (pyatspi.STATE_FOCUSED, "focused"), (pyatspi.STATE_SELECTED, "selected")):
        if st.contains(s):
            names.append(n)
    return ",".join(names)


def has_state(a, state):
    return a.getState().contains(state)


def enabled(a):
    return has_state(a, pyatspi.STATE_ENABLED)


def text(a):
    try:
        return a.queryText().getText(0, -1)
    except Exception:
        return a.name


def press(a, action=0):
    a.queryAction().doAction(action)


# --- input and pictures -------------------------------------------------------------------------
def xdo(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True).stdout.strip()


def key(*combos):
    for c in combos:
        xdo("key", "--clearmodifiers", c)


def type_text(s):
    xdo("type", "--clearmodifiers", "--delay", "20", s)


def click(x, y, button=1, repeat=1):
    xdo("mousemove", "--sync", x, y)
    xdo("click", "--repeat", repeat, "--delay", "80", button)


def focus_window(title, timeout=TIMEOUT):
    """Gives the visible top-level window with that exact title the keyboard focus (bare Xvfb has
    no window manager to do it)."""
    def found():
        ids = xdo("search", "--onlyvisible", "--name", f"^{title}$").split()
        return ids[-1] if ids else None
    wid = wait(found, timeout, f"X window {title!r}")
    xdo("windowfocus", "--sync", wid)
    return wid


def screenshot(path):
    subprocess.run(["import", "-window", "root", path], check=False)
    return path


def extents(a):
    """Screen rectangle (x, y, w, h) of an accessible."""
    e = a.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def centre(a):
    x, y, w, h = extents(a)
    return x + w // 2, y + h // 2


# --- the test case ------------------------------------------------------------------------------
class LeveloraTest(unittest.TestCase):
    """Each test starts the program with its own empty home, so the settings file and the
    documents folder are the test's own. On a failure the screen and the tree are kept beside
    the build for a look."""

    program = os.environ.get("LEVELORA", "build/app/levelora")
    artefacts = os.environ.get("LEVELORA_E2E_OUT", tempfile.gettempdir())

    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="levelora-e2e-")
        self.addCleanup(shutil.rmtree, self.home, True)
        self.docs = os.path.join(self.home, "Documents")
        os.makedirs(self.docs)
        self.work = os.path.join(self.home, "pictures")
        os.makedirs(self.work)

    def env(self):
        e = {k: v for k, v in os.environ.items() if not k.startswith("QT_QPA")}
        e.update(HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                 LANG="ja_JP.UTF-8", QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        return e

    def start(self, *args):
        # The dialogs start in the working folder when they have no folder of their own yet.
        self.app = App([os.path.abspath(self.program), *args], self.env(), cwd=self.work)
        self.addCleanup(self._stop, self.app)
        self.main = self.app.window("Levelora", START_TIMEOUT)
        focus_window("Levelora")
        return self.app

    def _stop(self, app):
        if self._failed() and app.alive():
            name = self.id().split(".")[-1]
            os.makedirs(self.artefacts, exist_ok=True)
            shot = screenshot(os.path.join(self.artefacts, f"{name}.png"))
            try:
                tree = app.dump()
            except Exception as ex:
                tree = f"(no tree: {ex})"
            print(f"\n--- {name}: screen in {shot}; the program's tree:\n{tree}", file=sys.stderr)
        out = app.stop()
        if out.strip() and self._failed():
            print(f"--- the program's output:\n{out}", file=sys.stderr)

    def _failed(self):
        outcome = getattr(self, "_outcome", None)
        result = getattr(outcome, "result", None)
        if result is None:
            return True
        return any(t is self for t, _ in result.failures + result.errors)

    def pdf_viewer(self):
        """Makes the desktop's application for PDF documents one that writes down what it was
        given, in self.opened; the environment must point XDG_DATA_HOME into the home."""
        self.opened = os.path.join(self.home, "opened.txt")
        apps = os.path.join(self.home, ".local", "share", "applications")
        os.makedirs(apps)
        viewer = os.path.join(self.home, "viewer")
        with open(viewer, "w") as f:
            f.write(f'#!/bin/sh\necho "$1" >> {self.opened}\n')
        os.chmod(viewer, 0o755)
        with open(os.path.join(apps, "viewer.desktop"), "w") as f:
            f.write(f"[Desktop Entry]\nType=Application\nName=Viewer\nExec={viewer} %f\n"
                    "MimeType=application/pdf;\n")
        os.makedirs(os.path.join(self.home, ".config"), exist_ok=True)
        with open(os.path.join(self.home, ".config", "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\napplication/pdf=viewer.desktop\n")

    @property
    def settings_file(self):
        return os.path.join(self.docs, "Levelora", "Levelora.ini")

    def picture(self, name, size="60x40", colour="steelblue"):
        """A small picture file in the test's folder, drawn by ImageMagick."""
        path = os.path.join(self.work, name)
        fmt = {".jpg": "JPG", ".jpeg": "JPG", ".tif": "TIFF", ".tiff": "TIFF"}.get(
            os.path.splitext(name)[1].lower(), os.path.splitext(name)[1][1:].upper())
        subprocess.run(["convert", "-size", size, f"xc:{colour}", f"{fmt}:{path}"], check=True)
        return path

    def editors(self):
        """The captions of the open editor windows: the frames inside the main window's
        workspace."""
        area = self.app.find("layered pane", root=self.main)
        return [area.getChildAtIndex(i).name for i in range(area.childCount)
                if area.getChildAtIndex(i).getRoleName() == "frame"]


class FileDialog:
    """Qt's file dialog as the user sees it: the rows its file view shows, its name box, its
    filter list."""

    def __init__(self, app, window):
        self.app, self.window = app, window

    def view(self):
        # The list and the detail view are both in the tree; only the one in use is showing.
        return self.app.find(pred=lambda a: a.getRoleName() in ("list", "tree", "table")
                             and a.name == "ファイル" and has_state(a, pyatspi.STATE_SHOWING),
                             root=self.window)

    def rows(self):
        """The file names the view shows, in its order."""
        table = self.view().queryTable()
        return [table.getAccessibleAt(r, 0).name for r in range(table.nRows)]

    def settled_rows(self, expected):
        """The names the view shows, sorted, once they are the expected ones or the time is up
        (the dialog reads the folder in the background)."""
        return settle(lambda: sorted(self.rows()), sorted(expected))

    def name_box(self):
        return self.app.find("text", "ファイル名(N):", root=self.window)

    def name_text(self):
        return text(self.name_box())

    def row(self, name):
        table = self.view().queryTable()
        return wait(lambda: next((table.getAccessibleAt(r, 0) for r in range(table.nRows)
                                  if table.getAccessibleAt(r, 0).name == name), None),
                    TIMEOUT, f"row {name!r}")

    def filter_box(self):
        return self.app.find("combo box", root=self.window,
                             pred=lambda a: a.getIndexInParent() > 0 and " (*." in a.name)

    def choose_filter(self, caption):
        """Opens the filter list with a click and clicks the entry."""
        box = self.filter_box()
        click(*centre(box))
        popup = self.app.find("list", root=box, pred=lambda a: has_state(a, pyatspi.STATE_SHOWING))
        click(*centre(self.app.find("list item", caption, root=popup)))
        wait(lambda: self.filter_box().name == caption, TIMEOUT, f"filter {caption!r}")

    def gone(self):
        wait(lambda: self.window not in self.app.top_levels() or
             not has_state(self.window, pyatspi.STATE_SHOWING), TIMEOUT, "the dialog to close")


def main():
    unittest.main(module="__main__", verbosity=2, warnings="ignore")
