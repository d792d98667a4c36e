"""The GIF stickers the local back end's Giphy stand-in serves: small
animations with a see-through background, each with a title and the tags a
search looks through. Each draws itself at time t on its own size."""

import math
import random

from shapes import HEART, SPARKLE, STAR, TAU, bump, circle, ease_out, place, text, wave

FRAMES = 12
FPS = 10

INK = "#2a1d5c"


def _burst(cx, cy, r, rays, colour, turn):
    """A zigzag starburst behind words."""
    corners = []
    for i in range(rays * 2):
        radius = r if i % 2 == 0 else r * 0.72
        angle = TAU * (i / (rays * 2) + turn)
        corners.append(f"{cx + radius * math.cos(angle):.1f} {cy + radius * math.sin(angle):.1f}")
    return f'<path d="M{" L".join(corners)} Z" fill="{colour}" stroke="#ffffff" stroke-width="6" stroke-linejoin="round"/>'


def love(t, w, h):
    s = 1 + 0.16 * bump(t, 0.2, 0.18) + 0.1 * bump(t, 0.5, 0.15)
    return (place(HEART, w / 2, h * 0.47, w * 0.36 * s, "#ff2d55", stroke_width=0.08)
            + text(w / 2, h * 0.86, 46, "LOVE", "#ffffff"))


def wow(t, w, h):
    return (_burst(w / 2, h / 2, w * 0.44 * (1 + 0.05 * wave(t, 2)), 12, "#ffd23c", t / 12)
            + text(w / 2, h / 2, 92 * (1 + 0.08 * wave(t, 2)), "WOW", "#ff3d6e", outline=INK, rotate=-8))


def gg(t, w, h):
    parts = [text(w / 2, h / 2, 150, "GG", "#3ddc97", rotate=-6 + 6 * wave(t))]
    for k in range(3):
        glow = 0.5 + 0.5 * wave(t, 1, k / 3)
        parts.append(place(SPARKLE, w * (0.18 + 0.32 * k), h * (0.2 + 0.55 * (k % 2)), 22 * (0.5 + glow),
                           "#fff4c2", stroke=None, opacity=0.3 + 0.7 * glow))
    return "".join(parts)


def lol(t, w, h):
    parts = []
    for k, letter in enumerate("LOL"):
        lift = 28 * max(0.0, wave(t, 1, -k / 3))
        parts.append(text(w * (0.24 + 0.26 * k), h * 0.56 - lift, 110, letter, ["#ffd23c", "#ff7a3d", "#ffd23c"][k]))
    return "".join(parts)


def thanks(t, w, h):
    s = 1 + 0.2 * bump(t, 0.3, 0.2)
    return (text(w * 0.44, h * 0.5, 62, "THANK YOU", "#ffffff", outline="#d81b60")
            + place(HEART, w * 0.9, h * 0.32, 26 * s, "#ff2d55", stroke_width=0.12))


def brb(t, w, h):
    angle = TAU * t - math.pi / 2
    cx, cy, r = w / 2, h * 0.36, w * 0.2
    return (circle(cx, cy, r, fill="#ffffff", stroke=INK, width=10)
            + f'<line x1="{cx:.1f}" y1="{cy:.1f}" x2="{cx + 0.8 * r * math.cos(angle):.1f}" '
              f'y2="{cy + 0.8 * r * math.sin(angle):.1f}" stroke="#ff2d55" stroke-width="9" stroke-linecap="round"/>'
            + f'<line x1="{cx:.1f}" y1="{cy:.1f}" x2="{cx:.1f}" y2="{cy - 0.5 * r:.1f}" stroke="{INK}" '
              f'stroke-width="11" stroke-linecap="round"/>'
            + text(w / 2, h * 0.8, 84, "BRB", "#3da5ff"))


