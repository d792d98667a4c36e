"""The policy library the studio downloads as its "library" resource: the
folder Library_Policy_PC/ holding the files the other content folders put in
parts/ (sticker stills, text-motion pages, chat themes), the error table
the studio ships, and the open-source licences of what the studio is built
on, taken from Debian's own copyright files of those packages."""

import html
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "common"))
import vtocontent  # noqa: E402

HERE = Path(__file__).resolve().parent
TOP = HERE.parent.parent.parent
ERROR_TABLE = TOP / "host" / "host-api" / "resources" / "errorCode.json"
# The studio reads the licence page of the highest version up to its own.
LICENCE_PAGE = "license/win/License 4.4.2.html"
# The release build's item and the development build's: the same package.
ITEMS = ["LIBRARY_1225", "LIBRARY_1452"]
# Newer than the built-in list's version 3.
VERSION = 4

# What the studio ships and is built on, by the Debian package whose
# copyright file covers it.
COMPONENTS = [
    ("Qt 6 (Core, GUI, Widgets, Network, OpenGL, XML)", "libqt6core6", "the application framework"),
    ("Qt WebEngine", "libqt6webenginecore6", "the web pages inside the studio"),
    ("Qt WebChannel", "libqt6webchannel6", "the pages' bridge to the studio"),
    ("Qt WebSockets", "libqt6websockets6", "the remote chat's relay"),
    ("Qt Multimedia", "libqt6multimedia6", "sound and video playback"),
    ("Qt SVG", "libqt6svg6", "the studio's drawings"),
    ("libobs (OBS Studio)", "libobs0", "the video and audio engine and its modules"),
    ("FFmpeg", "libavcodec59", "decoding, encoding and muxing"),
    ("x264", "libx264-164", "the H.264 encoder"),
    ("LAME", "libmp3lame0", "MP3 audio"),
    ("curl", "libcurl4", "the engine's HTTP requests"),
    ("Mosquitto", "libmosquittopp1", "live chat and status messages"),
    ("libzip", "libzip4", "downloaded packages"),
    ("JSON for Modern C++", "nlohmann-json3-dev", "reading and writing JSON"),
    ("libqrencode", "libqrencode4", "the remote control's QR code"),
    ("Jansson", "libjansson4", "the engine's JSON"),
    ("OpenSSL", "libssl3", "secure connections"),
    ("zlib", "zlib1g", "compression"),
    ("PulseAudio client library", "libpulse0", "audio capture and monitoring"),
]

STYLE = """body { margin: 0; padding: 16px 20px; background: #111111; color: #d6d6d6;
  font-family: "Open Sans", sans-serif; font-size: 13px; line-height: 1.5; }
h1 { font-size: 17px; color: #effc35; margin: 0 0 8px; }
h2 { font-size: 15px; color: #ffffff; margin: 26px 0 4px; border-top: 1px solid #333; padding-top: 14px; }
a { color: #effc35; }
p.use { color: #9a9a9a; margin: 0 0 6px; }
pre { white-space: pre-wrap; word-wrap: break-word; background: #1b1b1b; padding: 10px; font-size: 11px; color: #bdbdbd; }
li { margin: 2px 0; }
"""


def copyright_text(package):
    path = Path("/usr/share/doc") / package / "copyright"
    return path.read_text(encoding="utf-8", errors="replace") if path.is_file() else None


def licence_page():
    sections = []
    contents = []
    common = []
    for index, (name, package, use) in enumerate(COMPONENTS):
        text = copyright_text(package)
        if text is None:
            continue
        anchor = f"c{index}"
        contents.append(f'<li><a href="#{anchor}">{html.escape(name)}</a></li>')
        for licence in re.findall(r"/usr/share/common-licenses/([A-Za-z0-9.+-]+)", text):
            licence = licence.rstrip(".")
            if licence not in common and (Path("/usr/share/common-licenses") / licence).is_file():
                common.append(licence)
        sections.append(
            f'<h2 id="{anchor}">{html.escape(name)}</h2>'
            f'<p class="use">Used for {html.escape(use)}. From the Debian package <code>{package}</code>, '
            f"as its copyright file states:</p><pre>{html.escape(text)}</pre>")
    for licence in sorted(common):
        text = (Path("/usr/share/common-licenses") / licence).read_text(encoding="utf-8", errors="replace")
        anchor = "l-" + re.sub(r"[^A-Za-z0-9-]", "-", licence)
        contents.append(f'<li><a href="#{anchor}">{html.escape(licence)}</a></li>')
        sections.append(f'<h2 id="{anchor}">{html.escape(licence)}</h2>'
                        f'<p class="use">The full text of a licence named above, as Debian ships it in '
                        f"<code>/usr/share/common-licenses</code>.</p><pre>{html.escape(text)}</pre>")
    return f"""<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Open-source licences</title><style>{STYLE}</style></head>
<body><h1>Open-source licences</h1>
<p>VeltoCast is built on the open-source software below. Each licence is reproduced from the copyright file
of the Debian 12 package the studio uses, which is that software's own distribution on this system.</p>
<ul>{"".join(contents)}</ul>
{"".join(sections)}
</body></html>
"""


def main():
    root = vtocontent.out_dir()
    staging = vtocontent.scratch_folder("library") / "Library_Policy_PC"
    staging.mkdir()
    parts = HERE / "parts"
    for path in sorted(p for p in parts.rglob("*") if p.is_file()) if parts.is_dir() else []:
        relative = path.relative_to(parts)
        if not any(name.startswith(".") for name in relative.parts):
            vtocontent.write_bytes(staging / relative, path.read_bytes())
    vtocontent.write_bytes(staging / "errorCode.json", ERROR_TABLE.read_bytes())
    vtocontent.write_text(staging / LICENCE_PAGE, licence_page())
    package = root / "files" / "library" / "library_Policy_PC.zip"
    vtocontent.zip_folder(staging, package, top="Library_Policy_PC")
    digest = vtocontent.sha256(package)
    items = [{"itemId": item, "version": VERSION, "resourceUrl": "{{base}}/content/library/" + package.name,
              "sha256": digest} for item in ITEMS]
    vtocontent.write_json(root / "lists" / "library.json", {"groups": [{"groupId": "library", "items": items}]})
    vtocontent.write_text(root / "settings" / "10-resources.ini", "[resources]\nlist_url={{base}}/resources/list\n")


if __name__ == "__main__":
    main()
