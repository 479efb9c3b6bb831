# The crash-state instrument's own parts: the strace parser, the model's replay of calls, the
# persistence models' states and the lookup of a name in a tree. Run by scripts/test with
#   python3 -m unittest discover -s tests/crash
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "lib"))

from crash_states import persistence, real_tree, strace_log  # noqa: E402
from crash_states.file_model import ModelError  # noqa: E402
from crash_states.replay import ReplayedModel  # noqa: E402


def hexed(text):
    return '"' + "".join(f"\\x{b:02x}" for b in text.encode()) + '"'


def calls(lines):
    """The calls of strace lines given as "name(args) = result", of process 100 where the line
    names no other."""
    with tempfile.NamedTemporaryFile("w", delete=False) as log:
        log.write("".join(f"{line}\n" if line[0].isdigit() else f"100 {line}\n"
                          for line in lines))
    try:
        return strace_log.parse(log.name)
    finally:
        os.unlink(log.name)


class ModelCase(unittest.TestCase):
    """A model of a scratch directory holding host/ (the process's directory) and OLD.TXT."""

    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.root = os.path.realpath(self.scratch.name)
        os.mkdir(os.path.join(self.root, "host"))
        with open(os.path.join(self.root, "host", "OLD.TXT"), "wb") as f:
            f.write(b"old")
        self.model = ReplayedModel.of_tree(self.root, 1000, 1000)
        self.model.start(100, os.path.join(self.root, "host"), 0o022)

    def tearDown(self):
        self.scratch.cleanup()

    def replay(self, *lines):
        return [self.model.apply(call) for call in calls(lines)]

    def tree(self, lost=frozenset()):
        return persistence.view(self.model.inodes, self.model.root_ino, lost)

    def pieces(self):
        return persistence.pieces(self.model.inodes, self.model.root_ino)


class StraceLogTest(unittest.TestCase):
    def test_a_call_interrupted_by_another_process_is_joined(self):
        with tempfile.NamedTemporaryFile("w", delete=False) as log:
            log.write(f'7 openat(-100, {hexed("A")}, 0x241, 0640 <unfinished ...>\n'
                      "8 getpid() = 8\n"
                      "7 <... openat resumed>) = 3\n"
                      "7 +++ exited with 0 +++\n")
        try:
            parsed = strace_log.parse(log.name)
        finally:
            os.unlink(log.name)
        self.assertEqual([(c.pid, c.name, c.result) for c in parsed],
                         [(8, "getpid", 8), (7, "openat", 3)])
        self.assertEqual(strace_log.int_argument(parsed[1].args[3]), 0o640)
        self.assertEqual(strace_log.string_argument(parsed[1].args[1]), b"A")

    def test_a_string_cut_short_is_an_error_not_a_shorter_write(self):
        with self.assertRaises(strace_log.LogError):
            strace_log.string_argument('"\\x41\\x42"...')

    def test_iovecs_are_joined(self):
        text = f"[{{iov_base={hexed('ab')}, iov_len=2}}, {{iov_base={hexed('c')}, iov_len=1}}]"
        self.assertEqual(strace_log.iovec_argument(text), b"abc")