def live(t, w, h):
    on = 1.0 if t < 0.5 else 0.25
    return (f'<rect x="{w * 0.08:.0f}" y="{h * 0.2:.0f}" width="{w * 0.84:.0f}" height="{h * 0.6:.0f}" rx="{h * 0.3:.0f}" '
            f'fill="#e8173f" stroke="#ffffff" stroke-width="8"/>'
            + circle(w * 0.24, h / 2, h * 0.12, fill="#ffffff", opacity=on)
            + text(w * 0.58, h / 2, 86, "LIVE", "#ffffff", outline="#e8173f", outline_width=0.1))


def star(t, w, h):
    return (circle(w / 2, h / 2, w * 0.42, fill="#fff1b0", opacity=0.25 + 0.1 * wave(t, 2))
            + place(STAR, w / 2, h / 2, w * 0.4, "#ffd23c", stroke_width=0.07, rotate=72 * t)
            + place(STAR, w / 2, h / 2, w * 0.18, "#ffb020", stroke=None, rotate=72 * t))


def fire(t, w, h):
    flick = wave(t, 3)
    tip = h * (0.08 + 0.04 * flick)
    outer = (f'M{w * 0.5:.1f} {tip:.1f} C{w * 0.72:.1f} {h * 0.3:.1f} {w * 0.86:.1f} {h * 0.55:.1f} '
             f'{w * 0.8:.1f} {h * 0.72:.1f} C{w * 0.74:.1f} {h * 0.92:.1f} {w * 0.26:.1f} {h * 0.92:.1f} '
             f'{w * 0.2:.1f} {h * 0.72:.1f} C{w * 0.14:.1f} {h * 0.52:.1f} {w * (0.34 + 0.03 * flick):.1f} '
             f'{h * 0.42:.1f} {w * 0.5:.1f} {tip:.1f} Z')
    inner_tip = h * (0.4 - 0.04 * wave(t, 3, 0.3))
    inner = (f'M{w * 0.5:.1f} {inner_tip:.1f} C{w * 0.64:.1f} {h * 0.52:.1f} {w * 0.7:.1f} {h * 0.68:.1f} '
             f'{w * 0.62:.1f} {h * 0.8:.1f} C{w * 0.56:.1f} {h * 0.88:.1f} {w * 0.44:.1f} {h * 0.88:.1f} '
             f'{w * 0.38:.1f} {h * 0.8:.1f} C{w * 0.3:.1f} {h * 0.68:.1f} {w * 0.38:.1f} {h * 0.54:.1f} '
             f'{w * 0.5:.1f} {inner_tip:.1f} Z')
    return (f'<path d="{outer}" fill="#ff5a1f" stroke="#ffffff" stroke-width="8" stroke-linejoin="round"/>'
            f'<path d="{inner}" fill="#ffd23c"/>')


def check(t, w, h):
    p = ease_out(t / 0.6)
    length = 330
    return (circle(w / 2, h / 2, w * 0.42, fill="#3ddc97", stroke="#ffffff", width=10)
            + f'<path d="M{w * 0.28:.0f} {h * 0.52:.0f} L{w * 0.44:.0f} {h * 0.68:.0f} L{w * 0.74:.0f} {h * 0.36:.0f}" '
              f'fill="none" stroke="#ffffff" stroke-width="30" stroke-linecap="round" stroke-linejoin="round" '
              f'stroke-dasharray="{length}" stroke-dashoffset="{length * (1 - p):.1f}"/>')


def zap(t, w, h):
    flash = 1.0 if (t < 0.1 or 0.2 <= t < 0.3) else 0.55
    bolt = (f"M{w * 0.58:.0f} {h * 0.04:.0f} L{w * 0.22:.0f} {h * 0.56:.0f} L{w * 0.48:.0f} {h * 0.56:.0f} "
            f"L{w * 0.38:.0f} {h * 0.96:.0f} L{w * 0.8:.0f} {h * 0.4:.0f} L{w * 0.54:.0f} {h * 0.4:.0f} Z")
    return (circle(w / 2, h / 2, w * 0.44, fill="#fff6a8", opacity=0.35 * flash)
            + f'<path d="{bolt}" fill="#ffd23c" stroke="#ffffff" stroke-width="9" stroke-linejoin="round" '
              f'opacity="{0.45 + 0.55 * flash:.2f}"/>')


