# Trees on the disk as the model describes them: read one, rebuild one, compare two, and follow
# a name through its links inside one.
import os
import shutil
import stat

from crash_states.file_model import read_xattrs


def read_tree(root):
    """The real tree under `root` in the form persistence.view gives (inodes as (dev, ino))."""
    tree = {}

    def visit(directory, prefix):
        for name in sorted(os.listdir(directory)):
            path = os.path.join(directory, name)
            key = prefix + os.fsencode(name)
            st = os.lstat(path)
            xattrs = tuple(sorted(read_xattrs(path).items()))
            mode = st.st_mode & 0o7777
            if stat.S_ISDIR(st.st_mode):
                tree[key] = ("dir", mode, st.st_uid, st.st_gid, xattrs)
                visit(path, key + b"/")
            elif stat.S_ISREG(st.st_mode):
                with open(path, "rb") as f:
                    data = f.read()
                tree[key] = ("file", (st.st_dev, st.st_ino), data, mode, st.st_uid, st.st_gid,
                             xattrs)
            elif stat.S_ISLNK(st.st_mode):
                tree[key] = ("link", os.fsencode(os.readlink(path)))
            else:
                tree[key] = ("other",)

    visit(root, b"")
    return tree


def normal(tree):
    """A tree with each file's inode replaced by the names it has (its hard links), so that
    trees from the model and from the disk compare: names, contents, modes, owners, attributes,
    links."""
    names = {}
    for path, entry in tree.items():
        if entry[0] == "file":
            names.setdefault(entry[1], []).append(path)
    out = {}
    for path, entry in tree.items():
        if entry[0] == "file":
            entry = ("file", tuple(sorted(names[entry[1]]))) + entry[2:]
        out[path] = entry
    return out


def differences(expected, actual):
    """What differs between two trees, one line per name."""
    a, b = normal(expected), normal(actual)
    lines = []
    for path in sorted(set(a) | set(b)):
        if a.get(path) != b.get(path):
            lines.append(f"{path.decode(errors='replace')}: model {_short(a.get(path))}, "
                         f"disk {_short(b.get(path))}")
    return lines


def _short(entry):
    if entry is None:
        return "absent"
    if entry[0] == "file":
        _, links, data, mode, uid, gid, xattrs = entry
        return (f"file of {len(data)} bytes, mode {mode:o}, owner {uid}:{gid}, {len(links)} "
                f"link(s), attributes {[k.decode() for k, _ in xattrs]}")
    return repr(entry)


def make_removable(root):
    """Opens every directory under `root` to its owner, so that it can be removed."""
    if not os.path.lexists(root):
        return
    for directory, subdirectories, _ in os.walk(root):
        os.chmod(directory, 0o700)
        for name in subdirectories:
            path = os.path.join(directory, name)
            if not os.path.islink(path):
                os.chmod(path, 0o700)


def remove(root):
    make_removable(root)
    if os.path.lexists(root):
        shutil.rmtree(root)


def rebuild(tree, root, root_meta):
    """Makes `root` hold exactly `tree` (owners given where this user may give them); the root
    directory gets `root_meta` (mode, uid, gid)."""
    remove(root)
    os.mkdir(root, 0o700)
    may_chown = os.geteuid() == 0
    made = {}
    directories = []
    base = os.fsencode(root)
    for path in sorted(tree, key=lambda p: (p.count(b"/"), p)):
        entry = tree[path]
        full = os.path.join(base, path)
        if entry[0] == "dir":
            os.mkdir(full, 0o700)
            directories.append((full, entry))
        elif entry[0] == "file":
            _, ino, data, mode, uid, gid, xattrs = entry
            if ino in made:
                os.link(made[ino], full)
                continue
            made[ino] = full
            with open(full, "wb") as f:
                f.write(data)
            for name, value in xattrs:
                os.setxattr(full, name, value)
            if may_chown:
                os.chown(full, uid, gid)
            os.chmod(full, mode)
        elif entry[0] == "link":
            os.symlink(entry[1], full)
    for full, (_, mode, uid, gid, xattrs) in sorted(directories, key=lambda d: -d[0].count(b"/")):
        for name, value in xattrs:
            os.setxattr(full, name, value)
        if may_chown:
            os.chown(full, uid, gid)
        os.chmod(full, mode)
    mode, uid, gid = root_meta
    if may_chown:
        os.chown(root, uid, gid)
    os.chmod(root, mode)


