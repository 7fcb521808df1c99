"""The program's layers use only what the allowed list lets them, and the README shows that list."""

import pathlib
import shutil
import subprocess
import tempfile
import unittest

import layer_check

ROOT = layer_check.HERE.parent.parent


class LayersTest(unittest.TestCase):
    def test_every_include_and_link_of_the_program_is_allowed(self):
        self.assertEqual(layer_check.violations(ROOT, layer_check.read_allowed()), [])

    def test_a_planted_use_outside_the_list_is_found(self):
        cases = [
            # an upward include: the link rules reaching into the program's assembly
            ("navigation/deep_link_router.cpp", '#include "app/window_lifecycle.h"\n',
             "navigation/deep_link_router.cpp:", "navigation may not use app"),
            # the handlers reach the backend only through the shell interface
            ("app/run.cpp", '#include "shell-linux/gio/runtime.h"\n',
             "app/run.cpp:", "app may not use shell-linux/gio"),
            # the shell interface stays free of the window system
            ("shell/window.h", "#include <gtk/gtk.h>\n", "shell/window.h:", "shell may not use GTK"),
            ("navigation/CMakeLists.txt", "target_link_libraries(veq_navigation PUBLIC veq_app)\n",
             "veq_navigation links veq_app", "navigation may not use app"),
            ("url/host.cpp", '#include "nowhere/thing.h"\n', "url/host.cpp:",
             "url may not use an unknown header nowhere/thing.h"),
            ("elsewhere/thing.cpp", "int thing;\n", "elsewhere/thing.cpp", "in no layer"),
        ]
        for path, planted, where, complaint in cases:
            with self.subTest(path=path, planted=planted), tempfile.TemporaryDirectory() as copy:
                root = self.copy_of_the_program(pathlib.Path(copy))
                target = root / path
                target.parent.mkdir(parents=True, exist_ok=True)
                with target.open("a", encoding="utf-8") as file:
                    file.write(planted)
                problems = layer_check.violations(root, layer_check.read_allowed())
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(where, problems[0])
                self.assertIn(complaint, problems[0])

    def test_the_readme_shows_the_allowed_list(self):
        readme = (ROOT / "README.md").read_text(encoding="utf-8")
        section = readme.split("\n## Layers\n", 1)
        self.assertEqual(len(section), 2, "README.md has no section 'Layers'")
        block = section[1].split("```text\n", 1)[1].split("```", 1)[0]
        listed = (layer_check.ALLOWED_LIST).read_text(encoding="utf-8")
        self.assertEqual(layer_check.allowed_lines(block), layer_check.allowed_lines(listed))

    @staticmethod
    def copy_of_the_program(into):
        root = into / "program"
        for name in layer_check.project_files(ROOT):
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(ROOT / name, root / name)
        subprocess.run(["git", "init", "--quiet", str(root)], check=True)
        return root


if __name__ == "__main__":
    unittest.main()