def _note(x, y, size, colour):
    return (f'<ellipse cx="{x:.1f}" cy="{y:.1f}" rx="{size * 0.34:.1f}" ry="{size * 0.25:.1f}" '
            f'transform="rotate(-20 {x:.1f} {y:.1f})" fill="{colour}" stroke="#ffffff" stroke-width="5"/>'
            f'<rect x="{x + size * 0.24:.1f}" y="{y - size:.1f}" width="{size * 0.09:.1f}" height="{size:.1f}" '
            f'fill="{colour}"/>')


def music(t, w, h):
    return (_note(w * 0.34, h * 0.62 + 16 * wave(t), 110, "#b36bff")
            + _note(w * 0.66, h * 0.54 + 16 * wave(t, 1, 0.5), 96, "#3da5ff"))


def crown(t, w, h):
    body = (f"M{w * 0.14:.0f} {h * 0.72:.0f} L{w * 0.1:.0f} {h * 0.3:.0f} L{w * 0.32:.0f} {h * 0.5:.0f} "
            f"L{w * 0.5:.0f} {h * 0.2:.0f} L{w * 0.68:.0f} {h * 0.5:.0f} L{w * 0.9:.0f} {h * 0.3:.0f} "
            f"L{w * 0.86:.0f} {h * 0.72:.0f} Z")
    parts = [f'<path d="{body}" fill="#ffd23c" stroke="#ffffff" stroke-width="9" stroke-linejoin="round"/>',
             f'<rect x="{w * 0.14:.0f}" y="{h * 0.72:.0f}" width="{w * 0.72:.0f}" height="{h * 0.1:.0f}" '
             f'fill="#ffb020" stroke="#ffffff" stroke-width="6"/>']
    for k, (x, colour) in enumerate(((0.3, "#ff2d55"), (0.5, "#3da5ff"), (0.7, "#3ddc97"))):
        parts.append(circle(w * x, h * 0.62, 18, fill=colour, stroke="#ffffff", width=4))
        glint = bump(t, k / 3, 0.15)
        parts.append(place(SPARKLE, w * x + 10, h * 0.62 - 12, 18 * glint, "#ffffff", stroke=None))
    return "".join(parts)


def trophy(t, w, h):
    cup = (f"M{w * 0.28:.0f} {h * 0.14:.0f} L{w * 0.72:.0f} {h * 0.14:.0f} C{w * 0.72:.0f} {h * 0.5:.0f} "
           f"{w * 0.62:.0f} {h * 0.58:.0f} {w * 0.5:.0f} {h * 0.6:.0f} C{w * 0.38:.0f} {h * 0.58:.0f} "
           f"{w * 0.28:.0f} {h * 0.5:.0f} {w * 0.28:.0f} {h * 0.14:.0f} Z")
    shine_x = w * (0.2 + 0.7 * ((t * 1.0) % 1.0))
    return (f'<path d="M{w * 0.28:.0f} {h * 0.2:.0f} C{w * 0.12:.0f} {h * 0.2:.0f} {w * 0.12:.0f} {h * 0.42:.0f} '
            f'{w * 0.32:.0f} {h * 0.44:.0f} M{w * 0.72:.0f} {h * 0.2:.0f} C{w * 0.88:.0f} {h * 0.2:.0f} '
            f'{w * 0.88:.0f} {h * 0.42:.0f} {w * 0.68:.0f} {h * 0.44:.0f}" fill="none" stroke="#ffb020" stroke-width="14"/>'
            f'<path d="{cup}" fill="#ffd23c" stroke="#ffffff" stroke-width="8" stroke-linejoin="round"/>'
            f'<rect x="{w * 0.45:.0f}" y="{h * 0.6:.0f}" width="{w * 0.1:.0f}" height="{h * 0.14:.0f}" fill="#ffb020"/>'
            f'<rect x="{w * 0.3:.0f}" y="{h * 0.74:.0f}" width="{w * 0.4:.0f}" height="{h * 0.1:.0f}" rx="8" '
            f'fill="#8a5a2b" stroke="#ffffff" stroke-width="6"/>'
            + place(SPARKLE, shine_x, h * 0.3, 26, "#ffffff", stroke=None, opacity=0.9))


