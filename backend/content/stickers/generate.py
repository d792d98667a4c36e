"""The stickers: the reaction-sticker catalogue ("reaction") with its
packages and thumbnails, and the GIF stickers the back end's Giphy stand-in
serves, with the catalogue it searches. Also the settings that name them."""

import json
import os
import shutil
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

# No compiled copies in the source tree: the build watches this folder.
sys.dont_write_bytecode = True
HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "common"))
sys.path.insert(0, str(HERE))
import vtocontent  # noqa: E402
import gifs  # noqa: E402
import reaction  # noqa: E402
from shapes import svg  # noqa: E402

LANDSCAPE = (1920, 1080)
PORTRAIT = (1080, 1920)
THUMBNAIL = 120
REACTION_FILES = "stickers/reaction"
GIF_FILES = "stickers/gif"
# The still frames the library package names, beside the other parts of it.
STILLS_FILE = HERE.parent / "library" / "parts" / "Velto_Sticker_Reaction.json"


def render(svg_texts, folder, fps, output_args, into):
    """The SVG frames rendered by one ffmpeg run (librsvg) into the folder
    `into`, output_args ending in the output's pattern there."""
    folder.mkdir(parents=True, exist_ok=True)
    into.mkdir(parents=True, exist_ok=True)
    for index, text in enumerate(svg_texts, 1):
        (folder / f"{index:04d}.svg").write_text(text, encoding="utf-8")
    # One thread a run: the runs go side by side, and threads of their own only cost.
    vtocontent.ffmpeg("-threads", "1", "-filter_threads", "1", "-framerate", str(fps), "-i",
                      str(folder / "%04d.svg"), "-threads", "1", *output_args)


def frames_of(draw, width, height, count):
    return [svg(width, height, draw(i / count, width, height)) for i in range(count)]


def reaction_clip(scratch, item_id, orientation, draw, size):
    frames = scratch / item_id / orientation
    render(frames_of(draw, *size, reaction.FRAMES), scratch / "svg" / item_id / orientation, reaction.FPS,
           # Fast deflate: the frames are mostly empty, and a build renders hundreds.
           ["-vf", vtocontent.UNPREMULTIPLY, "-pix_fmt", "rgba", "-compression_level", "3",
            str(frames / "%04d.png")], frames)


def reaction_parameters(group, item_id, title, orientations):
    if group == "RandomTouch":
        return {"name": title, "randomItems": [
            {"resourceDirectory": "landscape", "resourceCount": reaction.FRAMES, "frameRate": reaction.FPS}]}
    return {"stickerId": item_id, "name": title, "items": [
        {"resourceDirectory": o, "frameCount": reaction.FRAMES, "fps": reaction.FPS,
         "orientation": o.upper()} for o in orientations]}


def thumbnails(scratch, root, written):
    texts = []
    for _, item_id, _, draw, still, thumbnail in reaction.STICKERS:
        if callable(thumbnail):
            texts.append(svg(THUMBNAIL, THUMBNAIL, thumbnail(THUMBNAIL)))
            continue
        fx, fy, side = thumbnail
        w, h = LANDSCAPE
        body = draw((still - 1) / reaction.FRAMES, w, h)
        s = side * h
        texts.append(f'<svg xmlns="http://www.w3.org/2000/svg" width="{THUMBNAIL}" height="{THUMBNAIL}" '
                     f'viewBox="{fx * w - s / 2:.1f} {fy * h - s / 2:.1f} {s:.1f} {s:.1f}">{body}</svg>')
    out = scratch / "thumbnails"
    render(texts, scratch / "svg" / "thumbnails", 1,
           ["-vf", vtocontent.UNPREMULTIPLY, "-pix_fmt", "rgba", str(out / "%04d.png")], out)
    for index, (_, item_id, *_rest) in enumerate(reaction.STICKERS, 1):
        target = root / "files" / REACTION_FILES / f"{item_id}.png"
        vtocontent.write_bytes(target, (out / f"{index:04d}.png").read_bytes())
        written.add(target)


