"""Tilt detection from the 補正 menu, as a user does it: the measured line, its pop-up, the chosen
turn, and a picture that is level afterwards."""
import os, subprocess, sys, time
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import *


class DetectTilt(LeveloraTest):
    def measure(self, path):
        """The angle the batch tool beside the program tells for the file."""
        tool = os.path.join(os.path.dirname(os.path.abspath(self.program)), "levelora-straighten")
        line = subprocess.run([tool, "--detect", path], capture_output=True, text=True,
                              check=True).stdout.strip()
        return line.split("\t")[1]

    def tilted_page(self, name, degrees):
        """Lines of 'text' drawn level on white paper, then turned clockwise by ImageMagick."""
        path = os.path.join(self.work, name)
        draw = ["-draw", "rectangle 40,20 250,34"]  # a heading: the page's top is darker
        for y in range(50, 260, 14):
            draw += ["-draw", f"rectangle 40,{y} {330 + (y * 7) % 40},{y + 5}"]
        subprocess.run(["convert", "-size", "400x300", "xc:white", "-fill", "black", *draw,
                        "-background", "white", "-rotate", str(degrees), path], check=True)
        return path

    def test_the_offered_turn_levels_the_picture_and_the_file_saves_level(self):
        page = self.tilted_page("page.png", 4)
        self.assertAlmostEqual(float(self.measure(page)), 4, delta=0.05)
        before = os.path.getmtime(page)
        self.start(page)
        wait(lambda: self.editors() == ["page.png"], TIMEOUT, "the editor page.png")
        # 補正 → 傾きの自動検出: the line is marked and the pop-up opens; counter-clockwise,
        # horizontal levels a line that falls to the right.
        key("alt+r")
        key("d")
        time.sleep(1)
        key("l")
        key("h")
        time.sleep(0.5)
        key("ctrl+s")
        wait(lambda: os.path.getmtime(page) != before, TIMEOUT, "the saved picture")
        self.assertIn(self.measure(page), ("0.00", "0.01", "-0.01"))
        # Turned the short way: still wider than tall, the heading still at the top.
        width, height = map(int, self.magick("identify", "-format", "%w %h", page).split())
        self.assertGreater(width, height)
        top, bottom = (float(self.magick("convert", page, "-gravity", side, "-crop", "100%x25%+0+0",
                                         "-format", "%[fx:mean]", "info:"))
                       for side in ("North", "South"))
        self.assertLess(top, bottom)

    @staticmethod
    def magick(*command):
        return subprocess.run(command, capture_output=True, text=True, check=True).stdout


if __name__ == "__main__":
    main()
