# Each recorded system call's effect on the model of the files: names made, moved and removed,
# data written, metadata changed, descriptors opened and shared, and what a sync makes durable.
import os
import stat

from crash_states import strace_log
from crash_states.file_model import (AT_EMPTY_PATH, AT_FDCWD, AT_SYMLINK_FOLLOW,
                                     AT_SYMLINK_NOFOLLOW, CLONE_FILES, F_DUPFD, F_DUPFD_CLOEXEC,
                                     F_SETFD, FALLOC_FL_KEEP_SIZE, FD_CLOEXEC, O_ACCMODE, O_APPEND,
                                     O_CLOEXEC, O_CREAT, O_DSYNC, O_EXCL, O_NOFOLLOW, O_SYNC_ALL,
                                     O_TMPFILE, O_TRUNC, RENAME_EXCHANGE, FileModel, ModelError,
                                     OpenFile, Process, _Missing)
from crash_states.strace_log import int_argument, string_argument

_CLONES = ("clone", "clone3", "fork", "vfork")
# Calls that change files in ways the model does not follow: met in a run, they end the replay.
RWF_DSYNC = 0x2
RWF_SYNC = 0x4
# FICLONE, FICLONERANGE, FIDEDUPERANGE, FS_IOC_SETFLAGS, FS_IOC_FSSETXATTR
_CHANGING_IOCTLS = (0x40049409, 0x4020940D, 0xC0189436, 0x40086602, 0x401C5820)
_UNMODELLED = ("splice", "vmsplice", "tee", "mknod", "mknodat", "io_uring_enter", "io_submit",
               "open_by_handle_at", "msync", "setxattrat", "removexattrat")


