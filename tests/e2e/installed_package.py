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

    def pdf_viewer(self):
        """The desktop's application for PDF documents: it writes down what it was given."""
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
