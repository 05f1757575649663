#!/usr/bin/env python3
"""A client in another language: drives libRanklet.so through its C interface with
ctypes, in a private folder, and checks what a portal and a game rely on: the table
placement rules, names, score files that survive a reload, a tampered file refused, and
the signed report decoded with Python's own zlib, base64 and hashlib.

Usage: ranklet_client_test.py <path of libRanklet.so>
Each step runs in a fresh interpreter, because the library reads its configuration
when it is loaded and keeps its state for the life of the process."""

import base64
import ctypes
import hashlib
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

SEED, SHIFT = 0x5EC0DE17, 7   # the library's RotXorHash constants
REPORT_KEY = b"qT7mWx2Lr9"     # default of the ReportKey setting
CONFIG = (b"HScoreUrl=table.example/top\r\n"
          b"HScorePostUrl=post.example/in\r\n"
          b"GName=Birds\r\n"
          b"GameVer=2.0\r\n"
          b"HScoreLvl0=Timed\r\n"
          b"HScoreLvl1=Adventure\r\n")


def rot_xor_hash(data):
    h = SEED
    for b in data:
        h = (((h << SHIFT) | (h >> (32 - SHIFT))) & 0xFFFFFFFF) ^ b
    return h


def load(folder):
    lib = ctypes.CDLL(os.path.join(folder, "libRanklet.so"))
    c_int, c_uint, c_str, c_bool = ctypes.c_int, ctypes.c_uint, ctypes.c_char_p, ctypes.c_bool
    protos = {
        "RZHScoreInit": (c_int, [c_int, c_int, c_str]),
        "RZHScoreHScoreNumbGet": (c_int, []),
        "RZHScoreComplNumbGet": (c_int, []),
        "RZHScoreValGet": (c_int, [c_uint, c_uint]),
        "RZHScoreNameGet": (c_str, [c_uint, c_uint]),
        "RZHScoreNameSet": (c_bool, [c_uint, c_str, c_uint]),
        "RZHScoreLastNameGet": (c_str, []),
        "RZHScoreGameNew3": (None, [c_str, c_int, c_uint]),
        "RZHScoreLvlNew": (c_int, [c_int]),
        "RZHScoreGameScoreAdd": (None, [c_int]),
        "RZHScoreGameScoreSet": (None, [c_int]),
        "RZHScoreGameScoreGet": (c_int, []),
        "RZHScoreGameLifesAdd": (None, [c_int]),
        "RZHScoreGameLifesSet": (None, [c_int]),
        "RZHScoreGameLifesGet": (c_int, []),
        "RZHScoreGameSave": (c_bool, [c_str]),
        "RZHScoreGameLoad": (c_bool, [c_uint, c_str]),
        "RZHScoreGameEndOk": (c_int, []),
        "RZHScoreSend": (None, []),
        "RZHScoreLook": (None, []),
        "RZHScoreClear": (c_bool, [c_str]),
        "RZHScoreFInit": (c_bool, []),
    }
    for name, (restype, argtypes) in protos.items():
        fn = getattr(lib, name)
        fn.restype, fn.argtypes = restype, argtypes
    return lib


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def play(lib, table, score, lives=3):
    lib.RZHScoreGameNew3(b"skerrow", lives, table)
    lib.RZHScoreLvlNew(7)
    lib.RZHScoreGameScoreAdd(score)
    return lib.RZHScoreGameEndOk()


