#!/usr/bin/env python3
"""Lists every call of a blocking primitive in the code that can run on Talvir3's window's thread
and fails for each one that does not go through the one wait (platform/waits/onewait.h), unless
docs/waits.md names its place: a row of its tables names the file and the function, or its list of
code that runs on threads of its own names the file or folder.

    waitcheck.py <repository>        the check (exit 1 when a call is left)
    waitcheck.py <repository> --all  every call found, allowed ones too, with why
"""
import re
import sys
from pathlib import Path

# The folders whose code Talvir3 runs or loads onto its window's thread.
SCANNED = ["main", "modules", "services", "platform", "remote", "agps"]

# The one wait itself and the primitives built on it: they are the mechanism, not its callers.
MECHANISM = {
    "platform/waits/onewait.cpp",
    "modules/interfaces/RunHooks.cpp",
    # The platform's primitives: their waits take a Wait (one of their own when none is given),
    # and they read or write only once it says the descriptor is ready. Their plain forms that do
    # not are listed below, and their callers are checked.
    "platform/serial/serial.cpp",
    "platform/net/net.cpp",
    "platform/net/echo.cpp",
    "platform/process/process.cpp",
    "platform/clock/clock.cpp",
    "platform/gpib/gpib.cpp",
}

# Calls that block the calling thread. A name with a wait argument count takes the one wait when
# called with that many arguments; fewer arguments is its plain form.
BLOCKING = [
    (r"\bsleep\s*\(", "sleep"),
    (r"\busleep\s*\(", "usleep"),
    (r"\bnanosleep\s*\(", "nanosleep"),
    (r"\bsleep_for\s*\(", "sleep_for"),
    (r"\bsleep_until\s*\(", "sleep_until"),
    (r"\b(platform|runhooks|agps)::sleepMs\s*\(|(?<![\w.>:])\bsleepMs\s*\(", "a plain sleep (sleepMs)"),
    (r"\bmsleep\s*\(", "msleep"),
    (r"(?<![\w.>])::read\s*\(", "read on a descriptor"),
    (r"(?<![\w.>:])::recv(from)?\s*\(|(?<![\w.>:])\brecv(from)?\s*\(", "recv on a descriptor"),
    (r"(?<![\w.>])::poll\s*\(|(?<![\w.>:])\bpoll\s*\(", "poll"),
    (r"(?<![\w.>])::select\s*\(|(?<![\w.>:])\bselect\s*\(", "select"),
    (r"(?<![\w.>])::connect\s*\(", "connect on a descriptor"),
    (r"(?<![\w.>])::accept4?\s*\(", "accept"),
    (r"\bwaitpid\s*\(", "a wait for a process"),
    (r"\bstd::system\s*\(|(?<![\w.>:])\bsystem\s*\(", "a command run to its end"),
    (r"\bpclose\s*\(", "a command run to its end"),
    (r"\.wait(_for|_until)?\s*\(", "a wait on a condition, event or future"),
    (r"\.join\s*\(\s*\)", "a wait for a thread"),
    (r"\bcurl_easy_perform\s*\(", "a transfer run to its end"),
    (r"\bwaitFor(ReadyRead|Connected|BytesWritten|Finished|Disconnected)\s*\(", "a Qt blocking wait"),
    (r"\bibrd\s*\(|\bibwrt\s*\(", "a GPIB transfer"),
    (r"\bsendOnce\s*\(", "the platform's plain send"),
    (r"(?<![\w.>])\breceive\s*\(", "the platform's plain receive"),
    (r"\brunAndWait\s*\(", "a program run to its end"),
]
# A name that follows a type (or a qualified name after one) is a declaration or definition.
DECLARED = re.compile(r"(^|[\s(])(?!return\b|else\b|co_await\b)[A-Za-z_][\w:<>,*&]*[\s*&]+([\w~]+::)*$")
# A receive that does not wait, whatever the descriptor.
NOT_WAITING = re.compile(r"MSG_DONTWAIT|WNOHANG")


