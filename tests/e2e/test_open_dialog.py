"""Opening pictures through the open dialog's file view, as a user does."""
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import *

PICTURES = ["a.png", "b.gif", "c.jpeg", "d.bmp", "e.JPG", "f.TIF", "g.tiff"]


class OpenDialog(LeveloraTest):
    def setUp(self):
        super().setUp()
        for name in PICTURES:
            self.picture(name)
        with open(os.path.join(self.work, "notes.txt"), "w") as f:
            f.write("not a picture\n")

    def open_dialog(self):
        focus_window("Levelora")
        key("ctrl+o")
        return FileDialog(self.app, self.app.window("画像を開く"))

    def test_first_filter_lists_every_picture_and_a_double_click_opens_one(self):
        self.start()
        dialog = self.open_dialog()
        self.assertEqual(dialog.settled_rows(PICTURES), sorted(PICTURES))
        x, y = centre(dialog.row("e.JPG"))
        click(x, y, repeat=2)
        dialog.gone()
        wait(lambda: self.editors() == ["e.JPG"], TIMEOUT, "the editor e.JPG")

    def test_each_filter_lists_its_own_pictures_whatever_the_case(self):
        self.start()
        dialog = self.open_dialog()
        for caption, expected in [("JPEG イメージファイル (*.jpg)", ["e.JPG"]),
                                  ("TIFF 画像 (*.tif)", ["f.TIF"]),
                                  ("GIF 画像 (*.gif)", ["b.gif"])]:
            dialog.choose_filter(caption)
            self.assertEqual(dialog.settled_rows(expected), expected, caption)
        key("Escape")
        dialog.gone()
        self.assertEqual(self.editors(), [])

    def test_second_use_starts_with_an_empty_name_and_enter_opens_nothing_more(self):
        self.start()
        dialog = self.open_dialog()
        dialog.settled_rows(PICTURES)
        click(*centre(dialog.row("a.png")), repeat=2)
        dialog.gone()
        wait(lambda: self.editors() == ["a.png"], TIMEOUT, "the editor a.png")

        dialog = self.open_dialog()
        dialog.settled_rows(PICTURES)
        self.assertEqual(dialog.name_text(), "")
        key("Return")
        key("Escape")
        dialog.gone()
        self.assertEqual(self.editors(), ["a.png"])


if __name__ == "__main__":
    main()
