"""The studio's scene templates ("scene_templates"): each a package as the
installer reads it (config.json with its scenes, the pictures, clips and
slides its sources use), with the catalogue's preview pictures and video.

A template is described once (templates.py), as scenes of layers placed on
its canvas. From that description come both what the installer reads and
the previews: every preview is a drawing of the template's own scenes, made
of the drawings of the pictures and slides and the first frames of the
clips the package carries, so that what the browser shows is what the
installed scene collection shows."""

import sys
from pathlib import Path

# Imported modules write no bytecode into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "common"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import vtocontent  # noqa: E402
from layers import Build, svg  # noqa: E402

FOLDER = "scene-templates"
# Previews are drawn at half the canvas: the largest one shown is smaller.
PREVIEW_SCALE = 0.5
DETAIL = (640, 360)
# The tile shows 240 x 135 and 115 x 65: twice that, for sharp screens.
TILE = (480, 270)
THUMBNAIL = (230, 130)


def config_of(build):
    scenes = []
    for scene in build.template.scenes:
        items = [entry for layer in scene.layers for entry in layer.entries(build)]
        scenes.append({"name": scene.name, "sceneId": build.scene_ids[scene.name],
                       "slots": {"nodeType": "SlotsNode", "items": items}})
    return {"nodeType": "RootNode",
            "scenes": {"nodeType": "ScenesNode", "items": scenes},
            "transition": {"nodeType": "TransitionNode", "name": "Fade", "type": "fade_transition",
                           "settings": {}, "duration": 300},
            "chatTemplate": {"chatTemplate": []}}


def draw_scenes(build):
    """Each scene drawn at preview size; the paths in scene order."""
    w, h = build.width * PREVIEW_SCALE, build.height * PREVIEW_SCALE
    return vtocontent.render_svgs(
        (svg(w, h, "".join(layer.draw(build) for layer in scene.layers), (build.width, build.height)),
         build.scratch / f"scene-{n + 1}.png") for n, scene in enumerate(build.template.scenes))


def fitted(index, size, backdrop, label):
    """Filter steps showing input `index` whole, centred in `size` on the
    backdrop colour."""
    w, h = size
    return (f"[{index}]scale={w}:{h}:force_original_aspect_ratio=decrease:flags=area,"
            f"pad={w}:{h}:(ow-iw)/2:(oh-ih)/2:color={backdrop},setsar=1[{label}]")


