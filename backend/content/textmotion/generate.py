"""The text-motion templates (category "textTemplatePC"): their list with the
look each template starts with, an animated thumbnail per template and
language, and the backdrop pictures of the full-screen templates. The page
that animates them ships with the text-motion module
(plugins/source/velto-text-template-source/data/web); the thumbnails here
draw the same motions."""

import math
import sys
from pathlib import Path
from xml.sax.saxutils import escape

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "common"))
import vtocontent  # noqa: E402

CATEGORY = "textTemplatePC"
THUMB_W, THUMB_H = 256, 144
THUMB_FRAMES, THUMB_FPS = 30, 12
LANGUAGES = ["en", "ko"]
PALETTE = ["#FFFFFF", "#111111", "#F5D742", "#1F7AE0", "#E83E8C", "#39FF88", "#FF7A30"]
SANS = {"en": ("Open Sans", "Bold"), "ko": ("NanumSquare", "Bold")}
MONO = {"en": ("DejaVu Sans Mono", "Bold"), "ko": ("NanumGothicCoding", "Bold")}

# Tab 0 holds lower thirds, tab 1 the templates that fill the canvas.
GROUPS = ["TITLE", "SCREEN SAVER"]

TEMPLATES = [
    {"id": 1600, "title": "AflowingTitle", "group": "TITLE",
     "text": {"en": ("VeltoCast Live", "Streaming tonight at 8 pm"), "ko": ("벨토캐스트 라이브", "오늘 밤 8시 방송")},
     "font": SANS, "size": 40, "align": "left", "color": "#FFFFFF",
     "background": ("#1F7AE0", 100, True), "outline": ("#000000", 1, False), "repeat": True, "speed": 50},
    {"id": 1601, "title": "SlideBar", "group": "TITLE",
     "text": {"en": ("Breaking news", "More in a moment"), "ko": ("속보", "잠시 후 자세히 전해 드립니다")},
     "font": SANS, "size": 36, "align": "left", "color": "#111111",
     "background": ("#F5D742", 100, True), "outline": ("#000000", 1, False), "repeat": True, "speed": 50},
    {"id": 1602, "title": "Typewriter", "group": "TITLE",
     "text": {"en": ("Hello, chat!", ""), "ko": ("안녕하세요, 여러분!", "")},
     "font": MONO, "size": 36, "align": "center", "color": "#39FF88",
     "background": ("#000000", 60, True), "outline": ("#000000", 1, False), "repeat": True, "speed": 50},
    {"id": 1603, "title": "PopBadge", "group": "TITLE",
     "text": {"en": ("Follow for more", ""), "ko": ("팔로우 해 주세요", "")},
     "font": SANS, "size": 34, "align": "center", "color": "#FFFFFF",
     "background": ("#E83E8C", 100, True), "outline": ("#000000", 1, False), "repeat": True, "speed": 50},
    {"id": 1700, "title": "StartingSoon", "group": "SCREEN SAVER", "picture": "starting_soon",
     "text": {"en": ("Starting soon", "Grab a drink, we begin in a minute"),
              "ko": ("곧 시작합니다", "잠시만 기다려 주세요")},
     "font": SANS, "size": 72, "align": "center", "color": "#FFFFFF",
     "background": ("#000000", 40, False), "outline": ("#1B1446", 2, True), "repeat": True, "speed": 50},
    {"id": 1701, "title": "BeRightBack", "group": "SCREEN SAVER", "picture": "be_right_back",
     "text": {"en": ("Be right back", "Don't go anywhere"), "ko": ("곧 돌아올게요", "자리를 잠시 비웠어요")},
     "font": SANS, "size": 72, "align": "center", "color": "#FFE9A8",
     "background": ("#000000", 40, False), "outline": ("#3A1A08", 2, True), "repeat": True, "speed": 50},
]


def clamp(value, low=0.0, high=1.0):
    return max(low, min(high, value))


def ease_out(x):
    x = clamp(x)
    return 1 - (1 - x) ** 3


def phase(t, start, end):
    """Where t is between start and end, 0 to 1 and eased."""
    return ease_out((t - start) / (end - start))


def text_el(x, y, text, size, fill, family, anchor="start", weight="bold", opacity=1.0, extra=""):
    return (f'<text x="{x:.1f}" y="{y:.1f}" font-family="{family}" font-weight="{weight}" '
            f'font-size="{size}" fill="{fill}" fill-opacity="{opacity:.3f}" text-anchor="{anchor}" {extra}>'
            f'{escape(text)}</text>')