def step_first_run(folder):
    lib = load(folder)
    lib.RZHScoreInit(10, 2, b"EMPTY")
    check(lib.RZHScoreHScoreNumbGet() == 10, "entries per table")
    check(lib.RZHScoreComplNumbGet() == 2, "table count")
    check(lib.RZHScoreLastNameGet() == pwd.getpwuid(os.getuid()).pw_name.encode()[:31], "login name")
    check(lib.RZHScoreNameGet(9, 1) == b"EMPTY", "default names")

    # Placement: empty entries are passed, equal scores go above, lower ones below.
    check(play(lib, 1, 500) == 0, "first game takes the top")
    check(lib.RZHScoreNameSet(0, b"Ann & Bo <3", 1), "name saved")
    check(play(lib, 1, 300) == 1, "300 below 500")
    check(lib.RZHScoreNameSet(1, b"Cy" * 20, 1), "long name saved")
    check(play(lib, 1, 300) == 1, "a later equal score goes above")
    check([lib.RZHScoreValGet(i, 1) for i in range(4)] == [500, 300, 300, 0], "table order")
    check(lib.RZHScoreNameGet(2, 1) == (b"Cy" * 20)[:31], "names cut to 31 characters")
    check(lib.RZHScoreNameGet(1, 1) == (b"Cy" * 20)[:31], "entered games carry the last name")
    check(play(lib, 5, 40) == 3, "table numbers beyond the last use the last table")
    check(lib.RZHScoreValGet(0, 0) == 0 and lib.RZHScoreValGet(3, 1) == 40, "table 0 untouched")

    # Out of range and null arguments are refused, never dereferenced.
    check(lib.RZHScoreNameGet(10, 0) == b"" and lib.RZHScoreValGet(0, 2) == 0, "out of range reads")
    check(not lib.RZHScoreNameSet(0, None, 0), "null name refused")
    check(lib.RZHScoreInit(-5, 2, b"X") == 0 and lib.RZHScoreHScoreNumbGet() == 10, "negative size refused")

    # Running game: score bounded below, lives too, masked values read back.
    lib.RZHScoreGameNew3(None, 2, 0)
    lib.RZHScoreGameScoreSet(300)
    lib.RZHScoreGameScoreAdd(-1000)
    check(lib.RZHScoreGameScoreGet() == 0, "score stays at 0")
    lib.RZHScoreGameLifesSet(0)
    lib.RZHScoreGameLifesAdd(-1)
    check(lib.RZHScoreGameLifesGet() == 0, "lives stay at 0")
    lib.RZHScoreGameScoreAdd(1234)
    lib.RZHScoreGameLifesAdd(4)
    check(lib.RZHScoreGameSave(b"Jo Doe!"), "game saved")
    check(os.path.exists(os.path.join(folder, "Ranklet_Jo_Doe_.sav")), "game file name")

    # The report page: signed, compressed, escaped.
    platform = ctypes.CDLL(os.path.join(folder, "libLumoPlatform.so"))
    lib.RZHScoreSend()
    check(platform.PlatformTestShellExecuteCount() == 1, "page opened")
    target = ctypes.create_string_buffer(4096)
    platform.PlatformTestShellExecuteTarget(0, target, 4096)
    page_path = os.path.join(os.environ["XDG_RUNTIME_DIR"], "rz_hscore.html")
    check(target.value.decode() == "file://" + page_path, "the page file was opened")
    with open(page_path, "rb") as f:
        page = f.read()
    check(b"<td>Ann &amp; Bo &lt;3</td>" in page, "names escaped in the page")
    check(b"http://post.example/in?rzp=" in page, "post address")
    marker = b'name="Data2" value="'
    start = page.index(marker) + len(marker)
    data = page[start:page.index(b'"', start)]
    signature, encoded = data[:32], data[32:]
    check(b"\n" not in data, "no line breaks in the report field")
    check(signature == hashlib.md5(REPORT_KEY + encoded).hexdigest().upper().encode(), "signature")
    report = zlib.decompress(base64.b64decode(encoded, validate=True))
    root = ET.fromstring(report)
    check(root.tag == "Data", "report root")
    app = root.find("App")
    check(len(app.findtext("UID")) == 32 and app.findtext("GAMEVER") == "2.0", "app element")
    scores = root.findall("Score")
    check([(s.findtext("Name"), s.findtext("Points"), s.findtext("Level")) for s in scores] ==
          [("Ann & Bo <3", "500", "1"), ((("Cy" * 20)[:31]), "300", "1"), ((("Cy" * 20)[:31]), "300", "1"),
           ((("Cy" * 20)[:31]), "40", "1")], "report rows")
    check(app.findtext("GAMEID") == "", "GAMEID is that of entry 0 of table 0")
    tags = [child.tag for child in scores[0]]
    check(tags == ["Name", "Points", "Level", "PTime", "MKNum", "KKNum", "MLen", "PSp", "PStat", "TStat",
                   "LStat", "SStat", "LLStat", "RAn", "RIn", "RDl", "REx", "TStamp"], "score element order")
    check(scores[0].findtext("PStat") == "500:1;\n", "score steps")
    check(scores[0].findtext("LLStat") == "7:0:3:0;\n", "level log")
    check(int(scores[0].findtext("RIn")) != 0, "configuration fingerprint")
    check(lib.RZHScoreFInit(), "tables saved at shutdown")


