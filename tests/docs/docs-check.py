#!/usr/bin/env python3
"""Checks README.md and docs/*.md against the tree.

  docs-check.py links SOURCE          every link inside the tree resolves
  docs-check.py commands SOURCE BUILD runs the README's commands and checks
                                      what they print and make; every
                                      settings key docs/services.md or
                                      docs/feature-notes.md names is read
  docs-check.py build-commands SOURCE BUILD
                                      runs the README's commands that build
                                      in BUILD (scripts/build, scripts/run):
                                      alone, since they rewrite the run folder
"""
import glob
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")


def markdown_files(root):
    files = [os.path.join(root, "README.md")]
    docs = os.path.join(root, "docs")
    files += sorted(os.path.join(docs, f) for f in os.listdir(docs) if f.endswith(".md"))
    return files


def slug(heading):
    # GitHub's anchors: lower case, punctuation dropped, spaces to dashes.
    text = re.sub(r"[`*_]", "", heading.strip().lower())
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path):
    with open(path, encoding="utf-8") as f:
        return {slug(line.lstrip("#")) for line in f if line.startswith("#")}


def outside_code(text):
    text = re.sub(r"```.*?```", "", text, flags=re.S)
    return re.sub(r"`[^`\n]*`", "", text)


def check_links(root):
    faults = []
    for path in markdown_files(root):
        with open(path, encoding="utf-8") as f:
            text = outside_code(f.read())
        for target in LINK.findall(text):
            if re.match(r"^[a-z]+:", target):
                continue
            file_part, _, anchor = target.partition("#")
            resolved = os.path.normpath(os.path.join(os.path.dirname(path), file_part)) if file_part else path
            where = os.path.relpath(path, root)
            if not resolved.startswith(root + os.sep):
                faults.append(f"{where}: {target} leaves the tree")
            elif not os.path.exists(resolved):
                faults.append(f"{where}: {target} does not exist")
            elif anchor and resolved.endswith(".md") and anchor not in anchors(resolved):
                faults.append(f"{where}: {target} names no heading of {os.path.relpath(resolved, root)}")
    return faults


def shown_commands(readme):
    """Lines of the README's code blocks (indented by four spaces or fenced),
    without the settings-file examples (blocks opening with "[group]")."""
    blocks, current = [], []
    fenced = False
    for line in open(readme, encoding="utf-8").read().split("\n"):
        if line.startswith("```"):
            if fenced:
                blocks.append(current)
                current = []
            fenced = not fenced
            continue
        if fenced:
            current.append(line)
        elif line.startswith("    ") and line.strip():
            current.append(line[4:])
        elif current and not line.strip():
            continue
        elif current:
            blocks.append(current)
            current = []
    if current:
        blocks.append(current)
    return [l.strip() for b in blocks if b and not b[0].lstrip().startswith("[") for l in b if l.strip()]


