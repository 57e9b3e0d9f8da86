#!/usr/bin/env python3
"""Assembles the static site in build-web/site from the linked page and web/.

  build_site.py --page build-web/page --game build/towertide --out build-web/site

The icons (192 and 512 px) are the castle cut square from a screenshot that the desktop build's
own renderer makes of the menu; they are remade only when the game binary is newer. The service
worker's cache name carries a hash of every other file of the site, so each build gets a cache
of its own.
"""
import argparse
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

WEB = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAGE_FILES = ["towertide.js", "towertide.wasm", "towertide.data"]
WEB_FILES = ["index.html", "page.js", "manifest.webmanifest"]
ICON_SIZES = [192, 512]
# The castle and its towers in the 1080 x 1920 menu screenshot, as a square.
ICON_CROP = (180, 610, 900, 1330)


def make_icons(game, out_dir):
    from PIL import Image  # Debian's python3-pil

    icons = [os.path.join(out_dir, "icons", f"icon-{s}.png") for s in ICON_SIZES]
    if all(os.path.exists(i) and os.path.getmtime(i) >= os.path.getmtime(game) for i in icons):
        return
    os.makedirs(os.path.dirname(icons[0]), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        shot = os.path.join(tmp, "menu.png")
        subprocess.run([game, "--screenshot", shot, "--seconds", "3", "--level", "0", "--seed", "1",
                        "--data-dir", os.path.join(tmp, "data")], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        square = Image.open(shot).convert("RGB").crop(ICON_CROP)
        for size, path in zip(ICON_SIZES, icons):
            square.resize((size, size), Image.LANCZOS).save(path, optimize=True)


def site_hash(out_dir, files):
    h = hashlib.sha256()
    for name in sorted(files):
        h.update(name.encode() + b"\0")
        with open(os.path.join(out_dir, name), "rb") as f:
            h.update(f.read())
    return h.hexdigest()[:16]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True, help="folder of the linked towertide.js/.wasm/.data")
    ap.add_argument("--game", required=True, help="the desktop game, for the icons")
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    for name in PAGE_FILES:
        shutil.copy2(os.path.join(a.page, name), os.path.join(a.out, name))
    for name in WEB_FILES:
        shutil.copy2(os.path.join(WEB, name), os.path.join(a.out, name))
    make_icons(a.game, a.out)
    files = WEB_FILES + PAGE_FILES + [f"icons/icon-{s}.png" for s in ICON_SIZES]
    cache = "towertide-" + site_hash(a.out, files)
    with open(os.path.join(WEB, "sw.js")) as f:
        worker = f.read()
    worker = worker.replace("__CACHE_NAME__", cache).replace("__FILES__", json.dumps(files))
    with open(os.path.join(a.out, "sw.js"), "w") as f:
        f.write(worker)
    print(f"site: {a.out} (cache {cache})")


if __name__ == "__main__":
    sys.exit(main())
