# A model of the files under one directory: inodes with data and metadata and what of them is
# durable, directories with names, processes with descriptors, and how a path finds a name.
import os
import re
import stat


AT_FDCWD = -100
AT_SYMLINK_NOFOLLOW = 0x100
AT_SYMLINK_FOLLOW = 0x400
AT_EMPTY_PATH = 0x1000
O_ACCMODE = 0x3
O_CREAT = 0x40
O_EXCL = 0x80
O_TRUNC = 0x200
O_APPEND = 0x400
O_DSYNC = 0x1000
O_NOFOLLOW = 0x20000
O_CLOEXEC = 0x80000
O_TMPFILE = 0x400000  # __O_TMPFILE, given with O_DIRECTORY
O_SYNC_ALL = 0x100000  # __O_SYNC, with O_DSYNC
F_DUPFD = 0
F_SETFD = 2
F_DUPFD_CLOEXEC = 0x406
FD_CLOEXEC = 1
CLONE_FILES = 0x400
RENAME_EXCHANGE = 2
FALLOC_FL_KEEP_SIZE = 1


class ModelError(Exception):
    """A call the model cannot follow, or one whose result the model did not expect."""


class Inode:
    """A file, directory or link: what it holds now, and what of that is durable."""

    def __init__(self, kind, mode, uid, gid):
        self.kind = kind  # "file", "dir", "link" or "other"
        self.data = b""  # a file's bytes, a link's target
        self.mode = mode & 0o7777
        self.uid = uid
        self.gid = gid
        self.xattrs = {}
        self.entries = {}  # a directory's names
        self.parent = None  # a directory's parent directory, None for the model's root
        # What a power cut keeps: the data and size as of the last fdatasync or fsync, the
        # metadata as made or as of the last fsync, a directory's names as of its last fsync.
        self.durable_data = b""
        self.durable_meta = self.meta()
        self.durable_entries = {}

    def meta(self):
        return (self.mode, self.uid, self.gid, tuple(sorted(self.xattrs.items())))

    def set_meta(self, meta):
        self.mode, self.uid, self.gid, items = meta
        self.xattrs = dict(items)

    def clone(self):
        other = Inode.__new__(Inode)
        other.__dict__.update(self.__dict__)
        other.xattrs = dict(self.xattrs)
        other.entries = dict(self.entries)
        other.durable_entries = dict(self.durable_entries)
        return other

    def make_durable(self, metadata):
        self.durable_data = self.data
        if metadata:
            self.durable_meta = self.meta()
            self.durable_entries = dict(self.entries)


class OpenFile:
    """An open file description: shared by duplicated descriptors and by forked processes."""

    def __init__(self, ino, flags):
        self.ino = ino  # None: a file outside the model (a terminal, /etc/..., a pipe)
        self.flags = flags
        self.offset = 0


class Process:
    def __init__(self, fds, cwd, umask):
        self.fds = fds  # descriptor -> [OpenFile, close-on-exec]; shared by threads
        self.cwd = cwd  # None: outside the model
        self.umask = umask


class _Outside(Exception):
    """A path that leaves the modelled directory."""


class _Missing(Exception):
    """A directory on the way to a name is missing, or is no directory."""


_MAGIC = re.compile(r"^/(?:proc/(self|thread-self|\d+)(?:/task/\d+)?/fd|dev/fd)/(\d+)(/.*)?$")
_STANDARD = {"/dev/stdin": 0, "/dev/stdout": 1, "/dev/stderr": 2}