def scene_backdrop():
    # A dim studio scene behind the lower thirds, so the tile reads as a preview.
    return ('<defs><linearGradient id="scene" x1="0" y1="0" x2="1" y2="1">'
            '<stop offset="0" stop-color="#2B3040"/><stop offset="1" stop-color="#141519"/></linearGradient></defs>'
            f'<rect width="{THUMB_W}" height="{THUMB_H}" fill="url(#scene)"/>'
            '<circle cx="200" cy="40" r="26" fill="#3A4156"/><rect x="176" y="66" width="48" height="30" rx="12" '
            'fill="#3A4156"/>')


def svg(body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{THUMB_W}" height="{THUMB_H}" '
            f'viewBox="0 0 {THUMB_W} {THUMB_H}">{body}</svg>')


# The thumbnails: each template's motion at time t of its loop (0 to 1),
# drawn at the tile's size.

def draw_aflowing(tpl, lang, t):
    title, sub = tpl["text"][lang]
    family = tpl["font"][lang][0]
    grow = phase(t, 0.0, 0.22) - phase(t, 0.84, 1.0)
    text_in = phase(t, 0.12, 0.36) - phase(t, 0.80, 0.94)
    sub_in = phase(t, 0.28, 0.46) - phase(t, 0.78, 0.9)
    width = 200 * grow
    body = scene_backdrop()
    body += '<clipPath id="bar"><rect x="14" y="92" width="%.1f" height="40"/></clipPath>' % width
    body += f'<rect x="14" y="92" width="{width:.1f}" height="26" fill="{tpl["background"][0]}"/>'
    body += f'<rect x="14" y="118" width="{width * 0.75:.1f}" height="14" fill="#0E1A30" fill-opacity="0.85"/>'
    body += f'<rect x="10" y="92" width="{4 * grow:.1f}" height="40" fill="#FFFFFF"/>'
    body += '<g clip-path="url(#bar)">'
    body += text_el(22 - 60 * (1 - text_in), 111, title, 17, tpl["color"], family, opacity=clamp(text_in * 1.5))
    body += text_el(22, 129, sub, 9, "#DDE6F5", family, opacity=sub_in, weight="normal")
    body += '</g>'
    return svg(body)


def draw_slidebar(tpl, lang, t):
    title, sub = tpl["text"][lang]
    family = tpl["font"][lang][0]
    wipe = phase(t, 0.0, 0.2) - phase(t, 0.86, 1.0)
    rise = phase(t, 0.14, 0.34) - phase(t, 0.82, 0.92)
    sub_in = phase(t, 0.3, 0.46) - phase(t, 0.8, 0.9)
    body = scene_backdrop()
    body += '<clipPath id="box"><rect x="12" y="90" width="%.1f" height="26"/></clipPath>' % (170 * wipe)
    body += f'<rect x="12" y="90" width="{170 * wipe:.1f}" height="26" fill="{tpl["background"][0]}"/>'
    body += f'<rect x="12" y="116" width="{140 * sub_in:.1f}" height="16" fill="#111111"/>'
    body += f'<g clip-path="url(#box)">{text_el(20, 109 + 22 * (1 - rise), title, 16, tpl["color"], family)}</g>'
    body += text_el(20, 128, sub, 9, "#F5D742", family, opacity=sub_in, weight="normal")
    return svg(body)


def draw_typewriter(tpl, lang, t):
    title = tpl["text"][lang][0]
    family = tpl["font"][lang][0]
    box = phase(t, 0.0, 0.08) - phase(t, 0.84, 1.0)
    shown = int(round(len(title) * clamp((t - 0.08) / 0.4)))
    caret = "" if int(t * THUMB_FRAMES / 4) % 2 else "▌"
    body = scene_backdrop()
    body += f'<rect x="{128 - 110 * box:.1f}" y="96" width="{220 * box:.1f}" height="32" rx="4" fill="#000000" ' \
            'fill-opacity="0.6"/>'
    body += text_el(128, 118, title[:shown] + caret, 15, tpl["color"], family, anchor="middle")
    return svg(body)


