#!/usr/bin/env python3
"""Checks README.md and docs/*.md against the tree.

  docs-check.py links SOURCE         every link inside the tree resolves
  docs-check.py commands SOURCE BUILD every command the README shows exists,
                                     and every settings key it or
                                     docs/feature-notes.md names is read
"""
import os
import re
import subprocess
import sys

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


def check_command(root, build, line):
    words = line.replace("(", " ").replace(")", " ").replace("&&", " && ").split()
    faults = []
    for command in " ".join(words).split(" && "):
        parts = command.split()
        if not parts:
            continue
        head = parts[0]
        if head.startswith("scripts/"):
            script = os.path.join(root, head)
            if not os.access(script, os.X_OK):
                faults.append(f"{head} is not an executable script")
            # Parsed, never run: scripts/run would build and start the studio.
            elif subprocess.run(["bash", "-n", script]).returncode != 0:
                faults.append(f"{head} does not parse")
        elif head == "cd":
            if not os.path.isdir(os.path.join(root, parts[1])):
                faults.append(f"cd {parts[1]}: no such folder after a build")
        elif head == "cmake" and parts[1:2] == ["--install"]:
            if not os.path.isfile(os.path.join(build, "cmake_install.cmake")):
                faults.append("cmake --install: the build has no install rules")
        elif head == "cpack":
            config = os.path.join(build, "CPackConfig.cmake")
            generator = parts[parts.index("-G") + 1] if "-G" in parts else None
            if not os.path.isfile(config):
                faults.append("cpack: the build has no package configuration")
            elif generator and f'"{generator}"' not in open(config, encoding="utf-8").read():
                faults.append(f"cpack: the build does not offer the {generator} generator")
        else:
            faults.append(f"'{line}': no check knows this command")
    return faults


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
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        section = SETTINGS_TABLE.search(f.read())
    if not section:
        return ["README.md has no section \"Connecting a service\""]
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

    return [f"settings key [{g}] {k} (README or feature notes) is read nowhere in the product" for g, k in sorted(pairs)
            if not read(g, k)]


def main():
    mode, root = sys.argv[1], os.path.realpath(sys.argv[2])
    if mode == "links":
        faults = check_links(root)
    else:
        build = os.path.realpath(sys.argv[3])
        commands = shown_commands(os.path.join(root, "README.md"))
        faults = [] if commands else ["README.md shows no command"]
        for line in commands:
            faults += check_command(root, build, line)
        faults += check_settings_keys(root)
    for fault in faults:
        print("FAIL:", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