def rocket(t, w, h):
    dy = 14 * wave(t, 2)
    cx, top = w / 2, h * 0.08 + dy
    body = (f"M{cx:.0f} {top:.0f} C{cx + 70:.0f} {top + 70:.0f} {cx + 62:.0f} {top + 160:.0f} {cx + 44:.0f} {top + 200:.0f} "
            f"L{cx - 44:.0f} {top + 200:.0f} C{cx - 62:.0f} {top + 160:.0f} {cx - 70:.0f} {top + 70:.0f} {cx:.0f} {top:.0f} Z")
    flame = 40 + 18 * wave(t, 4)
    return (f'<path d="M{cx - 30:.0f} {top + 200:.0f} L{cx:.0f} {top + 200 + flame:.0f} L{cx + 30:.0f} {top + 200:.0f} Z" '
            f'fill="#ff8a3d" stroke="#ffd23c" stroke-width="6"/>'
            f'<path d="M{cx - 44:.0f} {top + 150:.0f} L{cx - 80:.0f} {top + 210:.0f} L{cx - 40:.0f} {top + 200:.0f} Z '
            f'M{cx + 44:.0f} {top + 150:.0f} L{cx + 80:.0f} {top + 210:.0f} L{cx + 40:.0f} {top + 200:.0f} Z" '
            f'fill="#e8173f" stroke="#ffffff" stroke-width="5"/>'
            f'<path d="{body}" fill="#f2f4ff" stroke="{INK}" stroke-width="7"/>'
            + circle(cx, top + 90, 22, fill="#3da5ff", stroke=INK, width=6))


def party(t, w, h):
    rnd = random.Random(16)
    parts = [f'<path d="M{w * 0.16:.0f} {h * 0.9:.0f} L{w * 0.36:.0f} {h * 0.44:.0f} L{w * 0.6:.0f} {h * 0.68:.0f} Z" '
             f'fill="#b36bff" stroke="#ffffff" stroke-width="8" stroke-linejoin="round"/>']
    p = ease_out(t / 0.7)
    for k in range(14):
        angle = -math.pi / 4 + rnd.uniform(-0.7, 0.7)
        reach = rnd.uniform(0.3, 0.55) * w * p
        x = w * 0.48 + reach * math.cos(angle)
        y = h * 0.56 + reach * math.sin(angle) + 40 * p * p
        colour = ["#ff2d55", "#ffd23c", "#3ddc97", "#3da5ff"][k % 4]
        parts.append(f'<rect x="{x - 8:.1f}" y="{y - 4:.1f}" width="16" height="8" fill="{colour}" '
                     f'transform="rotate({360 * t + k * 40:.0f} {x:.1f} {y:.1f})" opacity="{1 - max(0.0, t - 0.7) / 0.3:.2f}"/>')
    return "".join(parts)


def sun(t, w, h):
    cx, cy = w / 2, h / 2
    rays = []
    for k in range(12):
        angle = TAU * (k / 12 + t / 12)
        rays.append(f'<line x1="{cx + 0.3 * w * math.cos(angle):.1f}" y1="{cy + 0.3 * w * math.sin(angle):.1f}" '
                    f'x2="{cx + 0.45 * w * math.cos(angle):.1f}" y2="{cy + 0.45 * w * math.sin(angle):.1f}" '
                    f'stroke="#ffb020" stroke-width="16" stroke-linecap="round"/>')
    return "".join(rays) + circle(cx, cy, w * 0.24, fill="#ffd23c", stroke="#ffffff", width=9)