class ReplayedModel(FileModel):
    """The model, changed call by call as the recorded run changed the real files."""

    def apply(self, call):
        """Replays one call; True where it changed the files or what of them is durable."""
        if call.name.startswith("start:"):
            self.cloning.append(call.pid)
            return False
        process = self.processes.get(call.pid)
        if process is None:
            process = self._adopt(call.pid)
        handler = getattr(self, "_call_" + call.name, None)
        if handler is None:
            # A call strace has no name for may be one that changes files: not passed over.
            unknown = call.name.startswith("syscall_") and (call.result or 0) >= 0
            if call.name in _UNMODELLED or unknown:
                raise ModelError("a call the model does not follow: " + call.line)
            return False
        if call.name in _CLONES:
            return handler(process, call)
        if call.result is None or call.result < 0:
            return False
        try:
            return bool(handler(process, call))
        except _Missing:
            raise ModelError("a path the model lacks succeeded: " + call.line)

    def _adopt(self, pid):
        """A process first seen before its parent's clone returned: the copy of that parent."""
        if not self.cloning:
            if not self.processes:
                raise ModelError(f"process {pid} before the model was started")
            raise ModelError(f"process {pid} of no known parent")
        parent = self.processes[self.cloning[-1]]
        self.processes[pid] = self._copy(parent, 0)
        return self.processes[pid]

    def _copy(self, parent, flags):
        fds = parent.fds if flags & CLONE_FILES else {n: list(h) for n, h in parent.fds.items()}
        return Process(fds, parent.cwd, parent.umask)

    def _fd(self, process, text):
        """The open file of a descriptor; one the model did not see opened (a pipe, a socket, an
        event counter) leads outside it."""
        held = process.fds.get(int_argument(text))
        return held[0] if held is not None else OpenFile(None, 0)

    def _install(self, process, fd, open_file, cloexec):
        process.fds[fd] = [open_file, cloexec]

    # Processes.
    def _clone_common(self, process, call, flags):
        if call.pid in self.cloning:
            self.cloning.remove(call.pid)
        if call.result is None or call.result <= 0:
            return False
        child = call.result
        if child not in self.processes:
            self.processes[child] = self._copy(process, flags)
        elif flags & CLONE_FILES:
            self.processes[child].fds = process.fds
        return False

    def _call_clone(self, process, call):
        fields = {a.split("=", 1)[0]: a.split("=", 1)[1] for a in call.args if "=" in a}
        flags = int(fields.get("flags", "0").split("|")[0], 0) if "flags" in fields else 0
        return self._clone_common(process, call, flags)

    def _call_clone3(self, process, call):
        fields = strace_log.struct_fields(call.args[0]) if call.args else {}
        flags = int_argument(fields.get("flags", "0"))
        return self._clone_common(process, call, flags)

    def _call_fork(self, process, call):
        return self._clone_common(process, call, 0)

    _call_vfork = _call_fork

    def _call_execve(self, process, call):
        for fd in [fd for fd, held in process.fds.items() if held[1]]:
            del process.fds[fd]

    def _call_chdir(self, process, call):
        process.cwd = self.lookup(process, AT_FDCWD, string_argument(call.args[0]))[2]

    def _call_fchdir(self, process, call):
        process.cwd = self._fd(process, call.args[0]).ino

    def _call_umask(self, process, call):
        process.umask = int_argument(call.args[0]) & 0o777

    # Descriptors.
    def _open(self, process, call, dirfd, path, flags, mode):
        fd = call.result
        parent, name, ino = self.lookup(process, dirfd, path,
                                        follow=not flags & O_NOFOLLOW and
                                        not (flags & O_CREAT and flags & O_EXCL))
        changed = False
        if parent is None and ino is None and flags & (O_CREAT | O_TMPFILE):
            self._note_outside(path, call)
        if flags & O_TMPFILE:
            if ino is None:
                open_file = OpenFile(None, flags)
            else:
                new = self.new_inode("file", mode & ~process.umask, self.uid, self._gid_in(ino))
                open_file = OpenFile(new, flags)
                changed = True
        elif ino is None and parent is not None:
            if not flags & O_CREAT:
                raise ModelError("an open of a name the model lacks succeeded: " + call.line)
            ino = self.new_inode("file", mode & ~process.umask, self.uid, self._gid_in(parent))
            self.inodes[parent].entries[name] = ino
            open_file = OpenFile(ino, flags)
            changed = True
        else:
            open_file = OpenFile(ino, flags)
            inode = self.inodes.get(ino) if ino is not None else None
            if (inode is not None and inode.kind == "file" and flags & O_TRUNC and
                    flags & O_ACCMODE and inode.data):
                inode.data = b""
                changed = True
        self._install(process, fd, open_file, bool(flags & O_CLOEXEC))
        return changed

    def _note_outside(self, path, call):
        if not os.fsdecode(path).startswith(("/dev/", "/proc/")):
            self.outside.append(call.line)

    def _gid_in(self, directory):
        inode = self.inodes[directory]
        return inode.gid if inode.mode & stat.S_ISGID else self.gid

    def _call_open(self, process, call):
        mode = int_argument(call.args[2]) if len(call.args) > 2 else 0
        return self._open(process, call, AT_FDCWD, string_argument(call.args[0]),
                          int_argument(call.args[1]), mode)

    def _call_creat(self, process, call):
        return self._open(process, call, AT_FDCWD, string_argument(call.args[0]),
                          O_CREAT | O_TRUNC | 1, int_argument(call.args[1]))

    def _call_openat(self, process, call):
        mode = int_argument(call.args[3]) if len(call.args) > 3 else 0
        return self._open(process, call, int_argument(call.args[0]),
                          string_argument(call.args[1]), int_argument(call.args[2]), mode)

    def _call_openat2(self, process, call):
        how = strace_log.struct_fields(call.args[2])
        return self._open(process, call, int_argument(call.args[0]),
                          string_argument(call.args[1]), int_argument(how.get("flags", "0")),
                          int_argument(how.get("mode", "0")))

    def _call_close(self, process, call):
        process.fds.pop(int_argument(call.args[0]), None)

    def _call_dup(self, process, call):
        self._install(process, call.result, self._fd(process, call.args[0]), False)

    def _call_dup2(self, process, call):
        self._install(process, call.result, self._fd(process, call.args[0]), False)

    def _call_dup3(self, process, call):
        cloexec = bool(int_argument(call.args[2]) & O_CLOEXEC)
        self._install(process, call.result, self._fd(process, call.args[0]), cloexec)

    def _call_fcntl(self, process, call):
        command = int_argument(call.args[1])
        if command in (F_DUPFD, F_DUPFD_CLOEXEC):
            self._install(process, call.result, self._fd(process, call.args[0]),
                          command == F_DUPFD_CLOEXEC)
        elif command == F_SETFD:
            held = process.fds.get(int_argument(call.args[0]))
            if held:
                held[1] = bool(int_argument(call.args[2]) & FD_CLOEXEC)

    def _call_lseek(self, process, call):
        self._fd(process, call.args[0]).offset = call.result

    def _advance(self, process, call):
        self._fd(process, call.args[0]).offset += call.result

    _call_read = _advance
    _call_readv = _advance

    # Data.
    def _file(self, open_file):
        if open_file.ino is None:
            return None
        inode = self.inodes[open_file.ino]
        return inode if inode.kind == "file" else None

    def _write(self, process, call, data, offset=None):
        open_file = self._fd(process, call.args[0])
        inode = self._file(open_file)
        if inode is None:
            return False
        data = data[: call.result]
        at = offset
        if at is None:
            at = len(inode.data) if open_file.flags & O_APPEND else open_file.offset
            open_file.offset = at + len(data)
        old = inode.data
        if len(old) < at:
            old = old + bytes(at - len(old))
        inode.data = old[:at] + data + old[at + len(data) :]
        if open_file.flags & O_DSYNC:
            inode.make_durable(open_file.flags & O_SYNC_ALL)
        return True

    def _call_write(self, process, call):
        return self._write(process, call, string_argument(call.args[1]))

    def _call_pwrite64(self, process, call):
        return self._write(process, call, string_argument(call.args[1]),
                           int_argument(call.args[3]))

    def _call_writev(self, process, call):
        return self._write(process, call, strace_log.iovec_argument(call.args[1]))

    def _call_pwritev(self, process, call):
        return self._write(process, call, strace_log.iovec_argument(call.args[1]),
                           int_argument(call.args[3]))

    def _call_pwritev2(self, process, call):
        offset = int_argument(call.args[3])
        flags = int_argument(call.args[4]) if len(call.args) > 4 else 0
        changed = self._write(process, call, strace_log.iovec_argument(call.args[1]),
                              None if offset == -1 else offset)
        inode = self._file(self._fd(process, call.args[0]))
        if inode is not None and flags & (RWF_DSYNC | RWF_SYNC):
            inode.make_durable(bool(flags & RWF_SYNC))
        return changed

    def _copy_range(self, process, call, source_fd, source_at, target_fd, target_at):
        """copy_file_range and sendfile: bytes of a file of the model written to another."""
        source = self._fd(process, source_fd)
        target = self._fd(process, target_fd)
        if self._file(target) is None:
            return False
        if self._file(source) is None:
            raise ModelError("a copy into the model from outside it: " + call.line)

        def start(pointer, open_file):
            if pointer == "NULL":
                at = open_file.offset
                open_file.offset += call.result
                return at
            return int_argument(pointer.strip("[]").split("=>")[0])

        at = start(source_at, source)
        data = self._file(source).data[at : at + call.result]
        to = None if target_at == "NULL" else start(target_at, target)
        fake = strace_log.Call(call.pid, call.name, [target_fd], len(data), call.line)
        return self._write(process, fake, data, to)

    def _call_copy_file_range(self, process, call):
        return self._copy_range(process, call, call.args[0], call.args[1], call.args[2],
                                call.args[3])

    def _call_sendfile(self, process, call):
        return self._copy_range(process, call, call.args[1], call.args[2], call.args[0], "NULL")

    _call_sendfile64 = _call_sendfile

    def _resize(self, inode, size):
        if inode is None or len(inode.data) == size:
            return False
        inode.data = inode.data[:size] + bytes(max(0, size - len(inode.data)))
        return True

    def _call_ftruncate(self, process, call):
        return self._resize(self._file(self._fd(process, call.args[0])),
                            int_argument(call.args[1]))

    def _call_truncate(self, process, call):
        ino = self.lookup(process, AT_FDCWD, string_argument(call.args[0]))[2]
        return self._resize(self.inodes.get(ino), int_argument(call.args[1]))

    def _call_fallocate(self, process, call):
        inode = self._file(self._fd(process, call.args[0]))
        mode = int_argument(call.args[1])
        if inode is None:
            return False
        if mode & ~FALLOC_FL_KEEP_SIZE:
            raise ModelError("a fallocate the model does not follow: " + call.line)
        end = int_argument(call.args[2]) + int_argument(call.args[3])
        return not mode and end > len(inode.data) and self._resize(inode, end)

    # Durability: fdatasync a file's data and size; fsync also its metadata, and a directory's
    # names (a directory's fdatasync is taken as its fsync, as Linux's file systems do).
    def _sync(self, process, call, metadata):
        open_file = self._fd(process, call.args[0])
        if open_file.ino is None:
            return False
        inode = self.inodes[open_file.ino]
        inode.make_durable(metadata or inode.kind == "dir")
        return True

    def _call_fsync(self, process, call):
        return self._sync(process, call, True)

    def _call_fdatasync(self, process, call):
        return self._sync(process, call, False)

    def _call_sync(self, process, call):
        for inode in self.inodes.values():
            inode.make_durable(True)
        return True

    _call_syncfs = _call_sync

    # Metadata.
    def _chmod(self, ino, mode):
        if ino is None or self.inodes[ino].kind == "link":
            return False
        self.inodes[ino].mode = mode & 0o7777
        return True

    def _chown(self, ino, uid, gid):
        if ino is None:
            return False
        inode = self.inodes[ino]
        if uid not in (-1, 0xFFFFFFFF):
            inode.uid = uid
        if gid not in (-1, 0xFFFFFFFF):
            inode.gid = gid
        if inode.kind == "file" and inode.mode & 0o111:
            inode.mode &= ~0o6000
        return True

    def _call_fchmod(self, process, call):
        return self._chmod(self._fd(process, call.args[0]).ino, int_argument(call.args[1]))

    def _call_chmod(self, process, call):
        return self._chmod(self.lookup(process, AT_FDCWD, string_argument(call.args[0]))[2],
                           int_argument(call.args[1]))

    def _call_fchmodat(self, process, call):
        path = string_argument(call.args[1])
        return self._chmod(self.lookup(process, int_argument(call.args[0]), path)[2],
                           int_argument(call.args[2]))

    _call_fchmodat2 = _call_fchmodat

    def _call_fchown(self, process, call):
        return self._chown(self._fd(process, call.args[0]).ino, int_argument(call.args[1]),
                           int_argument(call.args[2]))

    def _call_chown(self, process, call, follow=True):
        ino = self.lookup(process, AT_FDCWD, string_argument(call.args[0]), follow)[2]
        return self._chown(ino, int_argument(call.args[1]), int_argument(call.args[2]))

    def _call_lchown(self, process, call):
        return self._call_chown(process, call, follow=False)

    def _call_fchownat(self, process, call):
        flags = int_argument(call.args[4])
        if flags & AT_EMPTY_PATH and string_argument(call.args[1]) == b"":
            ino = self._fd(process, call.args[0]).ino
        else:
            ino = self.lookup(process, int_argument(call.args[0]), string_argument(call.args[1]),
                              not flags & AT_SYMLINK_NOFOLLOW)[2]
        return self._chown(ino, int_argument(call.args[2]), int_argument(call.args[3]))

    def _set_xattr(self, ino, call, value_at):
        if ino is None:
            return False
        name = string_argument(call.args[value_at - 1])
        size = int_argument(call.args[value_at + 1])
        self.inodes[ino].xattrs[name] = string_argument(call.args[value_at])[:size]
        if name.startswith(b"system.posix_acl"):
            raise ModelError("an access control list the model does not follow: " + call.line)
        return True

    def _call_fsetxattr(self, process, call):
        return self._set_xattr(self._fd(process, call.args[0]).ino, call, 2)

    def _call_setxattr(self, process, call, follow=True):
        ino = self.lookup(process, AT_FDCWD, string_argument(call.args[0]), follow)[2]
        return self._set_xattr(ino, call, 2)

    def _call_lsetxattr(self, process, call):
        return self._call_setxattr(process, call, follow=False)

    def _remove_xattr(self, ino, name):
        if ino is None:
            return False
        self.inodes[ino].xattrs.pop(name, None)
        return True

    def _call_fremovexattr(self, process, call):
        return self._remove_xattr(self._fd(process, call.args[0]).ino,
                                  string_argument(call.args[1]))

    def _call_removexattr(self, process, call, follow=True):
        ino = self.lookup(process, AT_FDCWD, string_argument(call.args[0]), follow)[2]
        return self._remove_xattr(ino, string_argument(call.args[1]))

    def _call_lremovexattr(self, process, call):
        return self._call_removexattr(process, call, follow=False)

    # Names.
    def _entry(self, process, dirfd, path, follow=False):
        parent, name, ino = self.lookup(process, dirfd, path, follow)
        return parent, name, ino

    def _link(self, process, call, old_dirfd, old, new_dirfd, new, flags):
        if flags & AT_EMPTY_PATH and old == b"":
            ino = self._fd(process, call.args[0]).ino
        else:
            ino = self.lookup(process, old_dirfd, old, bool(flags & AT_SYMLINK_FOLLOW))[2]
        parent, name, existing = self._entry(process, new_dirfd, new)
        if parent is None:
            self._note_outside(new, call)
            return False
        if ino is None or existing is not None:
            raise ModelError("a link the model cannot follow succeeded: " + call.line)
        self.inodes[parent].entries[name] = ino
        return True

    def _call_link(self, process, call):
        return self._link(process, call, AT_FDCWD, string_argument(call.args[0]), AT_FDCWD,
                          string_argument(call.args[1]), 0)

    def _call_linkat(self, process, call):
        return self._link(process, call, int_argument(call.args[0]),
                          string_argument(call.args[1]), int_argument(call.args[2]),
                          string_argument(call.args[3]), int_argument(call.args[4]))

    def _rename(self, process, call, old_dirfd, old, new_dirfd, new, flags):
        old_parent, old_name, ino = self._entry(process, old_dirfd, old)
        new_parent, new_name, existing = self._entry(process, new_dirfd, new)
        if old_parent is None and new_parent is None:
            self._note_outside(new, call)
            return False
        if old_parent is None or new_parent is None or ino is None:
            raise ModelError("a rename into or out of the model: " + call.line)
        if (old_parent, old_name) == (new_parent, new_name) or ino == existing:
            return False
        if flags & RENAME_EXCHANGE:
            self.inodes[old_parent].entries[old_name] = existing
            self.inodes[new_parent].entries[new_name] = ino
        else:
            del self.inodes[old_parent].entries[old_name]
            self.inodes[new_parent].entries[new_name] = ino
        for moved in (ino, existing if flags & RENAME_EXCHANGE else None):
            if moved is not None and self.inodes[moved].kind == "dir":
                self.inodes[moved].parent = (new_parent if moved == ino else old_parent)
        return True

    def _call_rename(self, process, call):
        return self._rename(process, call, AT_FDCWD, string_argument(call.args[0]), AT_FDCWD,
                            string_argument(call.args[1]), 0)

    def _call_renameat(self, process, call):
        return self._rename(process, call, int_argument(call.args[0]),
                            string_argument(call.args[1]), int_argument(call.args[2]),
                            string_argument(call.args[3]), 0)

    def _call_renameat2(self, process, call):
        return self._rename(process, call, int_argument(call.args[0]),
                            string_argument(call.args[1]), int_argument(call.args[2]),
                            string_argument(call.args[3]), int_argument(call.args[4]))

    def _unlink(self, process, call, dirfd, path):
        parent, name, ino = self._entry(process, dirfd, path)
        if parent is None:
            self._note_outside(path, call)
            return False
        if ino is None:
            raise ModelError("an unlink of a name the model lacks succeeded: " + call.line)
        del self.inodes[parent].entries[name]
        return True

    def _call_unlink(self, process, call):
        return self._unlink(process, call, AT_FDCWD, string_argument(call.args[0]))

    _call_rmdir = _call_unlink

    def _call_unlinkat(self, process, call):
        return self._unlink(process, call, int_argument(call.args[0]),
                            string_argument(call.args[1]))

    def _make(self, process, call, dirfd, path, kind, mode, target=b""):
        parent, name, existing = self._entry(process, dirfd, path)
        if parent is None:
            self._note_outside(path, call)
            return False
        if existing is not None:
            raise ModelError("a name made over one the model holds: " + call.line)
        ino = self.new_inode(kind, mode & ~process.umask if kind != "link" else 0o777, self.uid,
                             self._gid_in(parent))
        inode = self.inodes[ino]
        inode.data = target
        if kind == "dir":
            inode.parent = parent
            if self.inodes[parent].mode & stat.S_ISGID:
                inode.mode |= stat.S_ISGID
        self.inodes[parent].entries[name] = ino
        return True

    def _call_mkdir(self, process, call):
        return self._make(process, call, AT_FDCWD, string_argument(call.args[0]), "dir",
                          int_argument(call.args[1]))

    def _call_mkdirat(self, process, call):
        return self._make(process, call, int_argument(call.args[0]),
                          string_argument(call.args[1]), "dir", int_argument(call.args[2]))

    def _call_symlink(self, process, call):
        return self._make(process, call, AT_FDCWD, string_argument(call.args[1]), "link", 0,
                          string_argument(call.args[0]))

    def _call_symlinkat(self, process, call):
        return self._make(process, call, int_argument(call.args[1]),
                          string_argument(call.args[2]), "link", 0, string_argument(call.args[0]))

    # A file mapped shared and writable is written without a call; the model refuses it.
    # Data copied or flags set by an ioctl: the model does not follow them.
    def _call_ioctl(self, process, call):
        request = int_argument(call.args[1])
        if request in _CHANGING_IOCTLS and self._fd(process, call.args[0]).ino is not None:
            raise ModelError("an ioctl that changes a file: " + call.line)

    def _call_mmap(self, process, call):
        fd = int_argument(call.args[4])
        protection, flags = int_argument(call.args[2]), int_argument(call.args[3])
        held = process.fds.get(fd)
        if held and held[0].ino is not None and protection & 0x2 and flags & 0x1:
            raise ModelError("a file mapped shared and writable: " + call.line)


