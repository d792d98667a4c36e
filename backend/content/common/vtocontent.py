"""Helpers the content generators share: writing the content folder's parts,
rendering the SVG drawings with ffmpeg (librsvg), encoding frames, and zips
that come out byte for byte the same on every build."""

import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

# Every generated zip carries this time, so that a build reproduces it.
ZIP_TIME = (2026, 1, 1, 0, 0, 0)


def out_dir():
    """The content folder a generator writes into (its first argument)."""
    if len(sys.argv) < 2:
        sys.exit(f"usage: {sys.argv[0]} CONTENT_FOLDER")
    root = Path(sys.argv[1])
    root.mkdir(parents=True, exist_ok=True)
    return root


def write_bytes(path, data):
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    # Unchanged files keep their time: the build then copies nothing again.
    if path.exists() and path.read_bytes() == data:
        return path
    tmp = path.with_name(path.name + ".tmp")
    tmp.write_bytes(data)
    os.replace(tmp, path)
    return path


def write_text(path, text):
    return write_bytes(path, text.encode("utf-8"))


def write_json(path, value):
    return write_text(path, json.dumps(value, ensure_ascii=False, indent=1) + "\n")


def sha256(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def run(args):
    done = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if done.returncode != 0:
        sys.exit(f"{args[0]} failed: {done.stderr.decode(errors='replace')[-2000:]}")


def ffmpeg(*args):
    run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", *args])


# ffmpeg's librsvg decoder hands on cairo's premultiplied pixels as plain
# RGBA: without this filter every see-through edge and every translucent
# colour comes out darker than drawn.
UNPREMULTIPLY = "format=gbrap,unpremultiply=inplace=1,format=rgba"


def render_svg(svg_text, png_path):
    """An SVG drawing (its own width and height) as a PNG with alpha."""
    png_path = Path(png_path)
    png_path.parent.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        svg = Path(scratch) / "drawing.svg"
        svg.write_text(svg_text, encoding="utf-8")
        out = Path(scratch) / "out.png"
        ffmpeg("-f", "svg_pipe", "-i", str(svg), "-frames:v", "1", "-vf", UNPREMULTIPLY, "-pix_fmt", "rgba", str(out))
        write_bytes(png_path, out.read_bytes())
    return png_path


def render_svg_frames(svg_frames, folder, pattern="%04d.png", first=1):
    """Each SVG text of svg_frames rendered to folder/<pattern>."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    paths = []
    for index, svg in enumerate(svg_frames):
        paths.append(render_svg(svg, folder / (pattern % (index + first))))
    return paths


def render_svgs(jobs, batch=32):
    """Many drawings at once: (SVG text, PNG path) pairs, each at its own
    size, rendered a batch to one ffmpeg process (starting one a picture
    costs more than most pictures)."""
    jobs = list(jobs)
    for start in range(0, len(jobs), batch):
        chunk = jobs[start:start + batch]
        with tempfile.TemporaryDirectory() as scratch:
            args = []
            outputs = []
            for n, (svg_text, _) in enumerate(chunk):
                svg = Path(scratch) / f"{n}.svg"
                svg.write_text(svg_text, encoding="utf-8")
                args += ["-f", "svg_pipe", "-i", str(svg)]
                outputs += ["-map", f"{n}:v", "-frames:v", "1", "-pix_fmt", "rgba", str(Path(scratch) / f"{n}.png")]
            ffmpeg(*args, *outputs)
            for n, (_, png_path) in enumerate(chunk):
                write_bytes(png_path, (Path(scratch) / f"{n}.png").read_bytes())
    return [Path(path) for _, path in jobs]


def encode_frames(folder, pattern, fps, out_path, *codec_args):
    """The frames folder/<pattern> (numbered from 1) as one video or animation."""
    out_path = Path(out_path)
    out_path.parent.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        out = Path(scratch) / ("out" + out_path.suffix)
        ffmpeg("-framerate", str(fps), "-start_number", "1", "-i", str(Path(folder) / pattern), *codec_args, str(out))
        write_bytes(out_path, out.read_bytes())
    return out_path


def h264(*extra):
    """Arguments for a small H.264 MP4 that plays everywhere."""
    return ["-c:v", "libx264", "-preset", "veryfast", "-crf", "28", "-pix_fmt", "yuv420p",
            "-movflags", "+faststart", "-an", *extra]


def zip_folder(folder, zip_path, top=None):
    """folder's files in a zip, sorted, with fixed times; below `top` when given."""
    folder = Path(folder)
    zip_path = Path(zip_path)
    zip_path.parent.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        out = Path(scratch) / "out.zip"
        with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
            for path in sorted(p for p in folder.rglob("*") if p.is_file()):
                name = path.relative_to(folder).as_posix()
                if top:
                    name = f"{top}/{name}"
                info = zipfile.ZipInfo(name, ZIP_TIME)
                info.compress_type = zipfile.ZIP_DEFLATED
                info.external_attr = 0o644 << 16
                archive.writestr(info, path.read_bytes())
        write_bytes(zip_path, out.read_bytes())
    return zip_path


def scratch_folder(name):
    """An empty working folder beside the build's content, for frames and staging."""
    base = Path(os.environ.get("VTO_CONTENT_SCRATCH", tempfile.gettempdir())) / name
    shutil.rmtree(base, ignore_errors=True)
    base.mkdir(parents=True)
    return base