def draw_popbadge(tpl, lang, t):
    title = tpl["text"][lang][0]
    family = tpl["font"][lang][0]
    pop = clamp(t / 0.22)
    scale = 1.18 * math.sin(pop / 0.7 * math.pi / 2) if pop < 0.7 else 1 + 0.18 * (1 - pop) / 0.3
    if t > 0.22:
        scale = 1 + 0.04 * math.sin((t - 0.22) * 6 * math.pi)
    if t > 0.88:
        scale *= 1 - phase(t, 0.88, 1.0)
    body = scene_backdrop()
    body += f'<g transform="translate(128 112) scale({scale:.3f})">'
    body += f'<rect x="-90" y="-17" width="180" height="34" rx="17" fill="{tpl["background"][0]}"/>'
    body += text_el(0, 6, title, 15, tpl["color"], family, anchor="middle")
    body += '</g>'
    return svg(body)


def draw_starting(tpl, lang, t):
    title, sub = tpl["text"][lang]
    family = tpl["font"][lang][0]
    appear = phase(t, 0.0, 0.2)
    pulse = 1 + 0.05 * math.sin(t * 2 * math.pi)
    body = f'<g transform="scale({THUMB_W / 1920})">{picture_starting_soon(t)}</g>'
    body += f'<g transform="translate(128 70) scale({pulse * appear:.3f})">'
    body += text_el(0, 0, title, 24, tpl["color"], family, anchor="middle",
                    extra=f'stroke="{tpl["outline"][0]}" stroke-width="1"')
    body += '</g>'
    body += text_el(128, 96, sub, 10, "#E6E1FF", family, anchor="middle", weight="normal",
                    opacity=phase(t, 0.15, 0.35))
    return svg(body)


def draw_brb(tpl, lang, t):
    title, sub = tpl["text"][lang]
    family = tpl["font"][lang][0]
    appear = phase(t, 0.0, 0.2)
    body = f'<g transform="scale({THUMB_W / 1920})">{picture_be_right_back(t)}</g>'
    body += text_el(128, 66, title, 24, tpl["color"], family, anchor="middle", opacity=appear,
                    extra=f'stroke="{tpl["outline"][0]}" stroke-width="1"')
    body += text_el(128, 86, sub, 10, "#FFF4D6", family, anchor="middle", weight="normal", opacity=appear)
    for i in range(3):
        hop = max(0.0, math.sin((t * 2 - i * 0.18) * 2 * math.pi))
        body += f'<circle cx="{112 + 16 * i}" cy="{108 - 8 * hop:.1f}" r="4" fill="{tpl["color"]}"/>'
    return svg(body)


def picture_starting_soon(t=0.0):
    """The backdrop of "StartingSoon" at 1920x1080 (t moves its rings in the thumbnail)."""
    rings = "".join(
        f'<circle cx="{960 + 620 * math.cos(a + t * 2 * math.pi / 3):.0f}" '
        f'cy="{540 + 300 * math.sin(a + t * 2 * math.pi / 3):.0f}" r="{r}" fill="none" stroke="#8C7BFF" '
        f'stroke-opacity="0.35" stroke-width="14"/>'
        for a, r in ((0.3, 120), (2.2, 80), (4.1, 160), (5.3, 60)))
    return ('<defs><radialGradient id="ss" cx="0.5" cy="0.45" r="0.75">'
            '<stop offset="0" stop-color="#3B2A8C"/><stop offset="1" stop-color="#0C0A24"/></radialGradient>'
            '</defs><rect width="1920" height="1080" fill="url(#ss)"/>'
            '<path d="M0 860 C 480 760 1440 980 1920 840 L1920 1080 L0 1080 Z" fill="#1B1446" fill-opacity="0.8"/>'
            + rings)


def picture_be_right_back(t=0.0):
    """The backdrop of "BeRightBack" at 1920x1080."""
    stripes = "".join(
        f'<rect x="{-400 + i * 260 + 260 * t:.0f}" y="-200" width="110" height="1600" fill="#FFFFFF" '
        f'fill-opacity="0.05" transform="rotate(20 960 540)"/>' for i in range(12))
    return ('<defs><linearGradient id="brb" x1="0" y1="0" x2="1" y2="1">'
            '<stop offset="0" stop-color="#E8733A"/><stop offset="1" stop-color="#6B1F3A"/></linearGradient>'
            '</defs><rect width="1920" height="1080" fill="url(#brb)"/>' + stripes
            + '<circle cx="1620" cy="220" r="90" fill="#FFE9A8" fill-opacity="0.3"/>')


DRAW = {"AflowingTitle": draw_aflowing, "SlideBar": draw_slidebar, "Typewriter": draw_typewriter,
        "PopBadge": draw_popbadge, "StartingSoon": draw_starting, "BeRightBack": draw_brb}
