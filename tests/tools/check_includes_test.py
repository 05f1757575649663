#!/usr/bin/env python3
"""The include checker, run on a tiny tree of its own, reports every include the
matrix forbids with its file and line, passes the allowed ones and fails.

Usage: check_includes_test.py <check_includes.py> <matrix file>
"""

import re
import subprocess
import sys
import tempfile
from pathlib import Path

FILES = {
    "platform/include/platform/window.h": "#include <SDL.h>\n",
    "framework/app/LumoAppBase.h": '#include "core/Rect.h"\n',
    "framework/core/Rect.h": "#include <cstdint>\n",
    "framework/core/Debug.cpp": (
        '#include "Rect.h"\n'
        '#include "platform/window.h"\n'
        '#include "app/LumoAppBase.h"\n'
        "#include <unistd.h>\n"
    ),
}

EXPECTED = [
    'framework/core/Debug.cpp:3: "app/LumoAppBase.h"',
    "framework/core/Debug.cpp:4: <unistd.h>",
]


def main(checker, matrix):
    with tempfile.TemporaryDirectory() as root:
        for name, text in FILES.items():
            path = Path(root) / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        run = subprocess.run([sys.executable, checker, root, matrix], capture_output=True, text=True)
    reported = [line for line in run.stdout.splitlines() if re.match(r"\S+:\d+: ", line)]
    print(run.stdout, end="")
    failures = []
    if run.returncode != 1:
        failures.append(f"exit code {run.returncode}, expected 1")
    for expected in EXPECTED:
        if not any(line.startswith(expected) for line in reported):
            failures.append(f"not reported: {expected}")
    if len(reported) != len(EXPECTED):
        failures.append(f"{len(reported)} violations reported, expected {len(EXPECTED)}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
