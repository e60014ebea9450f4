"""The layer check catches the arrows that break the rule and passes the ones it allows.

Each case is a small tree in a temporary folder: one file with one include line.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import check_layers  # noqa: E402

# (file, include line, broken)
CASES = [
    # The rooms go one way: a room includes only the rooms below it.
    ("platform/scene/Node.cpp", '#include "platform/base/Math.h"', False),
    ("platform/base/Math.h", '#include "platform/scene/Node.h"', True),
    ("platform/data/Store.h", '#include "platform/text/TextLayout.h"', True),
    # The one listed exception, and only that file of its room.
    ("platform/scene/Engine.h", '#include "platform/ui/UiInput.h"', False),
    ("platform/scene/Node.h", '#include "platform/ui/UiInput.h"', True),
    # Only app/, tests, bench, fuzz and tools reach a backend.
    ("core/Levels.cpp", '#include "platform/desktop/SqliteStore.h"', True),
    ("platform/text/FontMetrics.cpp", '#include "platform/desktop/FreeTypeFace.h"', True),
    ("app/main.cpp", '#include "platform/desktop/SqliteStore.h"', False),
    ("tests/platform/test_store.cpp", '#include "platform/desktop/SqliteStore.h"', False),
    ("platform/desktop/GlWindow.cpp", '#include "platform/gl/GlApi.h"', False),
    ("platform/gl/GlFont.cpp", '#include "platform/desktop/GlWindow.h"', True),
    # ... nor the libraries a backend wraps.
    ("world/Map.cpp", "#include <sqlite3.h>", True),
    ("platform/ui/Ui.cpp", "#include <GLES3/gl3.h>", True),
    ("platform/desktop/SqliteStore.cpp", "#include <sqlite3.h>", False),
    ("core/Main.cpp", "#include <vector>", False),
    # The game: core, world and screens are one layer; mesh, menu and diagnostics are leaves.
    ("core/Main.cpp", '#include "world/Map.h"', False),
    ("world/Map.cpp", '#include "core/Main.h"', False),
    ("screens/MenuMain.cpp", '#include "menu/Menu.h"', False),
    ("menu/Menu.cpp", '#include "mesh/MeshBuilder.h"', False),
    ("menu/Menu.cpp", '#include "core/Main.h"', True),
    ("mesh/MeshBuilder.cpp", '#include "core/Main.h"', True),
    ("mesh/MeshBuilder.cpp", '#include "menu/Menu.h"', True),
    ("diagnostics/fps.cpp", '#include "world/Player.h"', True),
    # Nothing below the scene reaches up into the game or the scene builder.
    ("platform/ui/Ui.cpp", '#include "core/Main.h"', True),
    ("core/Main.cpp", '#include "scenes/GameScene.h"', True),
    ("core/Main.cpp", '#include "app/Runner.h"', True),
    ("scenes/GameScene.cpp", '#include "core/Main.h"', False),
]


def check(path, line):
    with tempfile.TemporaryDirectory() as root:
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full))
        with open(full, "w") as f:
            f.write("// a file of the fixture\n" + line + "\n")
        return check_layers.problems(root)


class LayerCheck(unittest.TestCase):
    def test_each_arrow_is_judged_by_the_rule(self):
        for path, line, broken in CASES:
            with self.subTest(path=path, include=line):
                found = check(path, line)
                self.assertEqual(bool(found), broken, found)
                if broken:
                    # The report names the file and line, so the fix starts there.
                    self.assertTrue(found[0].startswith(path + ":2: "), found[0])

    def test_the_tree_itself_keeps_the_rule(self):
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        self.assertEqual(check_layers.problems(root), [])


if __name__ == "__main__":
    unittest.main()