def check_stills():
    """The library's still-frame table must name every sticker, in its
    group, with frames its clips have."""
    table = json.loads(STILLS_FILE.read_text(encoding="utf-8"))["reaction"]
    for group, item_id, _, _, still, _ in reaction.STICKERS:
        entries = [e for e in table.get(group, []) if e.get("itemId") == item_id]
        if len(entries) != 1:
            sys.exit(f"{STILLS_FILE.name}: {item_id} must be listed once under {group}")
        for key in ("landscapeFrame", "portraitFrame"):
            if entries[0].get(key) != still:
                sys.exit(f"{STILLS_FILE.name}: {item_id} {key} must be {still}")


def make_reaction(scratch, root, pool, written):
    check_stills()
    jobs = []
    for group, item_id, _, draw, _, _ in reaction.STICKERS:
        jobs.append(pool.submit(reaction_clip, scratch, item_id, "landscape", draw, LANDSCAPE))
        if group not in reaction.LANDSCAPE_ONLY:
            jobs.append(pool.submit(reaction_clip, scratch, item_id, "portrait", draw, PORTRAIT))
    jobs.append(pool.submit(thumbnails, scratch, root, written))
    for job in jobs:
        job.result()

    groups = {}
    for group, item_id, title, _, _, _ in reaction.STICKERS:
        orientations = ["landscape"] if group in reaction.LANDSCAPE_ONLY else ["landscape", "portrait"]
        package = scratch / item_id
        vtocontent.write_json(package / f"{item_id}.json",
                              reaction_parameters(group, item_id, title, orientations))
        archive = root / "files" / REACTION_FILES / f"{item_id}.zip"
        vtocontent.zip_folder(package, archive, top=item_id)
        written.add(archive)
        groups.setdefault(group, []).append({
            "itemId": item_id,
            "version": 1,
            "title": title,
            "thumbnailUrl": f"{{{{base}}}}/content/{REACTION_FILES}/{item_id}.png",
            "resourceUrl": f"{{{{base}}}}/content/{REACTION_FILES}/{item_id}.zip",
            "sha256": vtocontent.sha256(archive),
        })
    catalogue = {"groups": [{"groupId": g, "items": items} for g, items in groups.items()]}
    vtocontent.write_json(root / "lists" / "reaction.json", catalogue)


GIF_BATCH = 7
# Large enough for every sticker's size.
SAMPLE = (max(w for _, _, _, (w, _), _ in gifs.STICKERS), max(h for _, _, _, (_, h), _ in gifs.STICKERS))