def moon(t, w, h):
    crescent = (f'<path d="M{w * 0.58:.0f} {h * 0.12:.0f} A{w * 0.36:.0f} {w * 0.36:.0f} 0 1 0 {w * 0.86:.0f} {h * 0.72:.0f} '
                f'A{w * 0.3:.0f} {w * 0.3:.0f} 0 1 1 {w * 0.58:.0f} {h * 0.12:.0f} Z" fill="#ffe99a" '
                f'stroke="#ffffff" stroke-width="8" stroke-linejoin="round"/>')
    parts = [crescent]
    for k, (x, y) in enumerate(((0.78, 0.22), (0.88, 0.46), (0.66, 0.38))):
        glow = 0.5 + 0.5 * wave(t, 1, k / 3)
        parts.append(place(STAR, w * x, h * y, 16 * (0.6 + 0.6 * glow), "#ffffff", stroke=None, opacity=0.4 + 0.6 * glow))
    return "".join(parts)


def rainbow(t, w, h):
    # Never empty: a first frame is what a still of the sticker shows.
    p = ease_out(0.2 + t / 0.6)
    parts = []
    for k, colour in enumerate(("#ff2d55", "#ff8a3d", "#ffd23c", "#3ddc97", "#3da5ff", "#b36bff")):
        r = w * (0.44 - 0.05 * k)
        length = math.pi * r
        parts.append(f'<path d="M{w / 2 - r:.1f} {h * 0.8:.1f} A{r:.1f} {r:.1f} 0 0 1 {w / 2 + r:.1f} {h * 0.8:.1f}" '
                     f'fill="none" stroke="{colour}" stroke-width="{w * 0.05:.1f}" '
                     f'stroke-dasharray="{length:.1f}" stroke-dashoffset="{length * (1 - p):.1f}"/>')
    return "".join(parts)


def ghost(t, w, h):
    dy = 16 * wave(t)
    top = h * 0.14 + dy
    body = (f"M{w * 0.22:.0f} {top + 250:.0f} L{w * 0.22:.0f} {top + 110:.0f} "
            f"A{w * 0.28:.0f} {w * 0.28:.0f} 0 0 1 {w * 0.78:.0f} {top + 110:.0f} L{w * 0.78:.0f} {top + 250:.0f} "
            f"L{w * 0.69:.0f} {top + 225:.0f} L{w * 0.6:.0f} {top + 250:.0f} L{w * 0.5:.0f} {top + 225:.0f} "
            f"L{w * 0.4:.0f} {top + 250:.0f} L{w * 0.31:.0f} {top + 225:.0f} Z")
    blink = 0.15 if 0.45 < t < 0.55 else 1.0
    return (f'<path d="{body}" fill="#f2f4ff" stroke="{INK}" stroke-width="8" stroke-linejoin="round"/>'
            f'<ellipse cx="{w * 0.4:.0f}" cy="{top + 110:.0f}" rx="14" ry="{20 * blink:.1f}" fill="{INK}"/>'
            f'<ellipse cx="{w * 0.6:.0f}" cy="{top + 110:.0f}" rx="14" ry="{20 * blink:.1f}" fill="{INK}"/>'
            + text(w * 0.5, top + 175, 40, "BOO", "#b36bff", outline="#f2f4ff", outline_width=3))


def _face(w, h, colour):
    return circle(w / 2, h / 2, w * 0.42, fill=colour, stroke="#ffffff", width=10)


