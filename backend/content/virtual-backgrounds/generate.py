"""The studio's virtual backgrounds ("virtual_bg"): moving backgrounds of the
group VELTO (a ten-second H.264 loop and its still) and still pictures of the
group FREE, 1920 x 1080, each with a 320 x 180 thumbnail, drawn here in SVG.

A moving background is drawn at half size as a still base and a few layers,
which ffmpeg moves along paths that repeat every ten seconds (the clip loops
without a seam) and scales to full size; its still is the loop's first
picture."""

import math
import random
import sys
from pathlib import Path

# Imported modules write no bytecode into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "common"))
import vtocontent  # noqa: E402

W, H = 1920, 1080
# The loops are drawn at half size: soft shapes lose nothing when scaled.
HW, HH = W // 2, H // 2
FPS = 15
LOOP_SECONDS = 10
THUMB = (320, 180)
FOLDER = "virtual-backgrounds"


def svg(width, height, body, view=None):
    view = view or (width, height)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {view[0]} {view[1]}">{body}</svg>')


def linear(name, stops, x2=0, y2=1):
    parts = "".join(f'<stop offset="{o}" stop-color="{c}"/>' for o, c in stops)
    return f'<linearGradient id="{name}" x1="0" y1="0" x2="{x2}" y2="{y2}">{parts}</linearGradient>'


def glow(name, colour, opacity):
    return (f'<radialGradient id="{name}"><stop offset="0" stop-color="{colour}" stop-opacity="{opacity}"/>'
            f'<stop offset="1" stop-color="{colour}" stop-opacity="0"/></radialGradient>')


# --- moving backgrounds (drawn at half size) ---------------------------------

def aurora_base():
    rng = random.Random(9101)
    stars = "".join(f'<circle cx="{rng.uniform(0, HW):.1f}" cy="{rng.uniform(0, HH * 0.7):.1f}" '
                    f'r="{rng.uniform(0.6, 1.6):.1f}" fill="#ffffff" opacity="{rng.uniform(0.3, 0.8):.2f}"/>'
                    for _ in range(90))
    return svg(HW, HH, f'<defs>{linear("sky", [(0, "#061430"), (0.6, "#14163f"), (1, "#2a0d3f")])}</defs>'
                       f'<rect width="{HW}" height="{HH}" fill="url(#sky)"/>{stars}')


def aurora_blob(colour):
    return svg(360, 360, f'<defs>{glow("g", colour, 0.8)}</defs><circle cx="180" cy="180" r="180" fill="url(#g)"/>')


def rising_base():
    return svg(HW, HH, f'<defs>{linear("warm", [(0, "#2a0c3d"), (0.55, "#7a1f4a"), (1, "#c8552e")])}</defs>'
                       f'<rect width="{HW}" height="{HH}" fill="url(#warm)"/>')


def rising_lights():
    """Lights that tile upwards: a light near an edge is drawn again one
    height away, so the scrolled layer has no seam."""
    rng = random.Random(9102)
    colours = ["#ffd27a", "#ff9f6b", "#ffe9b0", "#ff7fa8"]
    circles = []
    for _ in range(26):
        x, y, r = rng.uniform(0, HW), rng.uniform(0, HH), rng.uniform(10, 46)
        colour, opacity = rng.choice(colours), rng.uniform(0.18, 0.5)
        for dy in (-HH, 0, HH):
            if -r < y + dy < HH + r:
                circles.append(f'<circle cx="{x:.1f}" cy="{y + dy:.1f}" r="{r:.1f}" fill="{colour}" '
                               f'opacity="{opacity:.2f}"/>')
    return svg(HW, HH, "".join(circles))


