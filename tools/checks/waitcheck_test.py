#!/usr/bin/env python3
"""The wait check against small trees: a blocking call fails it unless the page names its place,
a call through the one wait and a declaration pass it, and code of a thread of its own passes."""
import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).with_name("waitcheck.py")

PAGE = """# Waits
## Where the rule is not kept
| wait | where | how long | why |
|---|---|---|---|
{rows}
## Code that runs on threads of its own
{own}
"""

CASES = [
    # (what, file text, table rows, own-thread lines, expected exit code)
    ("a receive on a descriptor", "void Reader::read() { ::recv(fd, b, 1, 0); }", "", "", 1),
    ("a sleep", "void pause() { std::this_thread::sleep_for(ms); }", "", "", 1),
    ("the platform's plain receive", "int f() { return net::receive(s, b, 4); }", "", "", 1),
    ("a wait on a condition", "void f() { cv.wait_for(lock, ms); }", "", "", 1),
    ("a call named in the table", "void Reader::read() { ::recv(fd, b, 1, 0); }",
     "| a reply | `main/x.cpp` `Reader::read` | 1 s | a library |", "", 0),
    ("the same file, another function", "void Reader::other() { ::recv(fd, b, 1, 0); }",
     "| a reply | `main/x.cpp` `Reader::read` | 1 s | a library |", "", 1),
    ("code of a thread of its own", "void Server::loop() { ::poll(p, 1, -1); }", "",
     "- `main/x.cpp` the server's thread.", 0),
    ("a read through the one wait", "long f(Wait& w) { return platform::serial::readPort(p, b, 4, w); }", "", "", 0),
    ("a receive that does not wait", "long f() { return ::recv(s, b, 4, MSG_DONTWAIT); }", "", "", 0),
    ("a declaration", "long receive(Socket socket, char* buffer, size_t size);", "", "", 0),
    ("a comment and a string", "// ::recv(fd)\nconst char* t = \"sleep(1)\";", "", "", 0),
]


def main():
    failures = 0
    for what, source, rows, own, expected in CASES:
        with tempfile.TemporaryDirectory() as root:
            (Path(root) / "main").mkdir()
            (Path(root) / "docs").mkdir()
            (Path(root) / "main" / "x.cpp").write_text(source + "\n")
            (Path(root) / "docs" / "waits.md").write_text(PAGE.format(rows=rows, own=own))
            result = subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)
            if result.returncode != expected:
                failures += 1
                print("%s: exit %d, expected %d\n%s" % (what, result.returncode, expected, result.stdout))
    print("%d of %d cases as expected" % (len(CASES) - failures, len(CASES)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
