"""The installed program as a desktop user meets it: started from its launcher with a file, as a
file manager's "Open with" does, its help document opened with Ctrl+H, files dropped on its window
from another program, and its correction pop-up read out item by item."""
import io, os, shutil, signal, subprocess, sys, tempfile, time
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import *

APP_ID = "org.example.levelora"
BUILD = os.environ.get("LEVELORA_BUILD", "build")
DRAG_SOURCE = os.environ.get("LEVELORA_DRAG_SOURCE", "build/tests/e2e/e2e-drag-source")


class Process:
    """A program the desktop started, known by its process id, with what App needs of a child."""

    def __init__(self, pid):
        self.pid, self.returncode = pid, None
        self.stdout = io.BytesIO()

    def poll(self):
        if self.returncode is None and not os.path.exists(f"/proc/{self.pid}"):
            self.returncode = 0
        return self.returncode

    def send_signal(self, sig):
        try:
            os.kill(self.pid, sig)
        except ProcessLookupError:
            pass

    def kill(self):
        self.send_signal(signal.SIGKILL)

    def wait(self, timeout=None):
        wait(lambda: self.poll() is not None, timeout or TIMEOUT, f"process {self.pid} to end")
        return self.returncode


def running(executable):
    """The id of the process running that file, if one does."""
    target = os.path.realpath(executable)
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink(f"/proc/{pid}/exe") == target:
                return int(pid)
        except OSError:
            pass
    return None


class Launched(App):
    """The program started through its desktop entry by gio, as a desktop menu or a file manager
    starts it."""

    def __init__(self, launcher, files, env, executable):
        wait(lambda: pyatspi.Registry.getDesktop(0) is not None, TIMEOUT, "the accessibility registry")
        subprocess.run(["gio", "launch", launcher, *files], env=env, check=True)
        self.proc = Process(wait(lambda: running(executable), START_TIMEOUT, executable))
        self.name = "Levelora"
        self.acc = wait(self._find_app, START_TIMEOUT, "Levelora on the accessibility bus")


class InstalledProgram(LeveloraTest):
    def setUp(self):
        super().setUp()
        self.prefix = tempfile.mkdtemp(prefix="levelora-prefix-")
        self.addCleanup(shutil.rmtree, self.prefix, True)
        subprocess.run(["cmake", "--install", BUILD, "--prefix", self.prefix], check=True,
                       stdout=subprocess.DEVNULL)
        self.pdf_viewer()

    def env(self):
        e = super().env()
        e.update(PATH=os.path.join(self.prefix, "bin") + os.pathsep + e.get("PATH", ""),
                 XDG_DATA_HOME=os.path.join(self.home, ".local", "share"))
        return e

    def launch(self, *files):
        self.app = Launched(os.path.join(self.prefix, "share", "applications", f"{APP_ID}.desktop"),
                            files, self.env(), os.path.join(self.prefix, "lib", "levelora", "levelora"))
        self.addCleanup(self._stop, self.app)
        self.main = self.app.window("Levelora", START_TIMEOUT)
        self.window_id = focus_window("Levelora")

    def launcher_key(self, key):
        path = os.path.join(self.prefix, "share", "applications", f"{APP_ID}.desktop")
        with open(path) as f:
            return next(line.split("=", 1)[1].strip() for line in f if line.startswith(key + "="))

    def drop(self, *files):
        """Drags the files from another program's window onto the middle of the workspace."""
        source = subprocess.Popen([DRAG_SOURCE, *files], stdout=subprocess.PIPE, text=True)
        self.addCleanup(source.kill)
        wid = wait(lambda: (xdo("search", "--onlyvisible", "--name", "^drag source$").split()
                            or [None])[0], START_TIMEOUT, "the drag source")
        x, y, w, h = extents(self.app.find("layered pane", root=self.main))
        xdo("mousemove", "--sync", 1000, 675)
        xdo("mousedown", 1)
        # The window system follows the pointer in steps, as a hand moves it.
        for i in range(1, 9):
            xdo("mousemove", "--sync", 1000 + (x + w // 2 - 1000) * i // 8,
                675 + (y + h // 2 - 675) * i // 8)
            time.sleep(0.1)
        xdo("mouseup", 1)
        return source

    def test_launcher_opens_its_file_the_help_and_dropped_pictures(self):
        a = self.picture("a.png")
        self.launch(a)
        wait(lambda: self.editors() == ["a.png"], START_TIMEOUT, "the editor a.png")
        # Docks and task switchers find the launcher of a window by its class.
        wm_class = subprocess.run(["xprop", "-id", self.window_id, "WM_CLASS"], capture_output=True,
                                  text=True).stdout
        self.assertIn(f'"{self.launcher_key("StartupWMClass")}"', wm_class)

        key("ctrl+h")
        wait(lambda: os.path.exists(self.opened), TIMEOUT, "the help document with its viewer")
        with open(self.opened) as f:
            self.assertEqual(f.read().split(),
                             [os.path.join(self.prefix, "lib", "levelora", "levelora-help.pdf")])

        b, c = self.picture("b.png", colour="orange"), self.picture("c.jpg", colour="olive")
        notes = os.path.join(self.work, "notes.txt")
        with open(notes, "w") as f:
            f.write("not a picture\n")
        folder = os.path.join(self.work, "folder.png")
        os.mkdir(folder)
        self.drop(b, folder, notes, c)
        self.assertEqual(settle(self.editors, ["a.png", "b.png", "c.jpg"], START_TIMEOUT),
                         ["a.png", "b.png", "c.jpg"])
        # The last one is in front: back in the program, it is the editor that has the focus.
        focus_window("Levelora")
        front = self.app.find("frame", "c.jpg", root=self.main)
        wait(lambda: has_state(front, pyatspi.STATE_FOCUSED), TIMEOUT, "c.jpg in front")


class CorrectionPopup(LeveloraTest):
    def test_each_item_is_announced_as_it_gets_the_focus(self):
        announced = []

        def focused(event):
            if event.detail1:
                announced.append(event.source.name)

        pyatspi.Registry.registerEventListener(focused, "object:state-changed:focused")
        self.addCleanup(pyatspi.Registry.deregisterEventListener, focused,
                        "object:state-changed:focused")
        self.start(self.picture("tilted.png", size="300x200"))
        wait(lambda: self.editors() == ["tilted.png"], START_TIMEOUT, "the editor")
        key("ctrl+z", "ctrl+r")
        x, y, w, h = extents(self.app.find(name="画像", root=self.main))
        click(x + 10, y + 10)
        click(x + 110, y + 20)
        for k in ("Down", "Right", "Down", "Left", "Down", "Down"):
            key(k)
            time.sleep(0.2)
        expected = ["反時計回りに回転(L)", "水平(5.7°)(H)", "垂直(95.7°)(V)", "時計回りに回転(R)",
                    "キャンセル(C)"]
        seen = settle(lambda: [n for n in expected if n in announced], expected)
        self.assertEqual(seen, expected, f"announced: {announced}")
        key("Escape", "Escape")


if __name__ == "__main__":
    main()