def tide_base():
    sun = glow("sun", "#fff4c4", 0.9)
    return svg(HW, HH, f'<defs>{linear("sea", [(0, "#0d5d73"), (0.5, "#1f8f9e"), (1, "#9be0d0")])}{sun}</defs>'
                       f'<rect width="{HW}" height="{HH}" fill="url(#sea)"/>'
                       f'<circle cx="{HW * 0.72:.0f}" cy="{HH * 0.22:.0f}" r="120" fill="url(#sun)"/>')


def tide_waves(top, amplitude, colour, opacity, waves):
    """Waves across the width that repeat `waves` times: the layer tiles
    sideways."""
    points = []
    for i in range(0, HW + 1, 8):
        y = top + amplitude * math.sin(2 * math.pi * waves * i / HW)
        points.append(f"{i},{y:.1f}")
    path = f'M0,{HH} L{" L".join(points)} L{HW},{HH} Z'
    return svg(HW, HH, f'<path d="{path}" fill="{colour}" opacity="{opacity}"/>')


def period(k=1, phase=0.0):
    """An angle that turns k times in one loop."""
    return f"(2*PI*t*{k}/{LOOP_SECONDS}+{phase})"


def tiled(drawing, axis):
    """A layer drawing twice, side by side ("x") or one above the other
    ("y"): slid by one size along that axis over the loop, it shows no
    seam."""
    inner = drawing[drawing.index(">") + 1:drawing.rindex("</svg>")]
    dx, dy = (HW, 0) if axis == "x" else (0, HH)
    return svg(HW + dx, HH + dy, f'{inner}<g transform="translate({dx} {dy})">{inner}</g>')


def motion_aurora():
    blobs = [aurora_blob(c) for c in ["#35e0d0", "#8a5cff", "#ff5fb8"]]
    return aurora_base(), [(blobs[0], f"220+200*cos{period(1)}", f"60+70*sin{period(2)}"),
                           (blobs[1], f"420+220*cos{period(1, 2.1)}", f"140+60*sin{period(1, 1.0)}"),
                           (blobs[2], f"320+260*cos{period(1, 4.2)}", f"20+80*sin{period(2, 2.5)}")]


def motion_rising():
    # Up by one height a loop: the picture after the last is the first again.
    return rising_base(), [(tiled(rising_lights(), "y"), "0", f"-mod(t*{HH / LOOP_SECONDS:g}\\,{HH})")]


def motion_tide():
    far = tiled(tide_waves(HH * 0.58, 20, "#0b4c66", 0.6, 2), "x")
    near = tiled(tide_waves(HH * 0.72, 30, "#06324a", 0.85, 3), "x")
    return tide_base(), [(far, f"-mod(t*{HW / LOOP_SECONDS:g}\\,{HW})", "0"),
                         (near, f"-mod(t*{2 * HW / LOOP_SECONDS:g}\\,{HW})", "0")]


def render_motion(pictures, layers, package, thumb, scratch):
    """The ten-second loop as background_motion.mp4, its first picture as
    background_static.png (both 1920 x 1080) and as the thumbnail, from
    the rendered base and layers."""
    args = []
    for path in pictures:
        args += ["-i", str(path)]
    # Each picture is read and converted once, then repeated in memory.
    repeat = f"loop=loop=-1:size=1:start=0,setpts=N/{FPS}/TB"
    graph = [f"[0]format=yuv420p,{repeat}[b0]"]
    for i, (_, x, y) in enumerate(layers):
        graph.append(f"[{i + 1}]format=yuva420p,{repeat}[s{i}]")
        graph.append(f"[b{i}][s{i}]overlay=x='{x}':y='{y}':format=yuv420[b{i + 1}]")
    graph.append(f"[b{len(layers)}]scale={W}:{H}:flags=bicubic")
    clip, still, small = scratch / "clip.mp4", scratch / "still.png", scratch / "thumb.png"
    vtocontent.ffmpeg(*args, "-filter_complex", ";".join(graph), "-frames:v", str(FPS * LOOP_SECONDS),
                      "-r", str(FPS), "-c:v", "libx264", "-preset", "ultrafast", "-crf", "26", "-pix_fmt", "yuv420p",
                      "-g", str(FPS * 2), "-movflags", "+faststart", "-an", str(clip))
    # Apart: a branch that ends after one picture slows the clip's down.
    graph[-1] += f",split[still][t];[t]scale={THUMB[0]}:{THUMB[1]}:flags=area[thumb]"
    vtocontent.ffmpeg(*args, "-filter_complex", ";".join(graph),
                      "-map", "[still]", "-frames:v", "1", "-pix_fmt", "rgb24", str(still),
                      "-map", "[thumb]", "-frames:v", "1", "-pix_fmt", "rgb24", str(small))
    vtocontent.write_bytes(package / "background_motion.mp4", clip.read_bytes())
    vtocontent.write_bytes(package / "background_static.png", still.read_bytes())
    vtocontent.write_bytes(thumb, small.read_bytes())


