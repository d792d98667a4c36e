"""What a scene template is made of: scenes of layers (colours, pictures,
text, clips, slide shows, nested scenes, groups) placed on the template's
canvas. Each layer gives the entries of the template's config.json, writes
the files its source uses into the package, and draws itself for the
previews with those same files."""

import base64
import re
from pathlib import Path
from xml.sax.saxutils import escape, quoteattr

import vtocontent

FPS = 15
FONT = "Open Sans"


def svg(width, height, body, view=None):
    view = view or (width, height)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            f'width="{width:g}" height="{height:g}" viewBox="0 0 {view[0]:g} {view[1]:g}">{body}</svg>')


def rgb(colour):
    colour = colour.lstrip("#")
    return int(colour[0:2], 16), int(colour[2:4], 16), int(colour[4:6], 16)


def data_uri(path):
    return "data:image/png;base64," + base64.b64encode(Path(path).read_bytes()).decode("ascii")


def placed(body, width, height, x, y, prefix):
    """A drawing placed at x, y in a larger one, its ids made its own (two
    drawings may name their gradients alike)."""
    body = re.sub(r'id="([^"]+)"', rf'id="{prefix}\1"', body)
    body = re.sub(r"url\(#([^)]+)\)", rf"url(#{prefix}\1)", body)
    return (f'<svg x="{x}" y="{y}" width="{width}" height="{height}" viewBox="0 0 {width} {height}" '
            f'overflow="hidden">{body}</svg>')


class Build:
    """One template being made: its package folder and scratch folder, the
    canvas, and the ids handed to its scenes and items."""

    def __init__(self, template, package, scratch):
        self.template = template
        self.package = package
        self.scratch = scratch
        self.width, self.height = template.canvas
        self.count = 0
        self.drawn = 0
        self.scene_ids = {scene.name: f"scene-{i + 1}" for i, scene in enumerate(template.scenes)}

    def next_id(self):
        self.count += 1
        return f"item-{self.count}"

    def prefix(self):
        self.drawn += 1
        return f"d{self.drawn}-"

    def scene(self, name):
        for scene in self.template.scenes:
            if scene.name == name:
                return scene
        raise KeyError(name)

    def layers(self):
        """Every layer of every scene, groups' members included."""
        def walk(layers):
            for layer in layers:
                yield layer
                yield from walk(getattr(layer, "layers", []))
        for scene in self.template.scenes:
            yield from walk(scene.layers)

    def make_files(self):
        """The files the sources use: every drawing rendered at once, then
        the clips made of them. A file shared by several sources is made
        once."""
        drawings = {}
        for layer in self.layers():
            for svg_text, path in layer.drawings(self):
                drawings.setdefault(str(path), svg_text)
        vtocontent.render_svgs((text, path) for path, text in drawings.items())
        encoded = set()
        for layer in self.layers():
            if isinstance(layer, Clip) and layer.file not in encoded:
                encoded.add(layer.file)
                layer.encode(self)


class Layer:
    """Something placed on the canvas at x, y (its top left), as large as
    it is drawn (scale 1)."""

    def __init__(self, name, x=0, y=0):
        self.name = name
        self.x = x
        self.y = y

    def item(self, build, content, width=None, height=None):
        return {"sceneNodeType": "item", "id": build.next_id(), "name": self.name,
                "x": self.x / build.width, "y": self.y / build.height,
                "scaleX": 1 / build.width, "scaleY": 1 / build.height,
                "rotation": 0, "visible": True, "align": 5,
                "crop": {"top": 0, "bottom": 0, "left": 0, "right": 0}, "filters": [], "content": content}

    def drawings(self, build):
        """The (SVG, PNG path) drawings of the files the source uses."""
        return []

    def entries(self, build):
        raise NotImplementedError

    def draw(self, build):
        raise NotImplementedError


class Fill(Layer):
    """A colour source over the whole canvas."""

    def __init__(self, name, colour):
        super().__init__(name)
        self.colour = colour

    def entries(self, build):
        r, g, b = rgb(self.colour)
        abgr = (0xFF << 24) | (b << 16) | (g << 8) | r
        return [self.item(build, {"nodeType": "ColorNode",
                                  "settings": {"color": abgr, "width": build.width, "height": build.height}})]

    def draw(self, build):
        return f'<rect width="{build.width}" height="{build.height}" fill="{self.colour}"/>'


class Picture(Layer):
    """An image source showing a drawing of width x height (an SVG body)."""

    def __init__(self, name, file, width, height, body, x=0, y=0):
        super().__init__(name, x, y)
        self.file = file
        self.width = width
        self.height = height
        self.body = body

    def drawings(self, build):
        return [(svg(self.width, self.height, self.body), build.package / self.file)]

    def entries(self, build):
        return [self.item(build, {"nodeType": "ImageNode", "filename": self.file,
                                  "width": self.width, "height": self.height})]

    def draw(self, build):
        return placed(self.body, self.width, self.height, self.x, self.y, build.prefix())


class Words(Layer):
    """A text source in Open Sans; y is the top of its line."""

    def __init__(self, name, text, x, y, size, colour="#ffffff", bold=True):
        super().__init__(name, x, y)
        self.text = text
        self.size = size
        self.colour = colour
        self.bold = bold

    def entries(self, build):
        r, g, b = rgb(self.colour)
        font = {"face": FONT, "size": self.size, "style": "Bold" if self.bold else "Regular",
                "flags": 1 if self.bold else 0}
        # The template format keeps the colour as 0xBBGGRR with an opacity.
        return [self.item(build, {"nodeType": "TextNode",
                                  "settings": {"text": self.text, "font": font, "color": (b << 16) | (g << 8) | r,
                                               "opacity": 100, "outline": False}})]

    def draw(self, build):
        weight = "700" if self.bold else "400"
        # The engine's text starts its line one ascent above the baseline.
        baseline = self.y + self.size * 1.07
        return (f'<text x="{self.x}" y="{baseline:.1f}" font-family={quoteattr(FONT)} font-weight="{weight}" '
                f'font-size="{self.size}" fill="{self.colour}">{escape(self.text)}</text>')


