"""The test's dialog's screenshots for the README: "Работа" → "- проверка...",
the digits chosen, over the title page; in Russian on a light desktop and in
English on a dark one. Not a test; run on demand:

    VELARIN=build/velarin xvfb-run -a -s "-screen 0 1024x768x24" python3 tests/e2e/test_dialog_shots.py docs/screenshots
"""

import os
import sys
import time

from velarin_driver import DIGITS, TABLES, Velarin

DARK_DESKTOP = {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"}
ENGLISH = {"LANG": "en_US.UTF-8"}


def shoot(folder, name, extra_env, caption):
    app = Velarin(os.environ["VELARIN"], extra_env=extra_env, caption=caption).start()
    try:
        time.sleep(1.5)   # a themed desktop takes longer to settle
        app.choose(TABLES["menu_commands"]["N16"])
        time.sleep(1.0)
        app.key("Home", *["Down"] * DIGITS)
        time.sleep(0.5)
        screen = app.shot(name)
        app.crop(screen, os.path.join(folder, name + ".png"))
    finally:
        app.kill()


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    shoot(out, "test-dialog", {}, "Веларин")
    # The desktop's own choice only: nothing above LANG.
    for variable in ("LC_ALL", "LC_MESSAGES", "LANGUAGE"):
        os.environ.pop(variable, None)
    shoot(out, "test-dialog-en-dark", {**DARK_DESKTOP, **ENGLISH}, "Velarin")
