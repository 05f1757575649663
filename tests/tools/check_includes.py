#!/usr/bin/env python3
"""Holds every #include of the checked source folders against include-matrix.txt.

Usage: check_includes.py <source root> <matrix file>

Prints one line per include the matrix does not allow (file:line: include) and exits
1 when there is any, 0 when there is none.
"""

import re
import sys
from pathlib import Path

SOURCE_SUFFIXES = {".h", ".hpp", ".c", ".cpp"}
CHECKED_FOLDERS = ("platform", "framework", "ranklet", "game")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# Open to every area: the C and C++ standard libraries.
STANDARD_HEADERS = set("""
    algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat
    charconv chrono cinttypes climits clocale cmath codecvt compare complex concepts
    condition_variable coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib
    cstring ctime cuchar cwchar cwctype deque exception execution expected filesystem
    format forward_list fstream functional future initializer_list iomanip ios iosfwd
    iostream istream iterator latch limits list locale map memory memory_resource mutex
    new numbers numeric optional ostream queue random ranges ratio regex
    scoped_allocator semaphore set shared_mutex source_location span sstream stack
    stdexcept stop_token streambuf string string_view syncstream system_error thread
    tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray
    variant vector version
    assert.h complex.h ctype.h errno.h fenv.h float.h inttypes.h iso646.h limits.h
    locale.h math.h setjmp.h signal.h stdalign.h stdarg.h stdatomic.h stdbool.h
    stddef.h stdint.h stdio.h stdlib.h stdnoreturn.h string.h tgmath.h threads.h time.h
    uchar.h wchar.h wctype.h
""".split())


def read_matrix(path):
    """Returns ({area: allowed entries}, {area: allowed system headers})."""
    areas, system = {}, {}
    for number, raw in enumerate(Path(path).read_text().splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        head, sep, rest = line.partition(":")
        if not sep:
            sys.exit(f"{path}:{number}: expected '<area>: <entries>'")
        words = head.split()
        if len(words) == 2 and words[1] == "system":
            system[words[0]] = set(rest.split())
        elif len(words) == 1:
            areas[words[0]] = set(rest.split())
        else:
            sys.exit(f"{path}:{number}: expected '<area>:' or '<area> system:'")
    return areas, system


def area_of(relative):
    """The area of a path relative to the source root, or None outside the checked folders."""
    parts = relative.parts
    if not parts or parts[0] not in CHECKED_FOLDERS:
        return None
    if parts[0] in ("platform", "ranklet"):
        return parts[0]
    if len(parts) < 3:  # a file directly in framework/ or game/
        return parts[0]
    return parts[1] if parts[0] == "framework" else f"game/{parts[1]}"


def include_roots(root, relative):
    """Folders a quoted include of this file is looked up in, as the build sets them."""
    roots = [root / "framework", root / "platform" / "include", root]
    if relative.parts[0] == "platform":
        roots.append(root / "platform" / "src")
    return roots


def included_area(root, relative, name, framework_areas):
    """The area an include names, or None when it names no known area."""
    if "/" not in name:
        return area_of(relative)
    for folder in include_roots(root, relative):
        target = folder / name
        if target.is_file():
            area = area_of(target.resolve().relative_to(root))
            if area is not None:
                return area
    # Not on disk (yet): judge by the path's first folder.
    first, _, rest = name.partition("/")
    if first in ("platform", "ranklet") or first in framework_areas:
        return first
    if first == "game" and "/" in rest:
        return "game/" + rest.split("/", 1)[0]
    return None


def system_allowed(name, allowed):
    if name in STANDARD_HEADERS or "*" in allowed or name in allowed:
        return True
    return any(entry.endswith("/*") and name.startswith(entry[:-1]) for entry in allowed)


def check(root, matrix_path):
    root = Path(root).resolve()
    areas, system = read_matrix(matrix_path)
    framework_areas = {a for a in areas if "/" not in a and a not in ("platform", "ranklet")}
    violations = []
    for top in CHECKED_FOLDERS:
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            relative = path.relative_to(root)
            area = area_of(relative)
            allowed = areas.get(area, set())
            text = path.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                kind, name = match.groups()
                closing = ">" if kind == "<" else '"'
                where = f"{relative}:{number}: {kind}{name}{closing}"
                if kind == "<":
                    if not system_allowed(name, system.get(area, set())):
                        violations.append(f"{where}  ({area} may not include this system header)")
                    continue
                target = included_area(root, relative, name, framework_areas)
                if target is None:
                    violations.append(f"{where}  (names no known area)")
                elif target not in allowed and name not in allowed:
                    violations.append(f"{where}  ({area} may not include {target})")
    return violations


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    violations = check(argv[1], argv[2])
    for violation in violations:
        print(violation)
    if violations:
        print(f"{len(violations)} include(s) not allowed by {argv[2]}")
        return 1
    print("every include is allowed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