# --- still backgrounds -------------------------------------------------------

def sunset_hills():
    sun = glow("sun", "#fff1b8", 0.95)
    hills = [("#b8487a", 0.62, 70, 1.3), ("#7f2f6f", 0.72, 90, 0.8), ("#3f1a52", 0.84, 60, 1.7)]
    body = [f'<defs>{linear("sky", [(0, "#ffb86b"), (0.55, "#ff7e7e"), (1, "#c85a9a")])}{sun}</defs>',
            f'<rect width="{W}" height="{H}" fill="url(#sky)"/>',
            f'<circle cx="1380" cy="430" r="300" fill="url(#sun)"/><circle cx="1380" cy="430" r="120" fill="#fff3cf"/>']
    for colour, top, amplitude, waves in hills:
        points = " L".join(f"{x},{H * top + amplitude * math.sin(2 * math.pi * waves * x / W + top * 7):.1f}"
                           for x in range(0, W + 1, 24))
        body.append(f'<path d="M0,{H} L{points} L{W},{H} Z" fill="{colour}"/>')
    return "".join(body)


def studio_wall():
    rng = random.Random(9202)
    slats = []
    x = 0
    while x < W:
        width = rng.choice([58, 64, 72])
        shade = rng.randint(-10, 10)
        slats.append(f'<rect x="{x}" y="0" width="{width - 6}" height="{H}" '
                     f'fill="rgb({96 + shade},{64 + shade},{44 + shade})"/>')
        x += width
    lamp = glow("lamp", "#ffd9a0", 0.55)
    return (f'<defs>{lamp}{linear("floor", [(0, "#2b2f36"), (1, "#16181c")])}</defs>'
            f'<rect width="{W}" height="{H}" fill="#1c1a18"/>{"".join(slats)}'
            f'<rect y="{H * 0.82:.0f}" width="{W}" height="{H * 0.18:.0f}" fill="url(#floor)"/>'
            f'<ellipse cx="{W * 0.3:.0f}" cy="{H * 0.3:.0f}" rx="620" ry="520" fill="url(#lamp)"/>')


