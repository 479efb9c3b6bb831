# One set-up of one program, checked: the run recorded and replayed on the model, each crash state
# the persistence models give, the checks of that state, and the rerun in it.
import hashlib
import os
import re
import subprocess
import tempfile

from crash_states import persistence, real_tree, scenarios, strace_log
from crash_states.file_model import ModelError
from crash_states.replay import ReplayedModel


class Program:
    """What is run in each set-up: luvic, or a writer of the self-check."""

    def __init__(self, label, command):
        self.label = label
        self.command = command


def shown(line, root=None, width=150):
    """A strace line with its hex strings as text (paths from the set-up's root), cut to
    `width`."""
    def text(match):
        data = strace_log.string_argument(match.group(0)).decode("latin-1")
        if root:
            data = data.replace(root + "/", "")
        return '"' + data.encode("unicode_escape").decode() + '"'
    line = re.sub(r'"(?:\\x[0-9a-f]{2})*"', text, line.split(" ", 1)[1])
    return line if len(line) <= width else line[: width - 3] + "..."


def tree_key(tree):
    return hashlib.sha256(repr(sorted(real_tree.normal(tree).items())).encode()).hexdigest()


class Run:
    """One set-up of one program: its recording, its model, and the checks of its states."""

    def __init__(self, program, scenario, work, cap, as_other, model=ReplayedModel,
                 kill_to_crash=True):
        self.model_class = model
        self.kill_to_crash = kill_to_crash
        self.program = program
        self.scenario = scenario
        self.work = work
        self.root = os.path.join(work, "root")
        self.cap = cap
        self.as_other = as_other
        self.uid = scenarios.UNPRIVILEGED if self.as_other else os.geteuid()
        self.gid = scenarios.UNPRIVILEGED if self.as_other else os.getegid()
        self.output = os.fsencode(scenario.output)
        self.reruns = {}

    # -- running --------------------------------------------------------------------------------

    def command(self):
        command = self.program.command + self.scenario.args
        if self.as_other:
            command = ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}",
                       "--clear-groups", "--"] + command
        return command

    def run(self, strace_log_path=None, inject=None):
        """Runs the program in the set-up's host directory (under strace where a log is named):
        its exit status. Its words go to the work directory's run.log."""
        umask = self.scenario.umask
        with open(os.path.join(self.work, "run.log"), "wb") as words:
            options = dict(cwd=os.path.join(self.root, "host"), stdin=subprocess.DEVNULL,
                           stdout=words, stderr=subprocess.STDOUT, timeout=60,
                           preexec_fn=lambda: os.umask(umask),
                           env={"PATH": "/usr/bin:/bin", "HOME": self.root, "TZ": "UTC",
                                "LANG": "C", "TMPDIR": os.path.join(self.root, "tmp")})
            if strace_log_path:
                return strace_log.record(self.command(), strace_log_path, inject, **options)
            return subprocess.run(self.command(), **options).returncode

    def words(self):
        """The last lines the program wrote."""
        with open(os.path.join(self.work, "run.log"), "rb") as words:
            return words.read().decode(errors="replace").strip().splitlines()[-3:]

    def set_up(self):
        real_tree.remove(self.root)
        os.makedirs(self.root)
        self.scenario.make(self.root)
        if self.as_other:
            foreign = {os.path.join(self.root, name) for name in self.scenario.foreign}
            for directory, names, files in os.walk(self.root):
                for name in [directory] + [os.path.join(directory, n) for n in names + files]:
                    if name not in foreign:
                        os.lchown(name, self.uid, self.gid)
        st = os.lstat(self.root)
        self.root_meta = (st.st_mode & 0o7777, st.st_uid, st.st_gid)

    # -- the recorded run -----------------------------------------------------------------------

    def record(self):
        """Runs the program under strace and replays its calls; the crash points' snapshots."""
        self.set_up()
        self.initial = real_tree.read_tree(self.root)
        model = self.model_class.of_tree(self.root, self.uid, self.gid)
        log = os.path.join(self.work, "strace.log")
        self.status = self.run(log)
        calls = strace_log.parse(log)
        if not calls:
            raise ModelError("strace recorded no call")
        model.start(calls[0].pid, os.path.join(self.root, "host"), self.scenario.umask)
        self.points = [(0, "before the first change", self.snapshot(model))]
        # Each change's call as "NAME:N", the N-th call of that name by its process: where a run
        # again is stopped to leave the state just before it.
        self.stops = [None]
        counted = {}
        for call in calls:
            counted[(call.pid, call.name)] = counted.get((call.pid, call.name), 0) + 1
            if model.apply(call):
                label = shown(call.line, self.root)
                self.points.append((len(self.points), label, self.snapshot(model)))
                self.stops.append(f"{call.name}:{counted[(call.pid, call.name)]}")
        # One process can be stopped at any of its calls; several all stop at their own N-th.
        self.faithful = self.kill_to_crash and len({call.pid for call in calls}) == 1
        self.outside = model.outside
        self.final = real_tree.read_tree(self.root)
        modelled = persistence.view(model.inodes, model.root_ino)
        self.model_differences = real_tree.differences(modelled, self.final)
        self.root_ino = model.root_ino
        _, entry = real_tree.resolve(self.final, self.output, self.root)
        self.new = entry[2] if entry and entry[0] == "file" else None
        self.new_entry = entry
        self.output_inputs = self.inputs_that_are_the_output()
        self.changed_by_run = self.inputs_changed_by_run()

    @staticmethod
    def snapshot(model):
        return {ino: inode.clone() for ino, inode in model.inodes.items()}

    def names_of(self, inodes):
        """The first name of each inode in the tree now, for describing pieces."""
        paths = {self.root_ino: "."}
        for path, entry in persistence.view(inodes, self.root_ino).items():
            if entry[0] == "file":
                paths.setdefault(entry[1], path.decode(errors="replace"))
        for ino, inode in inodes.items():
            if inode.kind == "dir":
                for name, child in inode.entries.items():
                    if inodes[child].kind == "dir":
                        paths.setdefault(child, name.decode(errors="replace"))
        return paths

    # -- the checks -----------------------------------------------------------------------------

    def held(self, tree):
        """What the output name holds: old, new, missing, empty, torn, or not a file."""
        _, entry = real_tree.resolve(tree, self.output, self.root)
        old = self.scenario.old
        if entry is None:
            return "old" if old is None else "missing"
        if entry[0] != "file":
            return "not a file"
        if entry[2] == self.new:
            return "new"
        if old is not None and entry[2] == old:
            return "old"
        return "empty" if entry[2] == b"" else "torn"

    def inputs_that_are_the_output(self):
        """The inputs the output name leads to (the template as the output): their change is
        the output's, which nothing forbids (no rule compares the two names)."""
        _, output = real_tree.resolve(self.initial, self.output, self.root)
        same = []
        for name in scenarios.INPUTS:
            _, entry = real_tree.resolve(self.initial, os.fsencode(name), self.root)
            if output and entry and output[0] == entry[0] == "file" and output[1] == entry[1]:
                same.append(name)
        return same

    def inputs_changed(self, tree, ignored=()):
        problems = []
        for name in scenarios.INPUTS:
            if name in ignored or name in self.output_inputs:
                continue
            path = os.fsencode(name)
            _, was = real_tree.resolve(self.initial, path, self.root)
            _, now = real_tree.resolve(tree, path, self.root)
            if now is None or now[0] != "file":
                problems.append(f"input {name} is missing")
            elif now[2] != was[2]:
                problems.append(f"input {name} changed ({len(was[2])} -> {len(now[2])} bytes)")
        return problems

    def inputs_changed_by_run(self):
        """The inputs a whole run without a crash changes: reported once, not in every state."""
        return [name for name in scenarios.INPUTS
                if self.inputs_changed(self.final, set(scenarios.INPUTS) - {name})]

    def check_state(self, tree, final):
        """(what the output held, problems, torn) of a crash state before the rerun."""
        held = self.held(tree)
        problems = []
        torn = False
        if held not in ("old", "new"):
            if held == "torn" and self.scenario.in_place and not final:
                torn = True
            else:
                problems.append(f"the output is {held}")
        if final and held == "new":
            _, entry = real_tree.resolve(tree, self.output, self.root)
            want = self.new_entry
            if entry[3] != want[3]:
                problems.append(f"after the run the output's mode is {entry[3]:o}, not "
                                f"{want[3]:o}")
            if entry[4:6] != want[4:6]:
                problems.append(f"after the run the output's owner is {entry[4]}:{entry[5]}")
            if entry[6] != want[6]:
                problems.append("after the run the output's attributes are "
                                f"{[k.decode() for k, _ in entry[6]]}")
        elif final and held != "new":
            problems.append("after the run the output is not the new text")
        problems += self.inputs_changed(tree, self.changed_by_run)
        return held, problems, torn

    def rerun(self, tree, ready=False):
        """The problems the program's next run leaves in a crash state: the state rebuilt from
        its description (and the result kept for the same state again), or `ready`, already
        in the real directory."""
        key = tree_key(tree)
        if not ready and key in self.reruns:
            return self.reruns[key]
        if not ready:
            real_tree.rebuild(tree, self.root, self.root_meta)
        problems = []
        try:
            status = self.run()
            if status != 0:
                problems.append(f"the rerun ended with status {status}")
        except subprocess.TimeoutExpired:
            problems.append("the rerun did not end")
        after = real_tree.read_tree(self.root)
        held = self.held(after)
        if held != "new":
            problems.append(f"after the rerun the output is {held}")
        problems += [p + " by the rerun"
                     for p in self.inputs_changed(after, self.changed_by_run)]
        left = sorted(set(after) - set(self.final))
        if left:
            problems.append("the rerun left " + ", ".join(p.decode(errors="replace") for p in left))
        for path, entry in after.items():
            was = self.final.get(path)
            if (entry[0] == "file" and entry[2] == b"" and was is not None and was[0] == "file"
                    and was[2] != b""):
                problems.append(f"the rerun left {path.decode(errors='replace')} empty")
        self.reruns[key] = problems
        return problems

    def states(self, model):
        """(crash point, lost pieces, tree, the lost pieces' places in the canonical order) of
        every state the model gives the recorded run, without repeats; self.sampled counts the
        crash points whose states were sampled to the cap."""
        seen = set()
        last = len(self.points) - 1
        self.sampled = 0
        for k, label, inodes in self.points:
            found = persistence.canonical(persistence.pieces(inodes, self.root_ino), inodes)
            chosen = [frozenset()]
            if model == "weak":
                chosen = persistence.lost_sets(list(range(len(found))), self.cap,
                                               f"{self.scenario.name}/{k}")
                self.sampled += 2 ** len(found) > self.cap
            for places in chosen:
                lost = frozenset(found[i] for i in places)
                tree = persistence.view(inodes, self.root_ino, lost)
                key = (tree_key(tree), k == last)
                if key in seen:
                    continue
                seen.add(key)
                yield k, label, inodes, lost, tree, places

    def run_to(self, s):
        """The set-up made afresh and the program run again to state s: stopped (killed) just
        before its change s+1, or whole. The real tree then holds the first s changes as that
        run made them, every file with the inode number that run saw. The model of its calls."""
        self.set_up()
        model = self.model_class.of_tree(self.root, self.uid, self.gid)
        model.last_change = self.points[0][1]
        last = len(self.points) - 1
        if s == 0:
            return model
        log = os.path.join(self.work, "again.log")
        self.run(log, None if s == last else self.stops[s + 1])
        calls = strace_log.parse(log)
        model.start(calls[0].pid, os.path.join(self.root, "host"), self.scenario.umask)
        changes = 0
        for call in calls:
            if model.apply(call):
                changes += 1
                model.last_change = shown(call.line, self.root)
        if changes != s:
            raise ModelError(f"a run again, stopped before change {s + 1}, made {changes} changes")
        differences = real_tree.differences(persistence.view(model.inodes, model.root_ino),
                                            real_tree.read_tree(self.root))
        if differences:
            raise ModelError("a run again differs from its model: " + differences[0])
        return model

    def killed_states(self, model):
        """The states of `states`, each left in the real directory by a run again stopped at its
        crash point, then with the same lost pieces (by their places in the canonical order) put
        back as last synced: every file that stays keeps the inode number the run saw."""
        for k, _, recorded, _, _, places in self.states(model):
            run = self.run_to(k)
            found = persistence.canonical(persistence.pieces(run.inodes, run.root_ino),
                                          run.inodes)
            if len(found) != len(persistence.pieces(recorded, self.root_ino)):
                raise ModelError(f"a run again to change {k} left other pieces to lose")
            lost = frozenset(found[i] for i in places)
            if lost:
                real_tree.patch(self.root, os.path.join(self.work, "hold"),
                                persistence.view(run.inodes, run.root_ino),
                                persistence.view(run.inodes, run.root_ino, lost), self.root_meta)
            yield k, run.last_change, run.inodes, lost, real_tree.read_tree(self.root), places

    def check(self, model):
        """(states checked, violations, torn, lines) under one model; self.unrepaired counts the
        torn states whose rerun could not repair them as its template was the torn output."""
        count = 0
        torn_count = 0
        self.unrepaired = 0
        lines = []
        violations = 0
        total = len(self.points) - 1
        states = self.killed_states(model) if self.faithful else self.states(model)
        last = len(self.points) - 1
        for k, label, inodes, lost, tree, _ in states:
            final = k == last
            count += 1
            held, problems, torn = self.check_state(tree, final)
            problems += self.rerun(tree, ready=self.faithful)
            if torn and self.output_inputs and problems == ["after the rerun the output is torn"]:
                problems = []
                self.unrepaired += 1
            if torn and not problems:
                torn_count += 1
                continue
            if not problems:
                continue
            violations += 1
            paths = self.names_of(inodes)
            lines.append(f"      state: {k} of {total} changes kept (last: {label})")
            if lost:
                lost_text = "; ".join(persistence.describe_piece(p, inodes, paths)
                                      for p in sorted(lost, key=repr))
                lines.append(f"        lost: {lost_text}")
            lines.append(f"        output held: {held}" + (" (torn, in place)" if torn else ""))
            for problem in problems:
                lines.append(f"        {problem}")
        return count, violations, torn_count, lines


class RenameBlindModel(ReplayedModel):
    """A model that misses every rename: the self-check's proof that the comparison of the model
    with the real tree finds a call the replay got wrong."""

    def _rename(self, *_):
        return False


def blind_model_differs(program, scenario):
    """The differences the comparison finds with a model that misses renames."""
    work = tempfile.mkdtemp(prefix="crash-states.")
    try:
        run = Run(program, scenario, os.path.join(work, "run"), 1, False, RenameBlindModel)
        os.makedirs(run.work)
        run.record()
        return run.model_differences
    finally:
        real_tree.remove(work)
