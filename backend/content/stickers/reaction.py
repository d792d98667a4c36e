"""The reaction stickers: animated overlays drawn over the whole canvas,
see-through but for their motif. Each draws itself at time t on a canvas of
width x height (landscape 1920 x 1080, portrait 1080 x 1920)."""

import math
import random

from shapes import HEART, SPARKLE, STAR, TAU, bump, circle, ease_out, fade, place, wave

FRAMES = 20
FPS = 10

PINK = "#ff2d55"
ROSE = "#ff7aa2"
RED = "#e8173f"
GOLD = "#ffd23c"
AMBER = "#ffb020"


def _unit(w, h):
    return min(w, h)


def heartbeat(t, w, h):
    """One big heart beating twice a loop, a ring leaving it at each beat."""
    m = _unit(w, h)
    cx, cy = (0.78 * w, 0.66 * h) if w >= h else (0.72 * w, 0.74 * h)
    r = 0.15 * m
    beat = 0.22 * bump(t, 0.12, 0.09) + 0.14 * bump(t, 0.34, 0.08)
    parts = []
    for start in (0.12, 0.34):
        p = (t - start) % 1.0
        if p < 0.6:
            parts.append(circle(cx, cy, r * (1.15 + 1.1 * p), stroke=ROSE, width=0.035 * m,
                                opacity=0.7 * (1 - p / 0.6)))
    parts.append(place(HEART, cx, cy, r * (1 + beat), PINK, stroke_width=0.09))
    parts.append(f'<ellipse cx="{cx - 0.42 * r:.2f}" cy="{cy - 0.52 * r:.2f}" rx="{0.2 * r:.2f}" '
                 f'ry="{0.12 * r:.2f}" transform="rotate(-35 {cx - 0.42 * r:.2f} {cy - 0.52 * r:.2f})" '
                 f'fill="#ffffff" opacity="0.55"/>')
    for k in range(4):
        angle = TAU * (k / 4 + 0.125)
        glow = 0.5 + 0.5 * wave(t, 2, k / 4)
        parts.append(place(SPARKLE, cx + 1.55 * r * math.cos(angle), cy + 1.4 * r * math.sin(angle),
                           0.16 * r * (0.6 + 0.6 * glow), "#fff4c2", stroke=None, opacity=0.4 + 0.6 * glow))
    return "".join(parts)


def floating_hearts(t, w, h):
    """Hearts rising along the right edge, swaying."""
    m = _unit(w, h)
    rnd = random.Random(101)
    parts = []
    colours = [PINK, ROSE, RED]
    for k in range(8):
        phase = (t + k / 8) % 1.0
        x0 = w - 0.2 * m + rnd.uniform(-0.1, 0.1) * m
        size = 0.05 * m * rnd.uniform(0.7, 1.3)
        x = x0 + 0.035 * m * wave(phase, 1.5, k * 0.3)
        y = h * (1.08 - 0.95 * phase)
        parts.append(place(HEART, x, y, size, colours[k % 3], stroke_width=0.12, rotate=14 * wave(t, 1, k / 8),
                           opacity=fade(phase)))
    return "".join(parts)


def heart_burst(t, w, h):
    """A burst of hearts flying out of one point, once a loop."""
    m = _unit(w, h)
    cx, cy = 0.5 * w, 0.58 * h
    p = ease_out(t / 0.85)
    parts = []
    if t < 0.2:
        parts.append(circle(cx, cy, 0.2 * m * (t / 0.2), fill="#fff0f4", opacity=0.8 * (1 - t / 0.2)))
    for k in range(12):
        angle = TAU * k / 12 + 0.2
        reach = 0.36 * m * (0.85 + 0.15 * (k % 3)) * p
        size = 0.03 * m + 0.04 * m * p
        opacity = 1.0 if t < 0.5 else max(0.0, 1 - (t - 0.5) / 0.35)
        parts.append(place(HEART, cx + reach * math.cos(angle), cy + reach * math.sin(angle), size,
                           [PINK, ROSE, RED][k % 3], stroke_width=0.12, rotate=math.degrees(angle) + 90,
                           opacity=opacity))
    return "".join(parts)


def twinkle(t, w, h):
    """Stars scattered over the upper part, twinkling one after another."""
    m = _unit(w, h)
    rnd = random.Random(201)
    parts = []
    for k in range(12):
        x = rnd.uniform(0.06, 0.94) * w
        y = rnd.uniform(0.06, 0.42) * h
        size = rnd.uniform(0.025, 0.055) * m
        glow = 0.5 + 0.5 * wave(t, 1 + k % 2, k / 12)
        parts.append(circle(x, y, size * 1.6, fill="#fff6c8", opacity=0.25 * glow))
        parts.append(place(STAR, x, y, size * (0.6 + 0.5 * glow), GOLD, stroke_width=0.1,
                           rotate=20 * wave(t, 1, k / 7), opacity=0.35 + 0.65 * glow))
    return "".join(parts)


