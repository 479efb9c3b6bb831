# The two persistence models: which trees a power cut at a crash point may leave, and the
# enumeration of those trees, bounded and deterministic.
#
# strict: the calls up to the crash point happened whole, nothing of them is lost.
# weak:   what the last sync covering a piece of state made durable stays; every later change to
#         it may be lost or kept, each piece on its own. The pieces: a file's data in 4 KiB
#         blocks, its size, its metadata (mode, owner, group, extended attributes, as one), and
#         each name of a directory (a rename is two: the new name and the old one's removal).
#         fdatasync makes a file's data and size durable; fsync also its metadata, and of a
#         directory its names; sync and syncfs everything. A new file's metadata as made is
#         durable with the file itself; a link or rename is durable once its directory is
#         synced. Only the last value of a piece counts: a piece changed twice since its sync is
#         either as synced or as last written.
import random

BLOCK = 4096


def _names(inodes, directory, lost):
    inode = inodes[directory]
    now, durable = inode.entries, inode.durable_entries
    names = {}
    for name in sorted(set(now) | set(durable)):
        current, synced = now.get(name), durable.get(name)
        bound = synced if current != synced and ("name", directory, name) in lost else current
        if bound is not None:
            names[name] = bound
    return names


def _data(ino, inode, lost):
    now, durable = inode.data, inode.durable_data
    size = len(durable) if ("size", ino) in lost else len(now)
    blocks = []
    for at in range(0, max(len(now), len(durable), size), BLOCK):
        source = durable if ("block", ino, at // BLOCK) in lost else now
        block = source[at : at + BLOCK]
        blocks.append(block + bytes(BLOCK - len(block)))
    return b"".join(blocks)[:size]


def view(inodes, root, lost=frozenset()):
    """The tree a power cut leaves: path (bytes, from the root) -> entry, with the `lost` pieces
    as last synced and every other piece as the calls left it. Entries: ("dir", mode, uid, gid,
    xattrs), ("file", ino, data, mode, uid, gid, xattrs), ("link", target), ("other",)."""
    tree = {}
    seen = set()

    def visit(directory, prefix):
        seen.add(directory)
        for name, ino in _names(inodes, directory, lost).items():
            path = prefix + name
            inode = inodes[ino]
            meta = inode.durable_meta if ("meta", ino) in lost else inode.meta()
            mode, uid, gid, xattrs = meta
            if inode.kind == "dir":
                tree[path] = ("dir", mode, uid, gid, xattrs)
                if ino not in seen:
                    visit(ino, path + b"/")
            elif inode.kind == "file":
                tree[path] = ("file", ino, _data(ino, inode, lost), mode, uid, gid, xattrs)
            elif inode.kind == "link":
                tree[path] = ("link", inode.data)
            else:
                tree[path] = ("other",)

    visit(root, b"")
    return tree


def pieces(inodes, root):
    """The pieces of state a power cut may lose here: those that differ from their last sync,
    of every inode a name leads to, now or as synced."""
    found = []
    reachable = []
    seen = set()
    stack = [root]
    while stack:
        ino = stack.pop()
        if ino in seen:
            continue
        seen.add(ino)
        reachable.append(ino)
        inode = inodes[ino]
        if inode.kind == "dir":
            stack.extend(set(inode.entries.values()) | set(inode.durable_entries.values()))
    for ino in sorted(reachable):
        inode = inodes[ino]
        if inode.kind == "dir":
            for name in sorted(set(inode.entries) | set(inode.durable_entries)):
                if inode.entries.get(name) != inode.durable_entries.get(name):
                    found.append(("name", ino, name))
        if inode.kind == "file":
            now, durable = inode.data, inode.durable_data
            for at in range(0, max(len(now), len(durable)), BLOCK):
                a, b = now[at : at + BLOCK], durable[at : at + BLOCK]
                if a + bytes(BLOCK - len(a)) != b + bytes(BLOCK - len(b)):
                    found.append(("block", ino, at // BLOCK))
            if len(now) != len(durable):
                found.append(("size", ino))
        if inode.meta() != inode.durable_meta:
            found.append(("meta", ino))
    return found


def canonical(found, inodes):
    """The pieces in an order two runs of the same calls give alike, whatever names each drew:
    a name by its directory and by the files it leads to now and as synced."""
    def key(piece):
        if piece[0] != "name":
            return (piece[0], piece[1], piece[2] if len(piece) > 2 else 0, 0, b"")
        inode = inodes[piece[1]]
        return ("name", piece[1], inode.entries.get(piece[2]) or 0,
                inode.durable_entries.get(piece[2]) or 0, piece[2])
    return sorted(found, key=key)


def lost_sets(found, cap, seed):
    """The sets of pieces to lose at one crash point: all 2^n where that is at most `cap`; else
    none lost, all lost, each piece lost alone and each kept alone, then seeded random sets up
    to `cap`, without repeats."""
    n = len(found)
    if 2**n <= cap:
        return [frozenset(p for i, p in enumerate(found) if mask >> i & 1) for mask in range(2**n)]
    everything = frozenset(found)
    sets = [frozenset(), everything]
    sets += [frozenset([p]) for p in found]
    sets += [everything - {p} for p in found]
    rng = random.Random(seed)
    chosen = set(sets)
    tries = 0
    while len(sets) < cap and tries < 20 * cap:
        tries += 1
        pick = frozenset(p for p in found if rng.random() < 0.5)
        if pick not in chosen:
            chosen.add(pick)
            sets.append(pick)
    return sets


def describe_piece(piece, inodes, paths):
    """A piece as a reader can follow it: the name or the file it belongs to."""
    kind, ino = piece[0], piece[1]
    where = paths.get(ino, f"inode {ino} (unnamed)")
    if kind == "name":
        return f"name {where}/{piece[2].decode(errors='replace')}"
    if kind == "block":
        return f"{where} bytes {piece[2] * BLOCK}-{piece[2] * BLOCK + BLOCK - 1}"
    return f"{where} {kind}"
