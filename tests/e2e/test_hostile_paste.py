"""Pictures another program offers on the clipboard go through the program's own decoder: damaged
data and formats the program does not read (an SVG) open nothing, and the next good picture
opens as the first new one."""
import os, subprocess, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import *

OWNER = os.environ.get("LEVELORA_CLIPBOARD_OWNER", "build/tests/e2e/e2e-clipboard-owner")


class HostilePaste(LeveloraTest):
    def offer(self, mime, path):
        """Another program takes the clipboard with the file's bytes as that type."""
        owner = subprocess.Popen([OWNER, mime, path], stdout=subprocess.PIPE, text=True)
        self.addCleanup(owner.kill)
        self.assertEqual(owner.stdout.readline().strip(), "offered")
        return owner

    def paste(self, mime, path):
        owner = self.offer(mime, path)
        focus_window("Levelora")
        key("ctrl+v")
        # The program takes its input in order: once the menu opened after the paste shows, the
        # paste is done and the clipboard may change hands.
        key("alt+f")
        showing = lambda a: has_state(a, pyatspi.STATE_SHOWING)
        self.app.find("menu item", "終了(X)", pred=showing)
        key("Escape")
        wait(lambda: not self.app.find_all("menu item", "終了(X)", pred=showing), TIMEOUT,
             "the menu to close")
        return owner

    def test_damaged_and_foreign_pictures_open_nothing(self):
        self.start()
        photo = self.picture("photo.jpg", size="300x200", colour="olive")
        with open(photo, "rb") as f:
            jpeg = f.read()
        cut = os.path.join(self.work, "cut.jpg")
        with open(cut, "wb") as f:
            f.write(jpeg[: len(jpeg) // 2])
        drawing = os.path.join(self.work, "drawing.svg")
        with open(drawing, "w") as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" width="3000" height="2000">'
                    '<rect width="3000" height="2000" fill="red"/></svg>')
        owners = [self.paste("image/jpeg", cut), self.paste("image/svg+xml", drawing)]
        # Nothing opened and nothing asked: the good picture pasted next is the first new one.
        owners.append(self.paste("image/jpeg", photo))
        self.assertEqual(settle(self.editors, ["新規画像1"]), ["新規画像1"])
        self.assertTrue(self.app.alive())
        for owner in owners:
            owner.kill()


if __name__ == "__main__":
    main()