def resolve(tree, path, root):
    """(path, entry) of what a name leads to inside `tree`, following its links (absolute ones
    under `root`); the entry is None where it leads nowhere."""
    base = os.fsencode(root)
    queue = path.split(b"/")
    parts = []
    hops = 0
    while queue:
        part = queue.pop(0)
        if part in (b"", b"."):
            continue
        if part == b"..":
            if parts:
                parts.pop()
            continue
        parts.append(part)
        entry = tree.get(b"/".join(parts))
        if entry is not None and entry[0] == "link":
            hops += 1
            if hops > 40:
                return b"/".join(parts), None
            parts.pop()
            target = entry[1]
            if target.startswith(b"/"):
                if not target.startswith(base + b"/"):
                    return target, None
                target = target[len(base) + 1 :]
                parts = []
            queue = target.split(b"/") + queue
    where = b"/".join(parts)
    return where, tree.get(where)


def patch(root, hold, now, target, root_meta):
    """Turns the real tree at `root`, which `now` describes as the model sees it (a view with
    the model's inodes), into `target` (a view of the same model with pieces lost), keeping each
    file that stays in the same inode: a name the program drew from a file's inode number still
    fits it. A file the target needs that is gone (renamed over) is made anew. `hold` is a
    directory of the same file system for the files between their names."""
    base = os.fsencode(root)
    held = os.fsencode(hold)
    make_removable(root)
    os.mkdir(held, 0o700)
    parked = set()
    # Every file out of the tree (one name kept, in `hold`), every link removed.
    for path in sorted(now, key=lambda p: -p.count(b"/")):
        entry = now[path]
        full = os.path.join(base, path)
        if entry[0] == "file" and entry[1] not in parked:
            os.rename(full, os.path.join(held, b"%d" % entry[1]))
            parked.add(entry[1])
        elif entry[0] != "dir":
            os.unlink(full)
    for path in sorted((p for p in now if now[p][0] == "dir" and p not in target),
                       key=lambda p: -p.count(b"/")):
        os.rmdir(os.path.join(base, path))
    may_chown = os.geteuid() == 0
    placed = {}
    directories = []
    for path in sorted(target, key=lambda p: (p.count(b"/"), p)):
        entry = target[path]
        full = os.path.join(base, path)
        if entry[0] == "dir":
            if not os.path.isdir(full):
                os.mkdir(full, 0o700)
            directories.append((full, entry))
        elif entry[0] == "link":
            os.symlink(entry[1], full)
        elif entry[0] == "file":
            _, ino, data, mode, uid, gid, xattrs = entry
            if ino in placed:
                os.link(placed[ino], full)
                continue
            if ino in parked:
                os.rename(os.path.join(held, b"%d" % ino), full)
                parked.discard(ino)
                os.chmod(full, 0o600)
            placed[ino] = full
            with open(full, "r+b" if os.path.exists(full) else "wb") as f:
                f.truncate(0)
                f.write(data)
            wanted = dict(xattrs)
            for name in read_xattrs(full):
                if name not in wanted:
                    os.removexattr(full, name)
            for name, value in xattrs:
                os.setxattr(full, name, value)
            if may_chown:
                os.chown(full, uid, gid)
            os.chmod(full, mode)
    for ino in parked:  # files no name leads to after the cut: gone with it
        os.unlink(os.path.join(held, b"%d" % ino))
    os.rmdir(held)
    for full, (_, mode, uid, gid, xattrs) in sorted(directories, key=lambda d: -d[0].count(b"/")):
        if may_chown:
            os.chown(full, uid, gid)
        os.chmod(full, mode)
    mode, uid, gid = root_meta
    os.chmod(root, mode)
