# A run's system calls as strace records them: the command that records them, and the parser
# that turns the log into calls (process, name, arguments as text, result).
import re
import subprocess

# Every call, strings in hex (no quote or comma inside a string), flags as numbers, and whole
# buffers, so that each write's bytes are in the log.
STRACE = ["strace", "-f", "-qq", "-X", "raw", "-xx", "-s", "16777216"]


class LogError(Exception):
    """The log holds something the parser cannot read, or a string strace cut short."""


class Call:
    """One finished system call: `args` are the top-level arguments as strace wrote them."""

    def __init__(self, pid, name, args, result, line):
        self.pid = pid
        self.name = name
        self.args = args
        self.result = result  # an int, or None for "?" (exit, a call that never returned)
        self.line = line

    def __repr__(self):
        return self.line


def record(command, log, inject=None, **popen):
    """Runs `command` under strace -f, writing the log to `log`; returns its exit status. With
    `inject` ("NAME:N"), the process is killed on entering its N-th call of NAME, which then does
    not happen (each process counts its own calls; strace's --seccomp-bpf would stop it killing,
    so every call is stopped at)."""
    options = []
    if inject:
        name, occurrence = inject.split(":")
        options = ["-e", f"inject={name}:error=EINTR:signal=SIGKILL:when={occurrence}"]
    return subprocess.run(STRACE + options + ["-o", log, "--"] + command, **popen).returncode


CLONES = ("clone", "clone3", "fork", "vfork")
_LINE = re.compile(r"^(\d+) +(.*)$")
_RESUMED = re.compile(r"^<\.\.\. ([a-z0-9_]+) resumed> ?(.*)$")
_UNFINISHED = " <unfinished ...>"


def split_arguments(text):
    """Splits `name(args) = result` into (name, [arg texts], result text)."""
    open_at = text.index("(")
    name = text[:open_at]
    depth = 0
    args = []
    start = open_at + 1
    i = start
    in_string = False
    while i < len(text):
        c = text[i]
        if in_string:
            if c == "\\":
                i += 1
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
        elif c == "/" and text.startswith("/*", i):
            i = text.index("*/", i) + 1
        elif c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                args.append(text[start:i].strip())
                rest = text[i + 1 :].strip()
                break
            depth -= 1
        elif c == "," and depth == 0:
            args.append(text[start:i].strip())
            start = i + 1
        i += 1
    else:
        raise LogError("no closing parenthesis: " + text)
    if args == [""]:
        args = []
    if not rest.startswith("="):
        raise LogError("no result: " + text)
    return name, args, rest[1:].strip()


def parse_result(text):
    word = text.split()[0] if text else "?"
    if word == "?":
        return None
    return int(word, 0)


def parse(path):
    """The finished calls of a log, in the order they finished, unfinished halves joined."""
    calls = []
    pending = {}
    with open(path, encoding="latin-1") as log:
        for raw in log:
            line = raw.rstrip("\n")
            match = _LINE.match(line)
            if not match:
                raise LogError("not a call: " + line)
            pid = int(match.group(1))
            text = match.group(2)
            if text.startswith("---") or text.startswith("+++"):
                continue
            resumed = _RESUMED.match(text)
            if resumed:
                if pid not in pending:
                    raise LogError("resumed without a start: " + line)
                text = pending.pop(pid) + resumed.group(2)
            if text.endswith(_UNFINISHED):
                pending[pid] = text[: -len(_UNFINISHED)]
                name = text[: text.index("(")]
                # A new process's calls may come before its parent's clone returns: the start
                # tells whose copy it is.
                if name in CLONES:
                    calls.append(Call(pid, "start:" + name, [], None, line))
                continue
            if text.endswith(") = ?") or "(" not in text:
                name, args, result = text.split("(", 1)[0], [], "?"
            else:
                name, args, result = split_arguments(text)
            calls.append(Call(pid, name, args, parse_result(result), line))
    return calls


def string_argument(text):
    """The bytes of a hex-escaped string argument; None for NULL."""
    if text == "NULL":
        return None
    if text.endswith("..."):
        raise LogError("a string cut short by strace: " + text[:60])
    if not (text.startswith('"') and text.endswith('"')):
        raise LogError("not a string: " + text[:60])
    body = text[1:-1]
    out = bytearray()
    i = 0
    while i < len(body):
        if body.startswith("\\x", i):
            out.append(int(body[i + 2 : i + 4], 16))
            i += 4
        elif body[i] == "\\":
            escapes = {"n": 10, "t": 9, "r": 13, "v": 11, "f": 12, '"': 34, "\\": 92}
            out.append(escapes[body[i + 1]])
            i += 2
        else:
            out.append(ord(body[i]))
            i += 1
    return bytes(out)


def int_argument(text):
    """A number as strace wrote it: decimal, 0x hex, 0 octal (a mode); a -y path is dropped."""
    text = text.split("<", 1)[0].strip()
    if re.fullmatch(r"-?0[0-7]+", text):
        return int(text, 8)
    return int(text, 0)


def struct_fields(text):
    """The fields of a struct argument {a=1, b=...} as texts by name."""
    inner = split_arguments("s(" + text.strip()[1:-1] + ") = 0")[1]
    fields = {}
    for item in inner:
        if "=" in item:
            key, value = item.split("=", 1)
            fields[key.strip()] = value.strip()
    return fields


def iovec_argument(text):
    """The bytes of an array of iovecs, [{iov_base="..", iov_len=N}, ...], joined."""
    items = split_arguments("s(" + text.strip()[1:-1] + ") = 0")[1]
    return b"".join(string_argument(struct_fields(item)["iov_base"]) for item in items)