class ReplayTest(ModelCase):
    def test_a_replace_is_durable_only_as_far_as_it_was_synced(self):
        self.replay(f'openat(-100, {hexed("NEW.TXT")}, 0x241, 0666) = 3',
                    f'write(3, {hexed("new text")}, 8) = 8',
                    "fdatasync(3) = 0",
                    "fchmod(3, 0600) = 0",
                    f'rename({hexed("NEW.TXT")}, {hexed("OLD.TXT")}) = 0')
        # Strict: as the calls left it.
        self.assertEqual(self.tree()[b"host/OLD.TXT"][2], b"new text")
        self.assertNotIn(b"host/NEW.TXT", self.tree())
        # Weak: the directory was never synced, and fdatasync does not cover the mode.
        kinds = sorted(p[0] for p in self.pieces())
        # NEW.TXT came and went since the last sync: only OLD.TXT's name is at stake.
        self.assertEqual(kinds, ["meta", "name"])
        everything = frozenset(self.pieces())
        lost = self.tree(everything)
        self.assertEqual(lost[b"host/OLD.TXT"][2], b"old")
        self.assertNotIn(b"host/NEW.TXT", lost)
        meta_lost = self.tree(frozenset(p for p in everything if p[0] == "meta"))
        self.assertEqual(meta_lost[b"host/OLD.TXT"][3], 0o644)

    def test_a_directory_sync_makes_its_names_durable(self):
        self.replay(f'openat(-100, {hexed("NEW.TXT")}, 0x241, 0666) = 3',
                    "fsync(3) = 0",
                    f'openat(-100, {hexed(".")}, 0x10000) = 4',
                    "fsync(4) = 0")
        self.assertEqual(self.pieces(), [])

    def test_an_unnamed_file_linked_through_proc_gets_its_data(self):
        self.replay(f'openat(-100, {hexed(".")}, 0x410002, 0640) = 3',
                    f'write(3, {hexed("xyz")}, 3) = 3',
                    f'linkat(-100, {hexed("/proc/self/fd/3")}, -100, {hexed("OUT.TXT")}, '
                    "0x400) = 0")
        entry = self.tree()[b"host/OUT.TXT"]
        self.assertEqual((entry[2], entry[3]), (b"xyz", 0o640 & ~0o022))
        # Never synced: a power cut may leave the name with no data, or no name.
        self.assertEqual(self.tree(frozenset(p for p in self.pieces() if p[0] != "name"))
                         [b"host/OUT.TXT"][2], b"")

    def test_a_dangling_link_makes_its_target(self):
        os.symlink("../OUT.TXT", os.path.join(self.root, "host", "LINK.TXT"))
        self.model = ReplayedModel.of_tree(self.root, 1000, 1000)
        self.model.start(100, os.path.join(self.root, "host"), 0o022)
        self.replay(f'openat(-100, {hexed("LINK.TXT")}, 0x241, 0666) = 3')
        self.assertEqual(self.tree()[b"OUT.TXT"][0], "file")
        self.assertEqual(self.tree()[b"host/LINK.TXT"], ("link", b"../OUT.TXT"))

    def test_a_child_seen_before_its_clone_returns_inherits_the_descriptors(self):
        self.replay(f'openat(-100, {hexed("OLD.TXT")}, 0x2) = 3',
                    "clone(child_stack=NULL, flags=0x1200011 <unfinished ...>",
                    f'101 write(3, {hexed("N")}, 1) = 1',
                    "<... clone resumed>) = 101",
                    f'write(3, {hexed("e")}, 1) = 1')
        # Forked, the two share the open file and its offset.
        self.assertEqual(self.tree()[b"host/OLD.TXT"][2], b"Ned")

    def test_calls_relative_to_a_directory_descriptor(self):
        # The way a run holds its output's directory: every step relative to one descriptor.
        self.replay(f'openat2(-100, {hexed("/")[:-1]}{hexed(self.root + "/host")[1:]}, '
                    "{flags=0x210000, mode=0, resolve=0x8}, 24) = 5",
                    f'openat(5, {hexed("STAGE")}, 0xc2, 0600) = 6',
                    f'write(6, {hexed("new")}, 3) = 3',
                    f'linkat(6, "", 5, {hexed("COPY")}, 0x1000) = 0',
                    f'renameat2(5, {hexed("STAGE")}, 5, {hexed("OLD.TXT")}, 0x2) = 0',
                    f'unlinkat(5, {hexed("STAGE")}, 0) = 0',
                    f'mkdirat(5, {hexed("D")}, 0700) = 0')
        tree = self.tree()
        self.assertEqual(tree[b"host/OLD.TXT"][2], b"new")
        self.assertEqual(tree[b"host/COPY"][1], tree[b"host/OLD.TXT"][1])
        self.assertNotIn(b"host/STAGE", tree)  # the exchanged old file, then removed
        self.assertEqual(tree[b"host/D"][0], "dir")

    def test_calls_the_model_does_not_follow_are_errors(self):
        cases = [("a clone of data", 'ioctl(3, 0x40049409, 4) = 0'),
                 ("a shared writable mapping", "mmap(NULL, 4096, 0x3, 0x1, 3, 0) = 0x7f0000"),
                 ("a call strace cannot name", "syscall_0x1d5(0x3, 0x1) = 0")]
        for name, line in cases:
            with self.subTest(name=name):
                self.replay(f'openat(-100, {hexed("OLD.TXT")}, 0x2) = 3')
                with self.assertRaises(ModelError):
                    self.replay(line)

    def test_a_call_that_finds_what_the_model_lacks_is_an_error(self):
        with self.assertRaises(ModelError):
            self.replay(f'unlink({hexed("MISSING.TXT")}) = 0')

    def test_changes_outside_the_tree_are_noted(self):
        self.replay(f'openat(-100, {hexed("/var/tmp/x")}, 0x241, 0666) = 3')
        self.assertEqual(len(self.model.outside), 1)