class Clip(Layer):
    """A media source looping a short clip: a still drawing with sprites
    that move along paths repeating every `seconds`."""

    def __init__(self, name, file, width, height, body, sprites, seconds=4, x=0, y=0):
        super().__init__(name, x, y)
        self.file = file
        self.width = width
        self.height = height
        self.body = body
        # (width, height, body, x expression, y expression) each, t in seconds.
        self.sprites = sprites
        self.seconds = seconds

    def first_frame(self, build):
        return build.scratch / (Path(self.file).stem + "-first.png")

    def drawings(self, build):
        stem = Path(self.file).stem
        return [(svg(self.width, self.height, self.body), build.scratch / f"{stem}-base.png")] + [
            (svg(w, h, body), build.scratch / f"{stem}-sprite{n}.png")
            for n, (w, h, body, _, _) in enumerate(self.sprites)]

    def encode(self, build):
        args = []
        for _, path in self.drawings(build):
            args += ["-i", str(path)]
        # Each picture is converted once, then repeated in memory.
        repeat = f"loop=loop=-1:size=1:start=0,setpts=N/{FPS}/TB"
        graph = [f"[0]format=yuv420p,{repeat}[b0]"]
        for n, (_, _, _, x, y) in enumerate(self.sprites):
            graph.append(f"[{n + 1}]format=yuva420p,{repeat}[s{n}]")
            graph.append(f"[b{n}][s{n}]overlay=x='{x}':y='{y}':format=yuv420[b{n + 1}]")
        graph.append(f"[b{len(self.sprites)}]split[clip][first]")
        clip = build.scratch / self.file
        vtocontent.ffmpeg(*args, "-filter_complex", ";".join(graph),
                          "-map", "[clip]", "-frames:v", str(FPS * self.seconds), "-r", str(FPS),
                          *vtocontent.h264("-g", str(FPS)), str(clip),
                          "-map", "[first]", "-frames:v", "1", "-pix_fmt", "rgb24", str(self.first_frame(build)))
        vtocontent.write_bytes(build.package / self.file, clip.read_bytes())

    def entries(self, build):
        settings = {"is_local_file": True, "looping": True, "restart_on_activate": True,
                    "close_when_inactive": False, "hw_decode": False}
        return [self.item(build, {"nodeType": "VideoNode", "settings": settings, "filename": self.file,
                                  "width": self.width, "height": self.height})]

    def draw(self, build):
        return (f'<image x="{self.x}" y="{self.y}" width="{self.width}" height="{self.height}" '
                f'xlink:href="{data_uri(self.first_frame(build))}"/>')


class Slides(Layer):
    """An image slide show of drawings of one size; the first shows first."""

    def __init__(self, name, files, width, height, bodies, x=0, y=0, seconds=5):
        super().__init__(name, x, y)
        self.files = files
        self.width = width
        self.height = height
        self.bodies = bodies
        self.seconds = seconds

    def drawings(self, build):
        return [(svg(self.width, self.height, body), build.package / file)
                for file, body in zip(self.files, self.bodies)]

    def entries(self, build):
        settings = {"files": [{"value": f, "selected": False, "hidden": False} for f in self.files],
                    "slide_time": self.seconds * 1000, "transition": "fade", "transition_speed": 700,
                    "loop": True, "hide": False, "randomize": False, "playback_behavior": "always_play",
                    "slide_mode": "mode_auto", "use_custom_size": "Automatic"}
        return [self.item(build, {"nodeType": "ImageSlideShowNode", "settings": settings,
                                  "width": self.width, "height": self.height})]

    def draw(self, build):
        return placed(self.bodies[0], self.width, self.height, self.x, self.y, build.prefix())


class Nested(Layer):
    """Another scene of the template shown whole, at the canvas's origin."""

    def __init__(self, scene):
        super().__init__(scene)

    def entries(self, build):
        return [self.item(build, {"nodeType": "SceneSourceNode", "sceneId": build.scene_ids[self.name],
                                  "width": build.width, "height": build.height})]

    def draw(self, build):
        return "".join(layer.draw(build) for layer in build.scene(self.name).layers)


class Group(Layer):
    """A group at x, y of layers placed relative to it."""

    def __init__(self, name, x, y, layers):
        super().__init__(name, x, y)
        self.layers = layers

    def entries(self, build):
        # The children come before their group, which lists them top first.
        children = [entry for layer in self.layers for entry in layer.entries(build)]
        group = {"sceneNodeType": "folder", "id": build.next_id(), "name": self.name,
                 "x": self.x / build.width, "y": self.y / build.height,
                 "scaleX": 1 / build.width, "scaleY": 1 / build.height, "rotation": 0, "visible": True,
                 "childrenIds": [child["id"] for child in reversed(children)]}
        return children + [group]

    def draw(self, build):
        inner = "".join(layer.draw(build) for layer in self.layers)
        return f'<g transform="translate({self.x} {self.y})">{inner}</g>'


class Scene:
    def __init__(self, name, layers):
        self.name = name
        self.layers = layers


class Template:
    def __init__(self, item_id, folder, title, canvas, backdrop, scenes):
        self.item_id = item_id
        self.folder = folder
        self.title = title
        self.canvas = canvas
        # The colour around the pictures of the previews.
        self.backdrop = backdrop
        self.scenes = scenes
