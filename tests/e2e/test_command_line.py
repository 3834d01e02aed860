"""What the command line opens."""
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import *


class CommandLine(LeveloraTest):
    def test_qt_option_names_are_file_names_like_any_other(self):
        # Were Qt to read them, -style would take photo.png for a style's name and -platform
        # would refuse to start on a platform called b.png.
        self.picture("photo.png")
        self.picture("b.png")
        self.start("-style", "photo.png", "-platform", "b.png")
        self.assertEqual(settle(lambda: sorted(self.editors()), ["b.png", "photo.png"]),
                         ["b.png", "photo.png"])


if __name__ == "__main__":
    main()
