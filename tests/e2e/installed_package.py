"""The program the .deb installed, started as /usr/bin/levelora on the X window system: it shows
its windows, and Ctrl+H hands the desktop the help document from its own folder. Run by
tests/desktop/check-package, not by ctest: it needs the package installed on this machine."""
import os, subprocess, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import *

SHOT = os.environ.get("LEVELORA_PACKAGE_SHOT", "/tmp/levelora-installed.png")


class InstalledPackage(LeveloraTest):
    program = "/usr/bin/levelora"

    def env(self):
        e = super().env()
        e.update(QT_QPA_PLATFORM="xcb", XDG_DATA_HOME=os.path.join(self.home, ".local", "share"))
        return e

    def test_it_runs_from_its_folder_and_finds_its_help(self):
        self.pdf_viewer()
        self.start(self.picture("a.png", size="400x300"))
        wait(lambda: self.editors() == ["a.png"], START_TIMEOUT, "the editor a.png")
        self.assertEqual(os.readlink(f"/proc/{self.app.proc.pid}/exe"), "/usr/lib/levelora/levelora")
        screenshot(SHOT)
        key("ctrl+h")
        wait(lambda: os.path.exists(self.opened), TIMEOUT, "the help document with its viewer")
        with open(self.opened) as f:
            self.assertEqual(f.read().split(), ["/usr/lib/levelora/levelora-help.pdf"])


if __name__ == "__main__":
    main()