def shooting_star(t, w, h):
    """A star crossing the upper half with a trail behind it."""
    m = _unit(w, h)
    ax, ay, bx, by = 0.06 * w, 0.1 * h, 0.94 * w, 0.42 * h
    p = t / 0.8
    if p >= 1:
        return ""
    p = ease_out(p) * 0.85 + p * 0.15
    x, y = ax + (bx - ax) * p, ay + (by - ay) * p
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    tail = 0.4 * m * min(1.0, p * 4)
    r = 0.045 * m
    opacity = 1.0 if p < 0.85 else max(0.0, (1 - p) / 0.15)
    tx, ty = x - ux * tail, y - uy * tail
    nx, ny = -uy * r * 0.8, ux * r * 0.8
    trail = (f'<linearGradient id="trail" gradientUnits="userSpaceOnUse" x1="{x:.1f}" y1="{y:.1f}" '
             f'x2="{tx:.1f}" y2="{ty:.1f}"><stop offset="0" stop-color="#fff6c8" stop-opacity="0.95"/>'
             f'<stop offset="1" stop-color="#ffd23c" stop-opacity="0"/></linearGradient>')
    parts = [trail,
             f'<path d="M{x + nx:.1f} {y + ny:.1f} L{tx:.1f} {ty:.1f} L{x - nx:.1f} {y - ny:.1f} Z" '
             f'fill="url(#trail)" opacity="{opacity:.3f}"/>',
             place(STAR, x, y, r, GOLD, stroke_width=0.12, rotate=360 * t, opacity=opacity)]
    return "".join(parts)


def star_spin(t, w, h):
    """A big star spinning in a corner, sparkles circling it."""
    m = _unit(w, h)
    cx, cy = (0.2 * w, 0.7 * h) if w >= h else (0.28 * w, 0.8 * h)
    r = 0.12 * m
    parts = [circle(cx, cy, r * 1.35, fill="#fff1b0", opacity=0.18 + 0.1 * wave(t, 2)),
             place(STAR, cx, cy, r * (1 + 0.06 * wave(t, 2)), GOLD, stroke_width=0.08, rotate=72 * t),
             place(STAR, cx, cy, r * 0.45, AMBER, stroke=None, rotate=72 * t, opacity=0.8)]
    for k in range(6):
        angle = TAU * (t + k / 6)
        glow = 0.5 + 0.5 * wave(t, 3, k / 6)
        parts.append(place(SPARKLE, cx + 1.7 * r * math.cos(angle), cy + 1.7 * r * math.sin(angle),
                           0.22 * r * (0.6 + 0.5 * glow), "#ffffff", stroke=None, opacity=0.5 + 0.5 * glow))
    return "".join(parts)


def confetti(t, w, h):
    """Confetti falling over the whole canvas."""
    m = _unit(w, h)
    rnd = random.Random(301)
    colours = ["#ff2d55", "#ffd23c", "#3ddc97", "#3da5ff", "#b36bff", "#ff8a3d"]
    parts = []
    for k in range(44):
        phase = (t + rnd.random()) % 1.0
        x = rnd.uniform(0, 1) * w + 0.03 * m * wave(t, 1, rnd.random())
        y = -0.05 * h + 1.1 * h * phase
        flip = wave(t, rnd.choice([1, 2]), rnd.random())
        spin = 360 * t * rnd.choice([-1, 1]) + rnd.uniform(0, 360)
        size = rnd.uniform(0.009, 0.016) * m
        parts.append(f'<rect x="{-size:.2f}" y="{-size * 0.5:.2f}" width="{2 * size:.2f}" height="{size:.2f}" '
                     f'rx="{size * 0.2:.2f}" fill="{colours[k % len(colours)]}" '
                     f'transform="translate({x:.2f} {y:.2f}) rotate({spin:.1f}) scale({max(abs(flip), 0.15):.3f} 1)"/>')
    return "".join(parts)


def bubbles(t, w, h):
    """Bubbles rising and popping at the top."""
    m = _unit(w, h)
    rnd = random.Random(302)
    shine = ('<radialGradient id="bubble" cx="0.5" cy="0.5" r="0.5">'
             '<stop offset="0.6" stop-color="#bfe9ff" stop-opacity="0.08"/>'
             '<stop offset="0.92" stop-color="#e6f7ff" stop-opacity="0.7"/>'
             '<stop offset="1" stop-color="#ffffff" stop-opacity="0.95"/></radialGradient>')
    parts = [shine]
    for k in range(14):
        phase = (t + k / 14) % 1.0
        r = rnd.uniform(0.025, 0.06) * m
        x = rnd.uniform(0.05, 0.95) * w + 0.03 * m * wave(phase, 2, k / 5)
        y = h * (1.08 - 1.0 * phase)
        opacity = fade(phase, 0.1, 0.01)
        if phase > 0.86:
            pop = (phase - 0.86) / 0.14
            parts.append(circle(x, y, r * (1 + 0.8 * pop), stroke="#e6f7ff", width=0.006 * m,
                                opacity=0.9 * (1 - pop)))
            continue
        parts.append(circle(x, y, r, fill="url(#bubble)", opacity=opacity))
        parts.append(circle(x - 0.35 * r, y - 0.35 * r, 0.18 * r, fill="#ffffff", opacity=0.85 * opacity))
    return "".join(parts)


