"""SVG pieces the sticker drawings are made of: unit shapes placed with a
transform, text with an outline, and the timing curves of the animations.
Every animation is a function of t in [0, 1) that comes back to where it
started at t = 1, so that a clip loops without a jump."""

import math

TAU = 2 * math.pi

# A heart in about [-1, 1] x [-1, 1], its middle at the origin.
HEART = ("M0 0.95 C-0.3 0.7 -1 0.3 -1 -0.3 C-1 -0.75 -0.65 -1 -0.33 -1 C-0.13 -1 0 -0.88 0 -0.7 "
         "C0 -0.88 0.13 -1 0.33 -1 C0.65 -1 1 -0.75 1 -0.3 C1 0.3 0.3 0.7 0 0.95 Z")


def star_path(points=5, inner=0.45):
    """A star of radius 1, a point upward."""
    corners = []
    for i in range(points * 2):
        radius = 1.0 if i % 2 == 0 else inner
        angle = -math.pi / 2 + i * math.pi / points
        corners.append(f"{radius * math.cos(angle):.4f} {radius * math.sin(angle):.4f}")
    return "M" + " L".join(corners) + " Z"


STAR = star_path()
SPARKLE = star_path(4, 0.28)


def svg(width, height, body, defs=""):
    defs = f"<defs>{defs}</defs>" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">{defs}{body}</svg>')


def place(d, x, y, size, fill, stroke="#ffffff", stroke_width=0.1, rotate=0.0, opacity=1.0, sx=1.0):
    """The unit path d at (x, y), `size` pixels to its edge; the outline's
    width is given in units of the shape."""
    if size <= 0 or opacity <= 0.003:
        return ""
    stroke_part = f' stroke="{stroke}" stroke-width="{stroke_width:.3f}" stroke-linejoin="round"' if stroke else ""
    return (f'<path d="{d}" transform="translate({x:.2f} {y:.2f}) rotate({rotate:.2f}) '
            f'scale({size * sx:.3f} {size:.3f})" fill="{fill}"{stroke_part} opacity="{opacity:.3f}"/>')


def circle(x, y, r, fill="none", stroke=None, width=0.0, opacity=1.0):
    if r <= 0 or opacity <= 0.003:
        return ""
    stroke_part = f' stroke="{stroke}" stroke-width="{width:.2f}"' if stroke else ""
    return f'<circle cx="{x:.2f}" cy="{y:.2f}" r="{r:.2f}" fill="{fill}"{stroke_part} opacity="{opacity:.3f}"/>'


def text(x, y, size, words, fill, outline="#2a1d5c", outline_width=None, rotate=0.0, opacity=1.0):
    """Bold words centred on (x, y), outlined so they read on any picture."""
    width = size * 0.16 if outline_width is None else outline_width
    return (f'<text transform="translate({x:.2f} {y:.2f}) rotate({rotate:.2f})" y="{size * 0.35:.2f}" '
            f'font-family="Open Sans" font-weight="700" font-size="{size:.1f}" text-anchor="middle" '
            f'fill="{fill}" stroke="{outline}" stroke-width="{width:.2f}" stroke-linejoin="round" '
            f'paint-order="stroke" opacity="{opacity:.3f}">{words}</text>')


def wave(t, cycles=1, phase=0.0):
    """A sine of t with a whole number of cycles a loop, in [-1, 1]."""
    return math.sin(TAU * (cycles * t + phase))


def bump(t, centre, width):
    """A smooth rise and fall around `centre` (wrapping), 1 at its top and 0
    further than `width` away."""
    d = abs(((t - centre + 0.5) % 1.0) - 0.5) / width
    return (1 - d * d) ** 2 if d < 1 else 0.0


def ease_out(x):
    x = min(max(x, 0.0), 1.0)
    return 1 - (1 - x) ** 3


def fade(phase, rise=0.12, fall=0.25):
    """1 in the middle of a phase in [0, 1), 0 at both ends."""
    if phase < rise:
        return phase / rise
    if phase > 1 - fall:
        return max(0.0, (1 - phase) / fall)
    return 1.0