def smile(t, w, h):
    blink = 0.12 if 0.6 < t < 0.7 else 1.0
    return (_face(w, h, "#ffd23c")
            + f'<ellipse cx="{w * 0.38:.0f}" cy="{h * 0.4:.0f}" rx="16" ry="{26 * blink:.1f}" fill="{INK}"/>'
              f'<ellipse cx="{w * 0.62:.0f}" cy="{h * 0.4:.0f}" rx="16" ry="{26 * blink:.1f}" fill="{INK}"/>'
              f'<path d="M{w * 0.3:.0f} {h * 0.58:.0f} Q{w * 0.5:.0f} {h * (0.8 + 0.03 * wave(t)):.0f} {w * 0.7:.0f} {h * 0.58:.0f}" '
              f'fill="none" stroke="{INK}" stroke-width="14" stroke-linecap="round"/>')


def sad(t, w, h):
    drop = (t % 1.0) * h * 0.3
    return (_face(w, h, "#8fc8ff")
            + circle(w * 0.38, h * 0.42, 15, fill=INK) + circle(w * 0.62, h * 0.42, 15, fill=INK)
            + f'<path d="M{w * 0.34:.0f} {h * 0.72:.0f} Q{w * 0.5:.0f} {h * 0.58:.0f} {w * 0.66:.0f} {h * 0.72:.0f}" '
              f'fill="none" stroke="{INK}" stroke-width="14" stroke-linecap="round"/>'
            + f'<path d="M{w * 0.36:.0f} {h * 0.5 + drop:.0f} q-12 22 0 30 q12 -8 0 -30 Z" fill="#3da5ff" '
              f'stroke="#ffffff" stroke-width="4" opacity="{1 - t:.2f}"/>')


def question(t, w, h):
    lift = 30 * abs(wave(t, 1))
    return text(w / 2, h * 0.5 - lift, 230, "?", "#3da5ff", rotate=10 * wave(t))


def hi(t, w, h):
    return (text(w / 2, h * 0.5, 150, "HI!", "#ffd23c", rotate=14 * wave(t, 2))
            + place(SPARKLE, w * 0.84, h * 0.22, 24 * (0.6 + 0.4 * wave(t, 2)), "#ffffff", stroke=None))


def nice(t, w, h):
    parts = [text(w / 2, h / 2, 96, "NICE", "#3ddc97", rotate=-4)]
    for k, (x, y) in enumerate(((0.14, 0.2), (0.88, 0.28), (0.8, 0.82))):
        glow = 0.5 + 0.5 * wave(t, 1, k / 3)
        parts.append(place(STAR, w * x, h * y, 20 * (0.5 + glow), "#ffd23c", stroke_width=0.12))
    return "".join(parts)


def welcome(t, w, h):
    sway = 3 * wave(t)
    return (f'<rect x="{w * 0.05:.0f}" y="{h * 0.18:.0f}" width="{w * 0.9:.0f}" height="{h * 0.64:.0f}" rx="24" '
            f'fill="#3da5ff" stroke="#ffffff" stroke-width="8" transform="rotate({sway:.2f} {w / 2:.0f} {h / 2:.0f})"/>'
            + text(w / 2, h / 2, 64, "WELCOME", "#ffffff", outline=INK, rotate=sway))


def gift(t, w, h):
    lift = 40 * bump(t, 0.5, 0.3)
    return (f'<rect x="{w * 0.2:.0f}" y="{h * 0.42:.0f}" width="{w * 0.6:.0f}" height="{h * 0.46:.0f}" fill="#ff2d55" '
            f'stroke="#ffffff" stroke-width="8"/>'
            f'<rect x="{w * 0.46:.0f}" y="{h * 0.42:.0f}" width="{w * 0.08:.0f}" height="{h * 0.46:.0f}" fill="#ffd23c"/>'
            f'<g transform="translate(0 {-lift:.1f})"><rect x="{w * 0.15:.0f}" y="{h * 0.3:.0f}" width="{w * 0.7:.0f}" '
            f'height="{h * 0.13:.0f}" fill="#ff5f82" stroke="#ffffff" stroke-width="8"/>'
            f'<rect x="{w * 0.46:.0f}" y="{h * 0.3:.0f}" width="{w * 0.08:.0f}" height="{h * 0.13:.0f}" fill="#ffd23c"/></g>'
            + place(SPARKLE, w / 2, h * 0.26 - lift, 30 * bump(t, 0.5, 0.3), "#fff4c2", stroke=None))