def fireworks(t, w, h):
    """Three bursts of sparks, one after another."""
    m = _unit(w, h)
    parts = []
    for cx, cy, colour, start in ((0.28, 0.3, GOLD, 0.0), (0.72, 0.26, "#ff5fa2", 1 / 3),
                                  (0.5, 0.42, "#5fe0ff", 2 / 3)):
        p = ((t - start) % 1.0) / 0.62
        if p >= 1:
            continue
        reach = 0.2 * m * ease_out(p)
        drop = 0.05 * m * p * p
        opacity = 1 - p * p
        for k in range(16):
            angle = TAU * k / 16
            x = cx * w + reach * math.cos(angle)
            y = cy * h + reach * math.sin(angle) + drop
            ix = cx * w + 0.6 * reach * math.cos(angle)
            iy = cy * h + 0.6 * reach * math.sin(angle) + drop * 0.6
            parts.append(f'<line x1="{ix:.1f}" y1="{iy:.1f}" x2="{x:.1f}" y2="{y:.1f}" stroke="{colour}" '
                         f'stroke-width="{0.008 * m:.1f}" stroke-linecap="round" opacity="{opacity * 0.7:.3f}"/>')
            parts.append(circle(x, y, 0.011 * m, fill="#ffffff", opacity=opacity))
        if p < 0.2:
            parts.append(circle(cx * w, cy * h, 0.06 * m * (1 - p / 0.2), fill="#ffffff", opacity=0.9))
    return "".join(parts)


def confetti_thumbnail(size):
    """Confetti spread over the whole canvas would show a piece or two in
    a thumbnail's square: a burst of it instead."""
    rnd = random.Random(303)
    colours = ["#ff2d55", "#ffd23c", "#3ddc97", "#3da5ff", "#b36bff", "#ff8a3d"]
    parts = []
    for k in range(18):
        x, y = rnd.uniform(0.12, 0.88) * size, rnd.uniform(0.12, 0.88) * size
        parts.append(f'<rect x="-7" y="-3.5" width="14" height="7" rx="1.5" fill="{colours[k % len(colours)]}" '
                     f'transform="translate({x:.1f} {y:.1f}) rotate({rnd.uniform(0, 180):.0f})"/>')
    return "".join(parts)


def twinkle_thumbnail(size):
    """Three stars of the twinkle, near enough to fill the square."""
    parts = []
    for x, y, r in ((0.34, 0.38, 0.26), (0.72, 0.3, 0.15), (0.62, 0.72, 0.19)):
        parts.append(circle(x * size, y * size, r * size * 1.3, fill="#fff6c8", opacity=0.22))
        parts.append(place(STAR, x * size, y * size, r * size, GOLD, stroke_width=0.1))
    return "".join(parts)


# (group, item id, title, drawing, still frame (1-based), thumbnail: the
# square of the landscape canvas it shows (centre x, centre y, side, as
# fractions of 1920 x 1080), or a drawing of its own at a size)
STICKERS = [
    ("Hearts", "STICKER_101", "Heartbeat", heartbeat, 1, (0.78, 0.66, 0.5)),
    ("Hearts", "STICKER_102", "Floating hearts", floating_hearts, 12, (0.84, 0.55, 0.5)),
    ("Hearts", "STICKER_103", "Heart burst", heart_burst, 10, (0.5, 0.58, 0.85)),
    ("Stars", "STICKER_201", "Twinkle", twinkle, 6, twinkle_thumbnail),
    ("Stars", "STICKER_202", "Shooting star", shooting_star, 7, (0.55, 0.27, 0.5)),
    ("Stars", "STICKER_203", "Star spin", star_spin, 4, (0.2, 0.7, 0.55)),
    ("RandomTouch", "STICKER_301", "Confetti", confetti, 12, confetti_thumbnail),
    ("RandomTouch", "STICKER_302", "Bubbles", bubbles, 12, (0.5, 0.55, 0.55)),
    ("RandomTouch", "STICKER_303", "Fireworks", fireworks, 5, (0.28, 0.32, 0.5)),
]

# Groups whose packages carry only a landscape clip (the studio shows it on
# a portrait canvas too).
LANDSCAPE_ONLY = {"RandomTouch"}