def step_reload(folder):
    lib = load(folder)
    lib.RZHScoreInit(10, 2, b"EMPTY")
    check([lib.RZHScoreValGet(i, 1) for i in range(4)] == [500, 300, 300, 40], "tables survived the reload")
    check(lib.RZHScoreNameGet(0, 1) == b"Ann & Bo <3", "names survived the reload")
    check(lib.RZHScoreGameLoad(0, b"Jo Doe!"), "game file loaded")
    check(lib.RZHScoreGameScoreGet() == 1234 and lib.RZHScoreGameLifesGet() == 4, "game file contents")
    check(not lib.RZHScoreGameLoad(1, b"Nobody"), "missing game file")
    check(lib.RZHScoreGameScoreGet() == 0, "failed load resets the running game")
    lib.RZHScoreFInit()


def step_tampered(folder):
    lib = load(folder)
    lib.RZHScoreInit(10, 2, b"EMPTY")
    check(lib.RZHScoreValGet(0, 1) == 0 and lib.RZHScoreNameGet(0, 1) == b"EMPTY", "tampered file refused")
    check(play(lib, 1, 10) == 0, "the library keeps working")
    check(lib.RZHScoreFInit(), "a sound file is written again")


def step_no_display(folder):
    # A headless client or server: the video system draws nowhere, nobody can click.
    lib = load(folder)
    lib.RZHScoreInit(10, 2, b"EMPTY")
    print("ranklet client: init returned")


def exported_names(path):
    out = subprocess.run(["nm", "-D", "--defined-only", path], capture_output=True, text=True, check=True).stdout
    return sorted(line.split()[-1] for line in out.splitlines() if line.strip())


def main():
    if len(sys.argv) == 3:
        {"first": step_first_run, "reload": step_reload, "tampered": step_tampered,
         "no_display": step_no_display}[sys.argv[1]](sys.argv[2])
        return 0

    library = os.path.abspath(sys.argv[1])
    names = exported_names(library)
    check(len(names) == 22 and all(n.startswith("RZHScore") for n in names), "exactly 22 exports: %s" % names)

    work = tempfile.mkdtemp(prefix="ranklet-client-")
    try:
        folder = os.path.join(work, "game")
        os.makedirs(folder)
        for name in ("libRanklet.so", "libLumoPlatform.so"):
            shutil.copy(os.path.join(os.path.dirname(library), name), folder)
        with open(os.path.join(folder, "Ranklet.ini"), "wb") as f:
            f.write(CONFIG)
        with open(os.path.join(folder, "Ranklet.ini.crc"), "wb") as f:
            f.write(rot_xor_hash(CONFIG).to_bytes(4, "little"))
        runtime = os.path.join(work, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=runtime,
                   LUMO_HEADLESS="1")

        def run(step):
            subprocess.run([sys.executable, os.path.abspath(__file__), step, folder], cwd=folder, env=env,
                           check=True)

        run("first")
        run("reload")
        with open(os.path.join(folder, "Ranklet.sav"), "r+b") as f:
            f.seek(100)
            byte = f.read(1)
            f.seek(100)
            f.write(bytes([byte[0] ^ 0x01]))
        run("tampered")

        # Without a configuration file the library says so in a message box; with no
        # display to show it on, the box is printed and answered at once.
        bare = os.path.join(work, "bare")
        os.makedirs(bare)
        for name in ("libRanklet.so", "libLumoPlatform.so"):
            shutil.copy(os.path.join(folder, name), bare)
        bare_env = {k: v for k, v in env.items() if k not in ("LUMO_HEADLESS", "DISPLAY", "WAYLAND_DISPLAY")}
        bare_env["SDL_VIDEODRIVER"] = "dummy"
        try:
            done = subprocess.run([sys.executable, os.path.abspath(__file__), "no_display", bare], cwd=bare,
                                  env=bare_env, capture_output=True, text=True, timeout=60)
        except subprocess.TimeoutExpired:
            check(False, "the score library did not return: its message box waited with no display to show it on")
        check(done.returncode == 0, "the no-display client ended well: %s" % done.stderr[-2000:])
        check("init returned" in done.stdout, "init returned")
        check('message box: ' in done.stderr and 'missed "ranklet.ini" file' in done.stderr,
              "the message box was printed: %s" % done.stderr[-2000:])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ranklet client: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
