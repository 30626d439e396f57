"""The Debian package end to end: built as ./run.sh package builds it, checked
by the distribution's validators, unpacked, and its program played once by an
ordinary user from the read-only tree, who must find the results in the data
folder of their home and nowhere else.

Run under xvfb-run with VELARIN_SOURCE (the source tree), VELARIN_PACKAGE_BUILD
(a build folder of its own) and VELARIN_XCLOSE set; VELARIN_LAUNCHER, when set,
is passed on as the compiler launcher (ccache).
"""

import configparser
import glob
import os
import re
import shutil
import stat
import subprocess
import tempfile
import time
import unittest

from user_sessions import Player
from velarin_driver import BLACK_WHITE, Velarin, format_results

APP_ID = "org.velarin.Velarin"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
NOBODY = 65534


def run(*command, **kw):
    return subprocess.run(command, capture_output=True, text=True, **kw)


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        source = os.environ["VELARIN_SOURCE"]
        build = os.environ["VELARIN_PACKAGE_BUILD"]
        cls.out = os.path.join(build, "dist")
        options = []
        if os.environ.get("VELARIN_LAUNCHER"):
            options.append("-DCMAKE_CXX_COMPILER_LAUNCHER=" + os.environ["VELARIN_LAUNCHER"])
        subprocess.run([os.path.join(source, "packaging", "build-package.sh"), build, cls.out, *options],
                       check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(source, "CMakeLists.txt"), encoding="utf-8") as f:
            cls.version = re.search(r"project\(velarin VERSION ([0-9.]+)", f.read()).group(1)
        cls.arch = run("dpkg", "--print-architecture", check=True).stdout.strip()

        cls.tmp = tempfile.mkdtemp(prefix="velarin-package-")
        os.chmod(cls.tmp, 0o755)
        cls.root = os.path.join(cls.tmp, "root")
        debs = glob.glob(os.path.join(cls.out, "*.deb"))
        cls.deb = debs[0] if len(debs) == 1 else None
        if cls.deb:
            subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        for folder, dirs, _ in os.walk(cls.tmp):
            for d in dirs:
                os.chmod(os.path.join(folder, d), 0o755)
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def entry(self):
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(os.path.join(self.root, f"usr/share/applications/{APP_ID}.desktop"), encoding="utf-8")
        return parser["Desktop Entry"]

    def test_build_writes_exactly_one_package_named_after_version_and_architecture(self):
        self.assertEqual(os.listdir(self.out), [f"velarin_{self.version}_{self.arch}.deb"])
        fields = {k: run("dpkg-deb", "-f", self.deb, k, check=True).stdout.strip()
                  for k in ("Package", "Version", "Section", "Maintainer", "Depends")}
        self.assertEqual(fields["Package"], "velarin")
        self.assertEqual(fields["Version"], self.version)
        self.assertEqual(fields["Section"], "games")
        self.assertRegex(fields["Maintainer"], r".+ <[^ ]+@[^ ]+>")
        depends = [d.split()[0] for d in fields["Depends"].split(", ")]
        for needed in ("libqt6widgets6", "libjpeg62-turbo", "libc6", "fonts-liberation", "libsqlite3-0"):
            self.assertIn(needed, depends)

    def test_package_holds_every_installed_file(self):
        expected = [
            "usr/games/velarin",
            f"usr/share/applications/{APP_ID}.desktop",
            f"usr/share/metainfo/{APP_ID}.metainfo.xml",
            "usr/share/man/man6/velarin.6.gz",
            "usr/share/man/ru/man6/velarin.6.gz",
            "usr/share/doc/velarin/copyright",
        ] + [f"usr/share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in ICON_SIZES]
        for path in expected:
            self.assertTrue(os.path.isfile(os.path.join(self.root, path)), path)
        for s in ICON_SIZES:
            size = run("identify", "-format", "%w %h",
                       os.path.join(self.root, f"usr/share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png")).stdout
            self.assertEqual(size, f"{s} {s}")

    def test_program_carries_no_library_search_path(self):
        # Debian's rule: a packaged program finds its libraries where the system keeps them.
        dynamic = run("readelf", "-d", os.path.join(self.root, "usr/games/velarin"), check=True).stdout
        self.assertEqual([line for line in dynamic.splitlines() if "(RUNPATH)" in line or "(RPATH)" in line], [])

    def test_validators_pass(self):
        desktop = run("desktop-file-validate", os.path.join(self.root, f"usr/share/applications/{APP_ID}.desktop"))
        self.assertEqual((desktop.returncode, desktop.stdout + desktop.stderr), (0, ""))
        appstream = run("appstreamcli", "validate", "--no-net",
                        os.path.join(self.root, f"usr/share/metainfo/{APP_ID}.metainfo.xml"))
        self.assertEqual(appstream.returncode, 0, appstream.stdout + appstream.stderr)
        lintian = run("lintian", "--fail-on", "error", self.deb)
        errors = [line for line in lintian.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [])
        self.assertEqual(lintian.returncode, 0, lintian.stdout + lintian.stderr)

    def test_menu_entry_starts_the_program_whose_window_it_names(self):
        entry = self.entry()
        self.assertEqual(entry["Exec"], "/usr/games/velarin")
        # English by default, as the program on a desktop of any other language.
        self.assertEqual((entry["Name"], entry["Name[ru]"]), ("Velarin", "Веларин"))
        self.assertEqual(entry["Icon"], APP_ID)

    def test_user_plays_from_the_read_only_tree_and_the_results_go_to_the_home_data_folder(self):
        home = os.path.join(self.tmp, "home")
        os.mkdir(home)
        if os.geteuid() == 0:
            os.chown(home, NOBODY, NOBODY)
        tree = os.path.join(self.root, "usr")
        for folder, dirs, files in os.walk(tree):
            for name in files:
                path = os.path.join(folder, name)
                os.chmod(path, os.stat(path).st_mode & ~0o222)
        for folder, dirs, _ in os.walk(tree, topdown=False):
            os.chmod(folder, 0o555)
        os.chmod(self.root, 0o555)
        # as_nobody: uid 65534 when run by root, with HOME set to `home` either way.
        app = Velarin(os.path.join(self.root, "usr/games/velarin"), home, as_nobody=True, in_place=True)
        self.addCleanup(app.kill)
        app.start()
        # The window carries the class the menu entry pairs it by (X11 desktops
        # compare the class part of WM_CLASS with StartupWMClass).
        wm_class = run("xprop", "-id", app.window, "WM_CLASS", check=True).stdout
        self.assertEqual(re.findall(r'"([^"]*)"', wm_class)[-1], self.entry()["StartupWMClass"], wm_class)
        player = Player(app)
        app.open_exercise(BLACK_WHITE)
        player.answer(BLACK_WHITE, "WR")
        time.sleep(0.6)
        player.end(BLACK_WHITE)
        time.sleep(0.5)
        app.exit_by_bar()
        self.assertEqual(app.wait_exit(), 0)

        folder = os.path.join(home, ".local", "share", "velarin")
        results = os.path.join(folder, "Rezult.rzt")
        with open(results, "rb") as f:
            self.assertEqual(f.read(), format_results(player.table))
        self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700)
        if os.geteuid() == 0:
            self.assertEqual(os.stat(results).st_uid, NOBODY)
        found = [os.path.join(d, n) for d, _, files in os.walk(self.tmp) for n in files if n == "Rezult.rzt"]
        self.assertEqual(found, [results])


if __name__ == "__main__":
    unittest.main(verbosity=2)
