# The set-ups a run is recorded in: each makes a host directory (with the example set-up, a
# template of several 4 KiB blocks and, where it has one, an old output), and says which name
# is the output, which files are inputs, and how the run is started.
import functools
import os

# Only $A and $P, which the fixed message base gives: every whole run writes the same bytes,
# so that a crash state's output is the old text, the new one, or neither.
TEMPLATE = b"".join(b"Line %d of the crash-state template: $A messages, mail for $P.\r\n" % n
                    for n in range(1, 181))
OLD_OUTPUT = b"".join(b"Old output, line %d: it must survive whole, or else the new one.\r\n" % n
                      for n in range(1, 201))
# A template and an old output of 20 blocks and more, for more pieces than are enumerated whole.
LARGE_TEMPLATE = TEMPLATE * 7
LARGE_OLD_OUTPUT = OLD_OUTPUT * 8
INPUTS = ["host/LUVIC.CFG", "host/LUVIC.TXT", "host/TAGLINES.TXT", "host/TSTHOST.DMS",
          "host/TSTHOST.EXE"]
UNPRIVILEGED = 65534


class Scenario:
    """One set-up: `make(root)` builds it; `output` is the output's name from the root (the
    name the host reads), `old` its text before the run (None: no file)."""

    def __init__(self, name, make, output="host/TSTLUVIC.TXT", args=(), old=OLD_OUTPUT,
                 in_place=False, umask=0o022, unprivileged=False, foreign=()):
        self.name = name
        self.make = make
        self.output = output
        self.args = list(args)
        self.old = old
        self.in_place = in_place  # torn states are reported, not violations: in place is not atomic
        self.umask = umask
        self.unprivileged = unprivileged  # run as uid 65534 (as root) or as oneself
        # Names left to root when the rest is given to uid 65534: the set-up needs root.
        self.foreign = list(foreign)


def host(root, examples, template=TEMPLATE):
    """The host's directory with the examples, the template, and a temporary directory."""
    os.makedirs(os.path.join(root, "host"))
    os.makedirs(os.path.join(root, "tmp"))
    os.makedirs(os.path.join(root, "data"))
    for name in ("LUVIC.CFG", "TAGLINES.TXT", "TSTHOST.DMS", "TSTHOST.EXE"):
        with open(os.path.join(examples, name), "rb") as f:
            write(root, "host/" + name, f.read())
    write(root, "host/LUVIC.TXT", template)


def write(root, name, data, mode=0o644):
    path = os.path.join(root, name)
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)


def xattr_supported(path):
    try:
        os.setxattr(path, "user.luvic-crash-states", b"probe")
        os.removexattr(path, "user.luvic-crash-states")
        return True
    except OSError:
        return False


def new_output(examples, root):
    """No output yet."""
    host(root, examples)


def replace(examples, root):
    """An old output of mode 0640 with an attribute, to be replaced."""
    host(root, examples)
    write(root, "host/TSTLUVIC.TXT", OLD_OUTPUT, 0o640)
    path = os.path.join(root, "host/TSTLUVIC.TXT")
    if xattr_supported(path):
        os.setxattr(path, "user.note", b"kept with the output")


def hard_linked(examples, root):
    """An old output with a second name, which a new file would split: written in place."""
    host(root, examples)
    write(root, "host/TSTLUVIC.TXT", OLD_OUTPUT)
    os.link(os.path.join(root, "host/TSTLUVIC.TXT"), os.path.join(root, "host/COPY.TXT"))


def large_hard_linked(examples, root):
    """A hard-linked old output of 80 KiB, longer than the new one: cut short in place."""
    host(root, examples, LARGE_TEMPLATE)
    write(root, "host/TSTLUVIC.TXT", LARGE_OLD_OUTPUT)
    os.link(os.path.join(root, "host/TSTLUVIC.TXT"), os.path.join(root, "host/COPY.TXT"))


def foreign_file(examples, root):
    """An old output that another user (root) owns and lets everyone write: a new file could
    not keep its owner, so it is written in place."""
    host(root, examples)
    write(root, "host/TSTLUVIC.TXT", OLD_OUTPUT, 0o666)


def read_only_directory(examples, root):
    """A writable old output in a directory that takes no new file: written in place."""
    host(root, examples)
    write(root, "host/TSTLUVIC.TXT", OLD_OUTPUT)
    os.chmod(os.path.join(root, "host"), 0o555)


def through_link(examples, root):
    """The output name a link to an old output in another directory."""
    host(root, examples)
    write(root, "data/NEWS.TXT", OLD_OUTPUT)
    os.symlink("../data/NEWS.TXT", os.path.join(root, "host/TSTLUVIC.TXT"))


def dangling_link(examples, root):
    """The output name a link to a file yet to be made."""
    host(root, examples)
    os.symlink("../data/NEWS.TXT", os.path.join(root, "host/TSTLUVIC.TXT"))


def template_through_link(examples, root):
    """The output named by a link to the template."""
    host(root, examples)
    os.symlink("LUVIC.TXT", os.path.join(root, "host/OUT.TXT"))


def template_hard_link(examples, root):
    """The output named by a second name of the template."""
    host(root, examples)
    os.link(os.path.join(root, "host/LUVIC.TXT"), os.path.join(root, "host/OUT.TXT"))


def scenarios(examples):
    """Every set-up, in the order they are reported."""
    made = functools.partial
    return [
        Scenario("new output", made(new_output, examples), old=None),
        Scenario("replace (mode 0640, an attribute, umask 077)", made(replace, examples),
                 umask=0o077),
        Scenario("in place: a hard-linked old output", made(hard_linked, examples),
                 in_place=True),
        Scenario("in place: a hard-linked old output of 80 KiB", made(large_hard_linked, examples),
                 old=LARGE_OLD_OUTPUT, in_place=True),
        Scenario("in place: a read-only directory, a writable file",
                 made(read_only_directory, examples), in_place=True, unprivileged=True),
        Scenario("in place: another user's writable file", made(foreign_file, examples),
                 in_place=True, unprivileged=True, foreign=["host/TSTLUVIC.TXT"]),
        Scenario("through a link to a regular file", made(through_link, examples)),
        Scenario("through a dangling link", made(dangling_link, examples), old=None),
        Scenario("output = template through a link", made(template_through_link, examples),
                 output="host/OUT.TXT", args=["-O:OUT.TXT"], old=TEMPLATE),
        Scenario("output = template through a hard link", made(template_hard_link, examples),
                 output="host/OUT.TXT", args=["-O:OUT.TXT"], old=TEMPLATE, in_place=True),
    ]


def writer_scenarios(examples):
    """The self-check's set-ups, for a writer that copies LUVIC.TXT to TSTLUVIC.TXT."""
    return [s for s in scenarios(examples) if s.name.startswith(("new output", "replace"))]
