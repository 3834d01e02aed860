"""The settings file after a start and an exit, and what the next start makes of it."""
import os, re, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import *

TOOL_KEYS = [f"{word}.{i}" for i in range(6) for word in ("X", "Y", "Width", "Height")]
PLACEMENT = ["flags", "show", "mx", "my", "left", "top", "right", "bottom", "state",
             "cwidth", "cheight"]


def sections(path):
    """The file's sections as ordered lists of (key, value), read from its bytes."""
    with open(path, "rb") as f:
        data = f.read().decode("utf-8")
    result, current = {}, None
    for line in data.splitlines():
        if re.fullmatch(r"\[.*\]", line):
            current = result.setdefault(line[1:-1], [])
        elif "=" in line and current is not None:
            k, v = line.split("=", 1)
            current.append((k, v))
    return result


class SettingsFile(LeveloraTest):
    def exit_through_menu(self):
        focus_window("Levelora")
        key("alt+f")
        self.app.find("menu item", "終了(X)", pred=lambda a: has_state(a, pyatspi.STATE_SHOWING))
        key("x")
        self.assertEqual(self.app.wait_exit(), 0)

    def test_exit_writes_the_windows_under_their_names_and_the_next_start_applies_them(self):
        self.start()
        self.app.window("ルーペ")
        self.exit_through_menu()

        stored = sections(self.settings_file)
        forms = dict(stored["Forms"])
        self.assertEqual([k for k, _ in stored["Forms"] if k == "" or k.startswith(".")], [])
        for form in ("frmMain", "frmLupe"):
            self.assertEqual(forms.get(form), "FORM", form)
            for field in PLACEMENT:
                self.assertIn(f"{form}.{field}", forms)
        self.assertIn(forms["Loupe"].lower(), ("1", "true"))
        self.assertEqual([k for k, _ in stored["Tools"]], TOOL_KEYS)

        # The next start puts the main window where the file says.
        lines = open(self.settings_file, encoding="utf-8").read()
        width = int(forms["frmMain.right"]) - int(forms["frmMain.left"])
        height = int(forms["frmMain.bottom"]) - int(forms["frmMain.top"])
        moved = {"frmMain.left": 140, "frmMain.top": 90,
                 "frmMain.right": 140 + width + 60, "frmMain.bottom": 90 + height + 40}
        for k, v in moved.items():
            lines = re.sub(rf"^{re.escape(k)}=.*$", f"{k}={v}", lines, flags=re.M)
        with open(self.settings_file, "w", encoding="utf-8") as f:
            f.write(lines)
        self.start()
        expected = (140, 90, width + 60, height + 40)
        self.assertEqual(settle(lambda: extents(self.main), expected), expected)


if __name__ == "__main__":
    main()