PICTURES = {"starting_soon": picture_starting_soon, "be_right_back": picture_be_right_back}


def color_entry(rgb, alpha, checked, display=True):
    return {"isDisplay": display, "isCheck": checked, "defaultColorRGBCode": rgb, "hasColorAplha": True,
            "colorAlpha": alpha, "defaultColorRGBCodeList": PALETTE}


def properties(tpl, base):
    texts = tpl["text"]
    media = {"thumbnail": {lang: {"size": None, "url": f"{base}/thumbnail/{lang}/TEXTMOTION_{tpl['id']}.gif"}
                           for lang in LANGUAGES},
             "preview": {lang: {"size": None, "url": None} for lang in LANGUAGES}}
    if "picture" in tpl:
        for lang in LANGUAGES:
            media["preview"][lang]["url"] = f"{base}/preview/{tpl['picture']}.zip"
    bg_rgb, bg_alpha, bg_on = tpl["background"]
    line_rgb, line_size, line_on = tpl["outline"]
    return {
        "mediaProperties": media,
        "diaplayDefaultText": {
            "defaultText1": {lang: texts[lang][0] for lang in LANGUAGES},
            "defaultText2": {lang: texts[lang][1] for lang in LANGUAGES},
        },
        "characterProperties": {
            "isDisplay": True,
            "font": {"isDisplay": True, "family": {lang: tpl["font"][lang][0] for lang in LANGUAGES},
                     "style": {lang: tpl["font"][lang][1] for lang in LANGUAGES}},
            "fontSize": {"isDisplay": True, "defaultSizePt": tpl["size"]},
            "boxSize": {"isDisplay": False},
            "horizontalAlignment": {"isDisplay": True, "alignmentStyle": tpl["align"]},
            "upCase": {"isDisplay": True, "style": "none"},
        },
        "colorProperties": {
            "isDisplay": True,
            "textColor": {"isDisplay": True, "defaultColorRGBCode": tpl["color"],
                          "defaultColorRGBCodeList": PALETTE, "hasColorAplha": True, "colorAlpha": 100},
            "BackgroudColor": color_entry(bg_rgb, bg_alpha, bg_on),
            "outLineColor": {"isCheck": line_on, "isDisplay": True, "defaultColorRGBCode": line_rgb,
                             "outLineSizePt": line_size},
        },
        "motionProperties": {"isDisplay": True, "isRepeat": tpl["repeat"], "defaultmotionSpeed": tpl["speed"]},
    }


def render_thumbnail(tpl, lang, out_path, scratch):
    frames = scratch / f"{tpl['id']}-{lang}"
    frames.mkdir(parents=True, exist_ok=True)
    for index in range(THUMB_FRAMES):
        (frames / f"{index + 1:03d}.svg").write_text(DRAW[tpl["title"]](tpl, lang, index / THUMB_FRAMES),
                                                     encoding="utf-8")
    # All frames of one thumbnail in one ffmpeg run, with a palette of its own.
    vtocontent.encode_frames(frames, "%03d.svg", THUMB_FPS, out_path,
                             "-vf", "split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse=dither=none",
                             "-loop", "0")


def main():
    root = vtocontent.out_dir()
    files = root / "files" / "textmotion"
    scratch = vtocontent.scratch_folder("textmotion")
    base = "{{base}}/content/textmotion"

    for tpl in TEMPLATES:
        for lang in LANGUAGES:
            render_thumbnail(tpl, lang, files / "thumbnail" / lang / f"TEXTMOTION_{tpl['id']}.gif", scratch)

    for name, draw in PICTURES.items():
        folder = scratch / "preview" / name
        vtocontent.render_svg(f'<svg xmlns="http://www.w3.org/2000/svg" width="1920" height="1080">{draw()}</svg>',
                              folder / f"{name}.png")
        vtocontent.zip_folder(folder, files / "preview" / f"{name}.zip")

    groups = []
    for group_id in GROUPS:
        items = [{"itemId": f"TEXTMOTION_{tpl['id']}", "version": 1, "title": tpl["title"],
                  "properties": properties(tpl, base)} for tpl in TEMPLATES if tpl["group"] == group_id]
        groups.append({"groupId": group_id, "items": items})
    vtocontent.write_json(root / "lists" / f"{CATEGORY}.json",
                          {"version": 1, "categoryId": CATEGORY, "groups": groups})
    vtocontent.write_text(root / "settings" / "10-resources.ini", "[resources]\nlist_url={{base}}/resources/list\n")


if __name__ == "__main__":
    main()