def row_of(graph, n, size, backdrop, label):
    """Filter steps placing the n portrait inputs side by side, centred, in
    a picture of `size`; the label of the picture."""
    w, h = size
    height = h - 24
    width = round(height * 9 / 16)
    graph.append(f"color=c={backdrop}:s={w}x{h}:d=1,format=rgb24[{label}0]")
    x = max(12, (w - n * (width + 12) + 12) // 2)
    for i in range(n):
        graph.append(f"[{i}]scale=-2:{height}:flags=area[{label}c{i}]")
        graph.append(f"[{label}{i}][{label}c{i}]overlay=x={x}:y=12[{label}{i + 1}]")
        x += width + 12
    return f"{label}{n}"


def make_previews(build, scenes):
    """The browser's pictures: the tile's large picture and two small ones,
    one detail picture for the whole template and one per scene, and the
    hover clip."""
    template = build.template
    backdrop = "0x" + template.backdrop.lstrip("#")
    inputs = []
    for path in scenes:
        inputs += ["-i", str(path)]
    n = len(scenes)
    graph = []
    outputs = []

    def output(label, name):
        target = build.scratch / name
        outputs.extend(["-map", f"[{label}]", "-frames:v", "1", "-pix_fmt", "rgb24", str(target)])
        return target, build.package / name

    files = []
    for i in range(n):
        graph.append(fitted(i, DETAIL, backdrop, f"d{i}"))
        files.append(output(f"d{i}", f"DetailSceneThumbnail_{i + 1}.png"))
    # The tile: the first scene large, the next two small (the first again
    # when there are only two); a portrait template shows its scenes side
    # by side in the large picture.
    for k, label in enumerate(["t1", "t2"]):
        graph.append(fitted((k + 1) % n if k + 1 < n else 0, THUMBNAIL, backdrop, label))
        files.append(output(label, f"MainSceneThumbnail_{k + 1}.png"))
    if build.height > build.width:
        files.append(output(row_of(graph, n, TILE, backdrop, "m"), "MainSceneImage.png"))
    else:
        graph.append(fitted(0, TILE, backdrop, "m"))
        files.append(output("m", "MainSceneImage.png"))
    # The whole template in its detail page: its scenes side by side, in
    # two rows on a landscape canvas.
    cols = n if build.height > build.width else min(n, 2)
    rows = (n + cols - 1) // cols
    gap = 16
    cell = ((DETAIL[0] - gap * (cols + 1)) // cols, (DETAIL[1] - gap * (rows + 1)) // rows)
    graph.append(f"color=c={backdrop}:s={DETAIL[0]}x{DETAIL[1]}:d=1,format=rgb24[o0]")
    for i in range(n):
        graph.append(f"[{i}]scale={cell[0]}:{cell[1]}:force_original_aspect_ratio=decrease:flags=area[oc{i}]")
        col, row = i % cols, i // cols
        x, y = gap + col * (cell[0] + gap), gap + row * (cell[1] + gap)
        graph.append(f"[o{i}][oc{i}]overlay=x={x}+({cell[0]}-w)/2:y={y}+({cell[1]}-h)/2[o{i + 1}]")
    files.append(output(f"o{n}", "DetailSceneThumbnail_0.png"))
    # Each input feeds several outputs: split it first.
    uses = {}
    for step in graph:
        for i in range(n):
            uses[i] = uses.get(i, 0) + step.count(f"[{i}]")
    split = []
    for i in range(n):
        labels = [f"[in{i}_{k}]" for k in range(uses[i])]
        split.append(f"[{i}]split={uses[i]}{''.join(labels)}")
    taken = {i: 0 for i in range(n)}
    rewritten = []
    for step in graph:
        for i in range(n):
            while f"[{i}]" in step:
                step = step.replace(f"[{i}]", f"[in{i}_{taken[i]}]", 1)
                taken[i] += 1
        rewritten.append(step)
    vtocontent.ffmpeg(*inputs, "-filter_complex", ";".join(split + rewritten), *outputs)
    for made, target in files:
        vtocontent.write_bytes(target, made.read_bytes())
    make_preview_clip(build, scenes, backdrop)


def make_preview_clip(build, scenes, backdrop):
    """The tile's hover clip: the scenes one after the other, faded into
    each other as the template's transition does, back to the first."""
    fps = 12
    show, fade = 1.6, 0.4
    order = list(scenes) + [scenes[0]]
    args = []
    for path in order:
        args += ["-i", str(path)]
    frames = round((show + fade) * fps)
    graph = []
    for i in range(len(order)):
        # Each picture is scaled once, then repeated in memory.
        step = fitted(i, DETAIL, backdrop, f"f{i}").replace(
            f"[f{i}]", f",format=yuv420p,loop=loop={frames - 1}:size=1:start=0,setpts=N/{fps}/TB[f{i}]")
        graph.append(step)
    last = "f0"
    for i in range(1, len(order)):
        graph.append(f"[{last}][f{i}]xfade=transition=fade:duration={fade}:offset={i * show:g}[x{i}]")
        last = f"x{i}"
    clip = build.scratch / "MainSceneVideo.mp4"
    vtocontent.ffmpeg(*args, "-filter_complex", ";".join(graph), "-map", f"[{last}]", "-r", str(fps),
                      *vtocontent.h264(), str(clip))
    vtocontent.write_bytes(build.package / "MainSceneVideo.mp4", clip.read_bytes())


def make_template(template, files):
    scratch = vtocontent.scratch_folder(f"scene-templates-{template.item_id}")
    package = scratch / "package"
    package.mkdir()
    build = Build(template, package, scratch)
    build.make_files()
    vtocontent.write_json(package / "config.json", config_of(build))
    make_previews(build, draw_scenes(build))
    target = files / f"{template.item_id}.zip"
    vtocontent.zip_folder(package, target, top=template.folder)
    return vtocontent.sha256(target)


def main():
    import templates

    root = vtocontent.out_dir()
    files = root / "files" / FOLDER
    entries = {}
    for template in templates.TEMPLATES:
        digest = make_template(template, files)
        width, height = template.canvas
        entries[template.item_id] = {
            "itemId": template.item_id, "version": 1,
            "resourceUrl": f"{{{{base}}}}/content/{FOLDER}/{template.item_id}.zip", "sha256": digest,
            "properties": {"title": template.title, "width": width, "height": height,
                           "scenesNumber": len(template.scenes)}}
    groups = [{"groupId": group, "items": [entries[i] for i in ids]} for group, ids in templates.GROUPS]
    vtocontent.write_json(root / "lists" / "scene_templates.json",
                          {"categoryId": "scene_templates", "groups": groups})
    resources = root / "settings" / "10-resources.ini"
    if not resources.exists():
        vtocontent.write_text(resources, "[resources]\nlist_url={{base}}/resources/list\n")


if __name__ == "__main__":
    main()