def cache_value(build, name):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith(name + ":"):
                return line.split("=", 1)[1].strip()
    return ""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Runs:
    """Runs the README's commands in the order shown, each as a user would
    with what the one before it made: paths into the build folder go to
    BUILD, paths into the home to a temporary folder."""

    def __init__(self, root, build, serial):
        self.root, self.build, self.serial = root, build, serial
        self.work = tempfile.mkdtemp(prefix="docs-commands-")
        self.home = os.path.join(self.work, "home")
        os.makedirs(self.home)
        self.prefix = None
        self.package = None
        self.faults = []

    def close(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def fail(self, line, why, result=None):
        detail = ""
        if result is not None:
            detail = f" (status {result.returncode}): " + (result.stdout + result.stderr)[-1500:]
        self.faults.append(f"'{line}': {why}{detail}")

    def run(self, args, bound, cwd=None, env=None):
        try:
            return subprocess.run(args, cwd=cwd or self.work, env=env, capture_output=True, text=True,
                                  timeout=bound, stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            return subprocess.CompletedProcess(args, -1, "", f"no end within {bound} s")

    def user_env(self, path_first=None):
        env = {"PATH": "/usr/bin:/bin", "HOME": self.home, "LANG": "C.UTF-8"}
        if path_first:
            env["PATH"] = path_first + ":" + env["PATH"]
        return env

    def build_env(self):
        # The build folder keeps the type and options it was made with.
        env = dict(os.environ, VTO_BUILD_DIR=self.build, VTO_BUILD_TYPE=cache_value(self.build, "CMAKE_BUILD_TYPE"),
                   VTO_UNITY_BUILD=cache_value(self.build, "VTO_UNITY_BUILD") or "ON")
        sanitize = cache_value(self.build, "VTO_SANITIZE")
        if sanitize:
            env["VTO_SANITIZE"] = sanitize
        else:
            env.pop("VTO_SANITIZE", None)
        return env

    def command(self, line):
        """Runs one line; False when no runner knows it."""
        for pattern, runner, serial in RUNNERS:
            m = re.fullmatch(pattern, line)
            if m:
                if serial == self.serial:
                    runner(self, line, m)
                return True
        return False

    # scripts/build and scripts/run build in BUILD (it is already built, so
    # nothing compiles); scripts/run then starts the studio, which prints its
    # version and ends.
    def scripts_build(self, line, m):
        result = self.run([os.path.join(self.root, "scripts/build")], 900, env=self.build_env())
        if result.returncode != 0 or "build phases:" not in result.stdout:
            self.fail(line, "did not build", result)

    def scripts_run(self, line, m):
        result = self.run([os.path.join(self.root, "scripts/run"), "--version"], 900, env=self.build_env())
        if result.returncode != 0 or not re.search(r"^VeltoCast - \d+\.\d+", result.stdout, re.M):
            self.fail(line, "as 'scripts/run --version', did not build and start the studio", result)

    # The suite itself cannot run inside it: CI runs it.
    def scripts_test(self, line, m):
        script = os.path.join(self.root, "scripts/test")
        with open(os.path.join(self.root, ".ci/run"), encoding="utf-8") as f:
            ci = f.read()
        if not os.access(script, os.X_OK) or subprocess.run(["bash", "-n", script]).returncode != 0:
            self.fail(line, "is not a script that parses")
        elif not re.search(r"^(exec )?(bash )?scripts/test\b", ci, re.M):
            self.fail(line, ".ci/run does not run it")

    def install(self, line, m):
        self.prefix = os.path.join(self.work, "prefix")
        result = self.run(["cmake", "--install", self.build, "--prefix", self.prefix], 600)
        if result.returncode != 0 or not os.access(os.path.join(self.prefix, "bin/veltocast"), os.X_OK):
            self.fail(line, f"installed no launcher into what stands for {m.group(1)}", result)
            self.prefix = None

    def veltocast(self, line, m):
        if not self.prefix:
            return self.fail(line, "comes before an install that worked")
        result = self.run(["veltocast", m.group(1)], 120, env=self.user_env(os.path.join(self.prefix, "bin")))
        expected = (r"--help, -h: Get list of available commands\.\n\n--startstreaming: " if m.group(1) == "--help"
                    else r"VeltoCast - \d+\.\d+\S*\n")
        if result.returncode != 0 or not re.match(expected, result.stdout):
            self.fail(line, "did not print what the studio's switch prints", result)

    def package(self, line, m):
        out = os.path.join(self.work, "package")
        result = self.run(["cpack", "-G", "DEB", "-B", out], 900, cwd=self.build)
        made = glob.glob(os.path.join(out, "veltocast_*_amd64.deb"))
        if result.returncode != 0 or len(made) != 1:
            return self.fail(line, "made no package", result)
        self.package = made[0]

    # As a simulation: the test installs nothing into the system.
    def apt_install(self, line, m):
        if not self.package:
            return self.fail(line, "comes before a package build that worked")
        if not fnmatch_name(os.path.basename(self.package), os.path.basename(m.group(1))):
            return self.fail(line, f"does not name the package made, {os.path.basename(self.package)}")
        known = self.run(["apt-cache", "policy", "libc6"], 60)
        if not re.search(r"Candidate: [^(]", known.stdout):
            print(f"docs-check: '{line}' not simulated: apt has no package lists here")
            return
        result = self.run(["apt-get", "install", "--simulate", self.package], 120)
        if result.returncode != 0 or not re.search(r"^Inst veltocast ", result.stdout, re.M):
            self.fail(line, "as 'apt-get install --simulate', would not install the package", result)

    # The server as shown on a free port, and a short test picture with a
    # tone sent to it: it must record both.
    def rtmp_listen(self, line, m):
        port = free_port()
        args = line.replace(f":{m.group(1)}/", f":{port}/").split()
        out = os.path.join(self.work, m.group(3))
        server = subprocess.Popen(args, cwd=self.work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, text=True)
        url = f"rtmp://127.0.0.1:{port}/{m.group(2)}"
        sent = None
        try:
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline and server.poll() is None:
                sent = self.run(["ffmpeg", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                                 "testsrc=size=320x240:rate=30", "-f", "lavfi", "-i", "sine=frequency=440",
                                 "-t", "2", "-c:v", "libx264", "-c:a", "aac", "-f", "flv", url], 60)
                if sent.returncode == 0:
                    break
                time.sleep(0.2)
            server.wait(timeout=30)
        except subprocess.TimeoutExpired:
            pass
        finally:
            if server.poll() is None:
                server.kill()
                server.wait()
        streams = self.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", out], 60)
        if sorted(streams.stdout.split()) != ["aac", "h264"]:
            self.fail(line, f"recorded '{' '.join(streams.stdout.split())}' of a stream sent to {url}", sent)


def fnmatch_name(name, pattern):
    import fnmatch
    return fnmatch.fnmatchcase(name, pattern)


# pattern of a README line, what runs it, whether it runs in the serial check
RUNNERS = [
    (r"scripts/build", Runs.scripts_build, True),
    (r"scripts/run", Runs.scripts_run, True),
    (r"scripts/test", Runs.scripts_test, False),
    (r"cmake --install build --prefix (~/[\w./-]+)", Runs.install, False),
    (r"veltocast (--help|--version)", Runs.veltocast, False),
    (r"\(cd build && cpack -G DEB\)", Runs.package, False),
    (r"sudo apt-get install (\./build/[\w.*-]+\.deb)", Runs.apt_install, False),
    (r"ffmpeg -listen 1 -i rtmp://127\.0\.0\.1:(\d+)/(\w+/\w+) -c copy ([\w.-]+)", Runs.rtmp_listen, False),
]


SETTINGS_TABLE = re.compile(r"^## Connecting a service$(.*?)^## ", re.S | re.M)


def product_sources(root):
    for folder in ("obs-ui", "velto-ui", "host", "plugins", "backend", "platform"):
        for base, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                if name.endswith((".cpp", ".h", ".hpp", ".ini")):
                    yield os.path.join(base, name)


FENCED = re.compile(r"^```.*?^```", re.S | re.M)


def note_keys(path):
    """The (group, key) pairs the feature notes name: a backticked `[group]`
    rules the backticked keys after it in its sentence, or only up to the
    closing bracket when it stands in brackets; a value after "default" is
    no key."""
    with open(path, encoding="utf-8") as f:
        text = FENCED.sub("", f.read())
    pairs = set()
    for sentence in re.split(r"(?<=[.;:])\s+(?=[A-Z(])|\n\n|\n- ", text):
        groups = [None]
        depth = 0
        for m in re.finditer(r"\(|\)|(default )?`\[([A-Za-z]+)\]`|(default )?`([a-z][a-z0-9_]*)`", sentence):
            token = m.group(0)
            if token == "(":
                depth += 1
                groups.append(groups[-1])
            elif token == ")":
                if depth:
                    depth -= 1
                    groups.pop()
            elif m.group(2):
                groups[-1] = m.group(2)
            elif groups[-1] and not m.group(3):
                pairs.add((groups[-1], m.group(4)))
    return pairs


def check_settings_keys(root):
    services = os.path.join(root, "docs", "services.md")
    with open(services, encoding="utf-8") as f:
        section = SETTINGS_TABLE.search(f.read())
    if not section:
        return ["docs/services.md has no section \"Connecting a service\""]
    pairs = set()
    for row in section.group(1).split("\n"):
        cells = row.split("|")
        if not row.startswith("|") or row.startswith("|---") or len(cells) < 5:
            continue
        groups = re.findall(r"`\[([a-z]+)\]`", cells[2])
        # With several groups, ";" parts the keys group by group.
        parts = cells[3].split(";") if len(groups) > 1 else [cells[3]]
        for group, part in zip(groups, parts):
            pairs.update((group, key) for key in re.findall(r"`([a-z_]+)`", part))
    if not pairs:
        return ["the \"Connecting a service\" table names no settings key"]
    notes = note_keys(os.path.join(root, "docs", "feature-notes.md"))
    if not notes:
        return ["docs/feature-notes.md names no settings key"]
    pairs |= notes
    files = [open(p, encoding="utf-8", errors="replace").read() for p in product_sources(root)]
    text = "".join(files)

    # Read as "group/key", or by a file that names the group and reads the key
    # under it (a table of services, each with its group).
    def read(group, key):
        return f'"{group}/{key}"' in text or any(f'"{group}"' in f and f'"{key}"' in f for f in files)

    return [f"settings key [{g}] {k} (docs/services.md's table or the feature notes) is read nowhere in the product" for g, k in sorted(pairs)
            if not read(g, k)]


def main():
    mode, root = sys.argv[1], os.path.realpath(sys.argv[2])
    if mode == "links":
        faults = check_links(root)
    else:
        build = os.path.realpath(sys.argv[3])
        commands = shown_commands(os.path.join(root, "README.md"))
        faults = [] if commands else ["README.md shows no command"]
        runs = Runs(root, build, serial=mode == "build-commands")
        try:
            for line in commands:
                if not runs.command(line):
                    faults.append(f"'{line}': no check runs this command")
        finally:
            runs.close()
        faults += runs.faults
        if mode == "commands":
            faults += check_settings_keys(root)
    for fault in faults:
        print("FAIL:", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