def make_gif_files(scratch, root):
    """Every GIF sticker and its preview. One ffmpeg run makes a palette
    that all share from a few frames of each (a palette of each sticker
    would hold all its frames until the last); a few runs then draw and
    encode them, some stickers each: a run's start, the fonts above all,
    costs more than a small sticker, and each one's filters hold some
    megabytes."""
    svgs = scratch / "svg" / "gif"
    sample = svgs / "palette"
    sample.mkdir(parents=True, exist_ok=True)
    for index, (sticker_id, _, _, (w, h), draw) in enumerate(gifs.STICKERS):
        folder = svgs / sticker_id
        folder.mkdir(parents=True, exist_ok=True)
        frames = frames_of(draw, w, h, gifs.FRAMES)
        for number, text in enumerate(frames, 1):
            (folder / f"{number:04d}.svg").write_text(text, encoding="utf-8")
        # On one canvas size: a change of size starts the palette anew.
        samples = [svg(*SAMPLE, draw(t / gifs.FRAMES, w, h)) for t in range(0, gifs.FRAMES, 4)]
        for offset, text in enumerate(samples):
            (sample / f"{index * len(samples) + offset + 1:04d}.svg").write_text(text, encoding="utf-8")
    palette = scratch / "gif" / "palette.png"
    palette.parent.mkdir(parents=True, exist_ok=True)
    vtocontent.ffmpeg("-threads", "1", "-filter_threads", "1", "-framerate", "1", "-i", str(sample / "%04d.svg"),
                      "-vf", f"{vtocontent.UNPREMULTIPLY},palettegen=reserve_transparent=1:stats_mode=full", "-threads", "1", str(palette))

    use = "paletteuse=alpha_threshold=128:dither=none"
    flags = ["-threads", "1", "-gifflags", "-offsetting-transdiff", "-loop", "0"]
    for first in range(0, len(gifs.STICKERS), GIF_BATCH):
        batch = gifs.STICKERS[first:first + GIF_BATCH]
        inputs, graph, outputs = [], [], []
        for index, (sticker_id, *_rest) in enumerate(batch):
            inputs += ["-threads", "1", "-framerate", str(gifs.FPS), "-i", str(svgs / sticker_id / "%04d.svg")]
            graph.append(f"[{index}:v]{vtocontent.UNPREMULTIPLY},split[o{index}][p{index}];"
                         f"[o{index}][pa{index}]{use}[orig{index}];"
                         f"[p{index}]scale={gifs.PREVIEW_WIDTH}:-2:flags=lanczos[ps{index}];"
                         f"[ps{index}][pb{index}]{use}[prev{index}]")
            made = scratch / "gif" / sticker_id
            made.mkdir(parents=True, exist_ok=True)
            outputs += ["-map", f"[orig{index}]", *flags, str(made / "giphy.gif"),
                        "-map", f"[prev{index}]", *flags, str(made / "200w.gif")]
        copies = "".join(f"[pa{i}][pb{i}]" for i in range(len(batch)))
        graph.insert(0, f"[{len(batch)}:v]split={2 * len(batch)}{copies}")
        vtocontent.ffmpeg("-filter_threads", "1", "-filter_complex_threads", "1", *inputs, "-i", str(palette),
                          "-filter_complex", ";".join(graph), *outputs)
    for sticker_id, *_ in gifs.STICKERS:
        for name in ("giphy.gif", "200w.gif"):
            vtocontent.write_bytes(root / "files" / GIF_FILES / sticker_id / name,
                                   (scratch / "gif" / sticker_id / name).read_bytes())


def make_gifs(scratch, root, written):
    make_gif_files(scratch, root)
    stickers = []
    for sticker_id, title, tags, (w, h), _ in gifs.STICKERS:
        folder = root / "files" / GIF_FILES / sticker_id
        preview_height = h * gifs.PREVIEW_WIDTH // w
        renditions = {}
        for key, name, width, height in (("original", "giphy.gif", w, h),
                                         ("preview", "200w.gif", gifs.PREVIEW_WIDTH, preview_height)):
            path = folder / name
            written.add(path)
            renditions[key] = {"path": f"{GIF_FILES}/{sticker_id}/{name}", "width": width, "height": height,
                               "size": path.stat().st_size, "frames": gifs.FRAMES}
        stickers.append({"id": sticker_id, "title": title, "tags": tags, "username": "VeltoCast",
                         "rating": "g", **renditions})
    catalogue = root / "giphy" / "stickers.json"
    vtocontent.write_json(catalogue, {"stickers": stickers})
    written.add(catalogue)


def remove_stale(root, written):
    """Files of ours a former build made and this one did not."""
    for folder in (root / "files" / "stickers", root / "giphy"):
        for path in sorted(folder.rglob("*"), reverse=True):
            if path.is_file() and path not in written:
                path.unlink()
            elif path.is_dir() and not any(path.iterdir()):
                path.rmdir()


def main():
    root = vtocontent.out_dir()
    scratch = vtocontent.scratch_folder("stickers")
    written = set()
    with ThreadPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
        gif_job = pool.submit(make_gifs, scratch, root, written)
        make_reaction(scratch, root, pool, written)
        gif_job.result()
    remove_stale(root, written)
    # The list address is every catalogue's: whichever part comes first writes it, the same.
    vtocontent.write_text(root / "settings" / "10-resources.ini", "[resources]\nlist_url={{base}}/resources/list\n")
    # The Giphy stand-in takes any key: the studio asks for nothing without one.
    vtocontent.write_text(root / "settings" / "40-stickers.ini", "[giphy]\napi_host={{base}}\napi_key=local\n")
    shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
