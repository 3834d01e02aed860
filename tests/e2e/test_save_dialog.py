"""Saving new (pasted) pictures through the save dialog, as a user does."""
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import *


class SaveDialog(LeveloraTest):
    def save_dialog(self):
        dialog = self.app.find("dialog", pred=lambda a: has_state(a, pyatspi.STATE_ACTIVE))
        return FileDialog(self.app, dialog)

    def paste(self, caption):
        focus_window("Levelora")
        key("ctrl+v")
        wait(lambda: caption in self.editors(), TIMEOUT, f"the editor {caption}")

    def test_a_new_picture_is_saved_under_the_typed_name_and_the_next_starts_empty(self):
        picture = self.picture("photo.png", size="30x20", colour="orange")
        self.start(picture)
        wait(lambda: self.editors() == ["photo.png"], TIMEOUT, "the editor photo.png")
        # The whole picture goes to the clipboard when nothing is selected.
        key("ctrl+c")
        for number, name in ((1, "first"), (2, "second")):
            self.paste(f"新規画像{number}")
            key("ctrl+s")  # a picture without a name asks for one
            dialog = self.save_dialog()
            self.assertEqual(dialog.name_text(), "", f"the name box for 新規画像{number}")
            type_text(name)
            key("Return")
            dialog.gone()
            wait(lambda: f"{name}.gif" in self.editors(), TIMEOUT, f"the caption {name}.gif")
            path = os.path.join(self.work, f"{name}.gif")
            with open(path, "rb") as f:
                self.assertEqual(f.read(6), b"GIF89a", path)
        self.assertEqual(sorted(self.editors()), ["first.gif", "photo.png", "second.gif"])


if __name__ == "__main__":
    main()
