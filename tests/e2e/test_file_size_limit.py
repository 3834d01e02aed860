"""A file-size limit (ulimit -f) makes a save fail with the program's message, not end the
program, and the file on disk stays as it was: a picture, or the settings at exit, which then end
the program with exit status 1."""
import os, subprocess, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import *

LIMIT = 8192  # bytes: far below what the noisy picture encodes to


class FileSizeLimit(LeveloraTest):
    def start_limited(self, *args):
        self.app = App(["prlimit", f"--fsize={LIMIT}", os.path.abspath(self.program), *args],
                       self.env(), cwd=self.work)
        self.addCleanup(self._stop, self.app)
        self.main = self.app.window("Levelora", START_TIMEOUT)
        focus_window("Levelora")

    def test_a_save_past_the_limit_is_reported_and_the_file_kept(self):
        path = os.path.join(self.work, "noise.png")
        subprocess.run(["convert", "-size", "200x200", "xc:", "+noise", "Random", path], check=True)
        with open(path, "rb") as f:
            before = f.read()
        self.assertGreater(len(before), LIMIT)
        self.start_limited(path)
        wait(lambda: self.editors() == ["noise.png"], TIMEOUT, "the editor noise.png")
        key("ctrl+s")
        box = self.app.find(pred=lambda a: "ファイルの大きさの上限を超えます" in (a.name or "")
                            or "ファイルの大きさの上限を超えます" in text(a))
        self.assertIsNotNone(box)
        self.assertTrue(self.app.alive(), "the program ended at the limit")
        with open(path, "rb") as f:
            self.assertEqual(f.read(), before)
        key("Return")  # closes the error box; the program carries on
        wait(lambda: self.editors() == ["noise.png"], TIMEOUT, "the editor after the box")
        self.assertTrue(self.app.alive())

    def test_settings_not_written_at_exit_are_reported_and_end_with_status_1(self):
        # A settings file already past the limit: writing it again at exit must fail.
        os.makedirs(os.path.dirname(self.settings_file))
        with open(self.settings_file, "w", encoding="utf-8") as f:
            f.write("[Kept]\n" + "".join(f"Line{i}={'x' * 60}\n" for i in range(300)))
        with open(self.settings_file, "rb") as f:
            before = f.read()
        self.assertGreater(len(before), LIMIT)
        self.start_limited()
        key("alt+f")
        self.app.find("menu item", "終了(X)", pred=lambda a: has_state(a, pyatspi.STATE_SHOWING))
        key("x")
        box = self.app.find(pred=lambda a: self.settings_file in (a.name or "")
                            or self.settings_file in text(a))
        self.assertIsNotNone(box, "no error box naming the settings file")
        focus_window("Levelora")
        key("Return")
        self.assertEqual(self.app.wait_exit(), 1)
        with open(self.settings_file, "rb") as f:
            self.assertEqual(f.read(), before)


if __name__ == "__main__":
    main()