def strip(text):
    """The text with comments, string and character literals blanked (line breaks kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def arguments(code, open_paren):
    """The number of top-level arguments of the call whose '(' is at open_paren."""
    depth, count, seen = 0, 0, False
    for k in range(open_paren, len(code)):
        ch = code[k]
        if ch in "([{":
            depth += 1
            if depth == 1:
                continue
        elif ch in ")]}":
            depth -= 1
            if depth == 0:
                return count + (1 if seen else 0)
        elif ch == "," and depth == 1:
            count += 1
            continue
        if depth >= 1 and not ch.isspace():
            seen = True
    return count


HEADER_NAME = re.compile(r"([~\w:]+(?:operator\s*\S+)?)\s*\([^()]*(?:\([^()]*\)[^()]*)*\)[^()]*$")


def functions(code):
    """For every offset of the code the name of the function it is in ('' outside any)."""
    names = [""] * (len(code) + 1)
    stack = []  # (kind, name)
    header_start = 0
    current = ""
    for k, ch in enumerate(code):
        names[k] = current
        if ch == "{":
            header = code[header_start:k].strip()
            in_function = any(kind == "fn" for kind, _ in stack)
            owner = next((name for kind, name in reversed(stack) if kind == "class"), "")
            if re.match(r"^(inline\s+)?namespace\b|^extern\s+\"", header):
                stack.append(("ns", ""))
            elif not in_function and re.search(r"\b(class|struct|union)\s+(\w+)[^(]*$", header):
                stack.append(("class", re.search(r"\b(class|struct|union)\s+(\w+)", header).group(2)))
            elif not in_function and "(" in header and not re.search(r"=\s*$", header):
                m = HEADER_NAME.search(header.replace("\n", " "))
                name = m.group(1) if m else header.split("(")[0].split()[-1] if header.split("(")[0].split() else "?"
                if owner and "::" not in name:
                    name = owner + "::" + name
                stack.append(("fn", name))
            else:
                stack.append(("block", ""))
            current = next((name for kind, name in reversed(stack) if kind == "fn"), "")
            header_start = k + 1
        elif ch == "}":
            if stack:
                stack.pop()
            current = next((name for kind, name in reversed(stack) if kind == "fn"), "")
            header_start = k + 1
        elif ch == ";":
            header_start = k + 1
        elif ch == ":" and not in_colon_pair(code, k) and stack and stack[-1][0] == "class":
            # public: / private: inside a class
            header_start = k + 1
    names[len(code)] = current
    return names


def in_colon_pair(code, k):
    return (k + 1 < len(code) and code[k + 1] == ":") or (k > 0 and code[k - 1] == ":")


def hits(path, relative):
    text = path.read_text(encoding="latin-1")
    code = strip(text)
    owners = functions(code)
    line_starts = [0]
    for m in re.finditer("\n", code):
        line_starts.append(m.end())

    def line_of(offset):
        lo, hi = 0, len(line_starts) - 1
        while lo < hi:
            mid = (lo + hi + 1) // 2
            if line_starts[mid] <= offset:
                lo = mid
            else:
                hi = mid - 1
        return lo + 1

    found = []
    # A local function object of the same name (a lambda called poll) is no system call.
    locals_ = set(re.findall(r"\bauto\s+(\w+)\s*=\s*\[", code))
    for pattern, what in BLOCKING:
        for m in re.finditer(pattern, code):
            name = re.match(r"[:.]*(\w+)", code[m.start():])
            if name and name.group(1) in locals_:
                continue
            line_start = code.rfind("\n", 0, m.start()) + 1
            if DECLARED.search(code[line_start:m.start()]):
                continue
            call_end = code.find(";", m.end())
            if NOT_WAITING.search(text[m.start():call_end if call_end > 0 else m.end()]):
                continue
            found.append((m.start(), what))
    lines = text.split("\n")
    result = []
    for offset, what in sorted(found):
        line = line_of(offset)
        result.append((relative, line, owners[offset], what, lines[line - 1].strip()))
    return result


def allowed_places(page):
    """The places docs/waits.md names: (path, function or None) from its tables' rows, and the
    paths of its list of code on threads of its own."""
    text = page.read_text(encoding="utf-8")
    places, own = [], []
    section = ""
    for line in text.split("\n"):
        if line.startswith("#"):
            section = line.lower()
            continue
        ticks = re.findall(r"`([^`]+)`", line)
        paths = [t.rstrip("/") for t in ticks if "/" in t and not t.startswith("-")]
        funcs = [t for t in ticks if "/" not in t and re.fullmatch(r"[~\w:]+", t)]
        if "threads of its own" in section and line.lstrip().startswith(("-", "*")):
            for p in paths:
                own.append((p, funcs))
        elif line.startswith("|") and paths:
            for p in paths:
                places.append((p, funcs))
    return places, own


def matches(path, place):
    return path == place or path.startswith(place + "/")


def named(function, funcs):
    """The listed name that is the function's (qualified or by its last part), or None."""
    for f in funcs:
        if function == f or function.endswith("::" + f):
            return f
    return None


def verdict(hit, places, own):
    relative, _, function, _, _ = hit
    for p, funcs in own:
        if matches(relative, p) and (not funcs or named(function, funcs)):
            return "runs on a thread of its own (" + p + ")"
    for p, funcs in places:
        if not matches(relative, p):
            continue
        if not funcs:
            return "named in docs/waits.md (" + p + ")"
        f = named(function, funcs)
        if f:
            return "named in docs/waits.md (" + p + " " + f + ")"
    return None


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    root = Path(argv[1])
    show_all = "--all" in argv
    places, own = allowed_places(root / "docs" / "waits.md")
    left = []
    for folder in SCANNED:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h", ".cc", ".hpp") or not path.is_file():
                continue
            relative = path.relative_to(root).as_posix()
            if relative in MECHANISM:
                continue
            for hit in hits(path, relative):
                why = verdict(hit, places, own)
                if why is None:
                    left.append(hit)
                if show_all or why is None:
                    print("%s:%d: %s: %s%s\n    %s" % (hit[0], hit[1], hit[2] or "(file scope)", hit[3],
                                                     "" if why is None else " -- " + why, hit[4]))
    if left:
        print("\n%d blocking call(s) of code that can run on the window's thread neither go through the one "
              "wait (platform/waits/onewait.h) nor are named in docs/waits.md." % len(left))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