class FileModel:
    """The files under `root` (an absolute path without links), as the replayed calls leave them."""

    def __init__(self, root, uid, gid):
        self.root = root.rstrip("/")
        self.uid = uid
        self.gid = gid
        self.inodes = {}
        self.next_ino = 1
        self.root_ino = None
        self.processes = {}
        self.cloning = []  # processes whose clone has started and not yet returned
        self.outside = []  # calls that made, moved or removed a name outside the model

    # -- building -------------------------------------------------------------------------------

    def new_inode(self, kind, mode, uid, gid):
        inode = Inode(kind, mode, uid, gid)
        ino = self.next_ino
        self.next_ino += 1
        self.inodes[ino] = inode
        return ino

    @classmethod
    def of_tree(cls, root, uid, gid):
        """The model of the real tree at `root`, all of it durable."""
        model = cls(root, uid, gid)
        seen = {}

        def add(path, parent):
            st = os.lstat(path)
            if (st.st_dev, st.st_ino) in seen:
                return seen[(st.st_dev, st.st_ino)]
            kind = ("dir" if stat.S_ISDIR(st.st_mode) else "file" if stat.S_ISREG(st.st_mode)
                    else "link" if stat.S_ISLNK(st.st_mode) else "other")
            ino = model.new_inode(kind, st.st_mode, st.st_uid, st.st_gid)
            seen[(st.st_dev, st.st_ino)] = ino
            inode = model.inodes[ino]
            if kind == "file":
                with open(path, "rb") as f:
                    inode.data = f.read()
            elif kind == "link":
                inode.data = os.fsencode(os.readlink(path))
            if kind != "link":
                inode.xattrs = read_xattrs(path)
            if kind == "dir":
                inode.parent = parent
                for name in sorted(os.listdir(path)):
                    inode.entries[os.fsencode(name)] = add(os.path.join(path, name), ino)
            inode.make_durable(True)
            return ino

        model.root_ino = add(model.root, None)
        return model

    def start(self, pid, cwd, umask):
        """The first process: its standard descriptors lead outside, its directory is `cwd`."""
        fds = {n: [OpenFile(None, 0), False] for n in (0, 1, 2)}
        self.processes[pid] = Process(fds, self.lookup(None, AT_FDCWD, os.fsencode(cwd))[2], umask)

    # -- names ----------------------------------------------------------------------------------

    def _walk(self, directory, path, follow, depth=0):
        """(parent, last name, inode or None) of `path` from the directory inode `directory`."""
        if depth > 40:
            raise _Missing()
        if path.startswith(b"/"):
            directory, path = self.root_ino, self._inside(path)
        if directory is None:
            raise _Outside()
        parts = [p for p in path.split(b"/") if p not in (b"", b".")]
        if not parts:
            return self.inodes[directory].parent, b".", directory
        for i, part in enumerate(parts):
            last = i == len(parts) - 1
            if part == b"..":
                parent = self.inodes[directory].parent
                if parent is None:
                    raise _Outside()
                if last:
                    return self.inodes[parent].parent, b"..", parent
                directory = parent
                continue
            ino = self.inodes[directory].entries.get(part)
            if last and (ino is None or not follow and not path.endswith(b"/")):
                return directory, part, ino
            if ino is None:
                raise _Missing()
            inode = self.inodes[ino]
            if inode.kind == "link":
                parent, name, ino = self._walk(directory, inode.data, True, depth + 1)
                if last:
                    return parent, name, ino
                if ino is None:
                    raise _Missing()
                inode = self.inodes[ino]
            if last:
                return directory, part, ino
            if inode.kind != "dir":
                raise _Missing()
            directory = ino
        raise AssertionError("unreachable")

    def _inside(self, path):
        """What of an absolute path lies inside the model's root, however the path is spelt
        ("//", "/./", ".." outside); raises _Outside where it does not lead into the root."""
        root = os.fsencode(self.root).split(b"/")[1:]
        parts = path.split(b"/")
        here = []
        for i, part in enumerate(parts):
            if here == root:
                return b"/".join(parts[i:])
            if part in (b"", b"."):
                continue
            if part == b"..":
                if here:
                    here.pop()
            else:
                here.append(part)
        if here == root:
            return b""
        raise _Outside()

    def _leads_inside(self, path):
        try:
            self._inside(path)
            return True
        except _Outside:
            return False

    def lookup(self, process, dirfd, path, follow=True):
        """(parent, name, inode or None) of a call's path; None for all three outside the model.

        Raises _Missing where a directory on the way is missing."""
        text = os.fsdecode(path)
        if text.startswith("/") and not self._leads_inside(path):
            normal = os.path.normpath(text).replace("//", "/")
            magic = _MAGIC.match(normal)
            number = _STANDARD.get(normal)
            if magic or number is not None:
                owner = process
                if magic and magic.group(1).isdigit():
                    owner = self.processes.get(int(magic.group(1)), process)
                fd = int(magic.group(2)) if magic else number
                held = owner.fds.get(fd) if owner else None
                if held is None:
                    return None, None, None
                if magic and magic.group(3):
                    try:
                        return self._walk(held[0].ino, magic.group(3)[1:].encode(), follow)
                    except _Outside:
                        return None, None, None
                if not follow:
                    return None, None, None
                return None, None, held[0].ino
            return None, None, None
        if dirfd == AT_FDCWD:
            start = process.cwd if process else None
        else:
            held = process.fds.get(dirfd)
            start = held[0].ino if held is not None else None
        try:
            return self._walk(start, path, follow)
        except _Outside:
            return None, None, None

    def nlink(self, ino):
        return sum(1 for inode in self.inodes.values() if inode.kind == "dir"
                   for entry in inode.entries.values() if entry == ino)


def read_xattrs(path):
    """A file's extended attributes but the system's security labels; none where unsupported."""
    try:
        names = os.listxattr(path, follow_symlinks=False)
    except OSError:
        return {}
    values = {}
    for name in names:
        if name.startswith("security."):
            continue
        values[os.fsencode(name)] = os.getxattr(path, name, follow_symlinks=False)
    return values