def paper_shapes():
    rng = random.Random(9203)
    colours = ["#ffd6e0", "#c8e7ff", "#d7f9d1", "#fff1b6", "#e5d4ff"]
    shapes = [f'<rect width="{W}" height="{H}" fill="#fbf6ef"/>']
    for colour, (cx, cy, r) in zip(colours, [(260, 240, 320), (1620, 200, 280), (1500, 880, 360),
                                             (420, 900, 260), (980, 560, 220)]):
        shapes.append(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{colour}"/>')
    for _ in range(70):
        x, y = rng.uniform(0, W), rng.uniform(0, H)
        angle = rng.uniform(0, 180)
        colour = rng.choice(["#ff8fab", "#6ec3ff", "#7fd67a", "#ffc94d", "#a98bff"])
        shapes.append(f'<rect x="{x:.0f}" y="{y:.0f}" width="26" height="10" rx="4" fill="{colour}" '
                      f'transform="rotate({angle:.0f} {x:.0f} {y:.0f})"/>')
    return "".join(shapes)


def night_skyline():
    rng = random.Random(9204)
    body = [f'<defs>{linear("night", [(0, "#070b24"), (1, "#23306b")])}{glow("moon", "#dfe8ff", 0.6)}</defs>',
            f'<rect width="{W}" height="{H}" fill="url(#night)"/>',
            '<circle cx="1500" cy="220" r="200" fill="url(#moon)"/><circle cx="1500" cy="220" r="70" fill="#eef2ff"/>']
    x = 0
    while x < W:
        width = rng.randint(90, 190)
        height = rng.randint(260, 640)
        top = H - height
        body.append(f'<rect x="{x}" y="{top}" width="{width}" height="{height}" fill="#0b1030"/>')
        for wy in range(top + 24, H - 20, 34):
            for wx in range(x + 14, x + width - 20, 28):
                if rng.random() < 0.35:
                    body.append(f'<rect x="{wx}" y="{wy}" width="12" height="16" fill="#ffd77a" '
                                f'opacity="{rng.uniform(0.5, 1):.2f}"/>')
        x += width + rng.randint(4, 16)
    return "".join(body)


MOTION = [("VIRTUAL_BG_9101", "Aurora", motion_aurora),
          ("VIRTUAL_BG_9102", "Rising lights", motion_rising),
          ("VIRTUAL_BG_9103", "Tide", motion_tide)]
STILL = [("VIRTUAL_BG_9201", "Sunset hills", sunset_hills),
         ("VIRTUAL_BG_9202", "Studio wall", studio_wall),
         ("VIRTUAL_BG_9203", "Paper shapes", paper_shapes),
         ("VIRTUAL_BG_9204", "Night skyline", night_skyline)]


def entry(item_id, title, kind):
    return {"itemId": item_id, "title": title, "version": 1, "type": kind,
            "resourceUrl": f"{{{{base}}}}/content/{FOLDER}/{item_id}.zip",
            "thumbnailUrl": f"{{{{base}}}}/content/{FOLDER}/{item_id}.png"}


def main():
    root = vtocontent.out_dir()
    files = root / "files" / FOLDER
    scratch = vtocontent.scratch_folder("virtual-backgrounds")
    # Every drawing is rendered in one go; the loops are made of them after.
    drawings = []
    motion = []
    for item_id, title, make in MOTION:
        base, layers = make()
        pictures = [scratch / item_id / f"{n}.png" for n in range(len(layers) + 1)]
        drawings += zip([base] + [layer[0] for layer in layers], pictures)
        motion.append((item_id, pictures, layers))
    for item_id, title, draw in STILL:
        body = draw()
        drawings.append((svg(W, H, body), scratch / item_id / "package" / "background_static.png"))
        drawings.append((svg(THUMB[0], THUMB[1], body, (W, H)), files / f"{item_id}.png"))
    vtocontent.render_svgs(drawings)
    for item_id, pictures, layers in motion:
        render_motion(pictures, layers, scratch / item_id / "package", files / f"{item_id}.png", scratch / item_id)
    groups = {"VELTO": [], "FREE": []}
    for group, items, kind in (("VELTO", MOTION, "motion"), ("FREE", STILL, "static")):
        for item_id, title, _ in items:
            vtocontent.zip_folder(scratch / item_id / "package", files / f"{item_id}.zip")
            groups[group].append(entry(item_id, title, kind))
    vtocontent.write_json(root / "lists" / "virtual_bg.json",
                          {"categoryId": "virtual_bg",
                           "groups": [{"groupId": g, "items": items} for g, items in groups.items()]})
    resources = root / "settings" / "10-resources.ini"
    if not resources.exists():
        vtocontent.write_text(resources, "[resources]\nlist_url={{base}}/resources/list\n")


if __name__ == "__main__":
    main()