class PatchTest(ModelCase):
    def test_lost_pieces_go_back_into_the_same_files(self):
        # The real tree as the calls below leave it.
        old = os.path.join(self.root, "host", "OLD.TXT")
        inode = os.stat(old).st_ino
        with open(old, "wb") as f:
            f.write(b"new")
        open(os.path.join(self.root, "host", "NEW.TXT"), "wb").close()
        self.replay(f'openat(-100, {hexed("OLD.TXT")}, 0x201) = 3',
                    f'write(3, {hexed("new")}, 3) = 3',
                    f'openat(-100, {hexed("NEW.TXT")}, 0xc1, 0644) = 4')
        hold = tempfile.mkdtemp(dir=self.root + "/..")
        os.rmdir(hold)
        real_tree.patch(self.root, hold, self.tree(), self.tree(frozenset(self.pieces())),
                        (0o755, os.getuid(), os.getgid()))
        self.assertEqual(os.listdir(os.path.join(self.root, "host")), ["OLD.TXT"])
        self.assertEqual(os.stat(old).st_ino, inode)
        with open(old, "rb") as f:
            self.assertEqual(f.read(), b"old")


class LostSetsTest(unittest.TestCase):
    def test_few_pieces_give_every_choice(self):
        sets = persistence.lost_sets(["a", "b", "c"], 64, "seed")
        self.assertEqual(len(set(sets)), 8)

    def test_many_pieces_are_sampled_the_same_way_every_time(self):
        found = [f"p{i}" for i in range(12)]
        first = persistence.lost_sets(found, 64, "seed")
        self.assertEqual(first, persistence.lost_sets(found, 64, "seed"))
        self.assertEqual(len(set(first)), 64)
        self.assertIn(frozenset(), first)
        self.assertIn(frozenset(found), first)
        for piece in found:
            self.assertIn(frozenset([piece]), first)


class ResolveTest(unittest.TestCase):
    TREE = {b"a": ("dir", 0o755, 0, 0, ()), b"a/f": ("file", 1, b"x", 0o644, 0, 0, ()),
            b"rel": ("link", b"a/f"), b"abs": ("link", b"/root/a/f"), b"up": ("link", b"a/../a/f"),
            b"loop": ("link", b"loop"), b"out": ("link", b"/etc/passwd"),
            b"a/back": ("link", b"../rel")}
    CASES = [("rel", b"a/f"), ("abs", b"a/f"), ("up", b"a/f"), ("a/back", b"a/f"),
             ("loop", None), ("out", None), ("missing", None)]

    def test_names_are_followed_through_their_links(self):
        for name, want in self.CASES:
            with self.subTest(name=name):
                where, entry = real_tree.resolve(self.TREE, name.encode(), "/root")
                self.assertEqual(where if entry else None, want)


if __name__ == "__main__":
    unittest.main()