def bravo(t, w, h):
    parts = [text(w / 2, h / 2, 80, "BRAVO!", "#ff8a3d", rotate=-3 + 3 * wave(t, 2))]
    for k in range(4):
        angle = TAU * (k / 4 + t / 4)
        parts.append(place(STAR, w / 2 + w * 0.42 * math.cos(angle), h / 2 + h * 0.36 * math.sin(angle), 16,
                           "#ffd23c", stroke_width=0.14))
    return "".join(parts)


SQUARE = (320, 320)
WIDE = (400, 240)
BANNER = (400, 200)

# (id, title, tags, size, drawing), in trending order.
STICKERS = [
    ("velto-love", "Love", ["love", "heart", "like"], SQUARE, love),
    ("velto-wow", "Wow", ["wow", "amazing", "omg", "surprise"], SQUARE, wow),
    ("velto-gg", "GG", ["gg", "good game", "win", "game"], SQUARE, gg),
    ("velto-lol", "LOL", ["lol", "laugh", "funny", "haha"], WIDE, lol),
    ("velto-thanks", "Thank you", ["thanks", "thank you", "grateful", "ty"], BANNER, thanks),
    ("velto-brb", "Be right back", ["brb", "be right back", "break", "away"], SQUARE, brb),
    ("velto-live", "Live", ["live", "on air", "stream", "streaming"], BANNER, live),
    ("velto-star", "Star", ["star", "favourite", "shine"], SQUARE, star),
    ("velto-fire", "Fire", ["fire", "hot", "lit", "flame"], SQUARE, fire),
    ("velto-check", "Done", ["ok", "done", "yes", "check"], SQUARE, check),
    ("velto-zap", "Zap", ["lightning", "zap", "power", "energy"], SQUARE, zap),
    ("velto-music", "Music", ["music", "song", "dance", "notes"], SQUARE, music),
    ("velto-crown", "Crown", ["crown", "king", "queen", "winner"], SQUARE, crown),
    ("velto-trophy", "Trophy", ["trophy", "champion", "winner", "cup"], SQUARE, trophy),
    ("velto-rocket", "Rocket", ["rocket", "launch", "hype", "space"], SQUARE, rocket),
    ("velto-party", "Party", ["party", "celebrate", "confetti", "yay"], SQUARE, party),
    ("velto-sun", "Good morning", ["sun", "sunny", "morning"], SQUARE, sun),
    ("velto-moon", "Good night", ["moon", "night", "sleep"], SQUARE, moon),
    ("velto-rainbow", "Rainbow", ["rainbow", "happy", "colours"], SQUARE, rainbow),
    ("velto-ghost", "Boo", ["ghost", "boo", "spooky"], SQUARE, ghost),
    ("velto-smile", "Smile", ["smile", "happy", "face"], SQUARE, smile),
    ("velto-sad", "Sad", ["sad", "cry", "tears", "sorry"], SQUARE, sad),
    ("velto-question", "Huh?", ["question", "what", "huh", "confused"], SQUARE, question),
    ("velto-hi", "Hi!", ["hi", "hello", "hey", "wave"], SQUARE, hi),
    ("velto-nice", "Nice", ["nice", "good", "great", "cool"], WIDE, nice),
    ("velto-welcome", "Welcome", ["welcome", "hello", "join"], BANNER, welcome),
    ("velto-gift", "Gift", ["gift", "present", "birthday"], SQUARE, gift),
    ("velto-bravo", "Bravo", ["bravo", "applause", "clap", "well done"], WIDE, bravo),
]

PREVIEW_WIDTH = 200
