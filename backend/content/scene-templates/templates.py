"""The four scene templates: their scenes, where each source sits, and the
drawings of their pictures, clips and slides (SVG bodies)."""

import random

from layers import Clip, Fill, Group, Nested, Picture, Scene, Slides, Template, Words

LANDSCAPE = (1920, 1080)
PORTRAIT = (1080, 1920)


def linear(name, stops, x2=0, y2=1):
    parts = "".join(f'<stop offset="{o}" stop-color="{c}"/>' for o, c in stops)
    return f'<linearGradient id="{name}" x1="0" y1="0" x2="{x2}" y2="{y2}">{parts}</linearGradient>'


def glow(name, colour, opacity=0.8):
    return (f'<radialGradient id="{name}"><stop offset="0" stop-color="{colour}" stop-opacity="{opacity}"/>'
            f'<stop offset="1" stop-color="{colour}" stop-opacity="0"/></radialGradient>')


def label(text, x, y, size, colour, weight=700, anchor="start", spacing=0):
    return (f'<text x="{x}" y="{y}" font-family="Open Sans" font-weight="{weight}" font-size="{size}" '
            f'fill="{colour}" text-anchor="{anchor}" letter-spacing="{spacing}">{text}</text>')


def ring(cx, cy, r, colour, width, dash=None, opacity=1):
    extra = f' stroke-dasharray="{dash}"' if dash else ""
    return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="none" stroke="{colour}" stroke-width="{width}" '
            f'opacity="{opacity}"{extra}/>')


def camera_glyph(cx, cy, scale, colour, opacity=0.35):
    """A small camera drawn where the user's camera goes."""
    s = scale
    return (f'<g opacity="{opacity}" fill="{colour}">'
            f'<rect x="{cx - 60 * s}" y="{cy - 36 * s}" width="{96 * s}" height="{72 * s}" rx="{12 * s}"/>'
            f'<path d="M{cx + 40 * s},{cy - 16 * s} L{cx + 72 * s},{cy - 34 * s} L{cx + 72 * s},{cy + 34 * s} '
            f'L{cx + 40 * s},{cy + 16 * s} Z"/></g>')


# --- Neon Stage --------------------------------------------------------------

NEON_BG = "#0b0f2a"
CYAN, MAGENTA, YELLOW = "#22e5ff", "#ff3bd4", "#ffe45c"


def neon_skyline():
    w, h = LANDSCAPE
    horizon = 640
    sun = [f'<defs>{linear("sun", [(0, YELLOW), (1, MAGENTA)])}{glow("haze", MAGENTA, 0.55)}'
           f'<clipPath id="sunclip"><circle cx="960" cy="{horizon - 40}" r="260"/></clipPath></defs>',
           f'<ellipse cx="960" cy="{horizon}" rx="900" ry="260" fill="url(#haze)"/>',
           f'<g clip-path="url(#sunclip)"><rect x="700" y="{horizon - 300}" width="520" height="300" fill="url(#sun)"/>']
    for n in range(6):
        y = horizon - 150 + n * 26
        sun.append(f'<rect x="700" y="{y}" width="520" height="{4 + n * 2}" fill="{NEON_BG}"/>')
    sun.append("</g>")
    grid = [f'<rect y="{horizon}" width="{w}" height="{h - horizon}" fill="#120a35"/>',
            f'<line x1="0" y1="{horizon}" x2="{w}" y2="{horizon}" stroke="{CYAN}" stroke-width="4"/>']
    for n in range(1, 9):
        y = horizon + (h - horizon) * (n / 8) ** 1.8
        grid.append(f'<line x1="0" y1="{y:.0f}" x2="{w}" y2="{y:.0f}" stroke="{MAGENTA}" stroke-width="3" '
                    f'opacity="0.8"/>')
    for n in range(-12, 13):
        grid.append(f'<line x1="{960 + n * 40}" y1="{horizon}" x2="{960 + n * 260}" y2="{h}" stroke="{MAGENTA}" '
                    f'stroke-width="3" opacity="0.8"/>')
    rng = random.Random(2001)
    stars = "".join(f'<circle cx="{rng.uniform(0, w):.0f}" cy="{rng.uniform(0, horizon - 80):.0f}" '
                    f'r="{rng.uniform(1, 3):.1f}" fill="#ffffff" opacity="{rng.uniform(0.3, 0.9):.2f}"/>'
                    for _ in range(80))
    # Opaque: its glow is blended here, as the preview draws it, not by the
    # engine in another colour space.
    return f'<rect width="{w}" height="{h}" fill="{NEON_BG}"/>' + stars + "".join(sun) + "".join(grid)


def neon_camera_frame():
    return (f'<rect x="120" y="110" width="1260" height="710" rx="28" fill="#05071a" opacity="0.55"/>'
            f'<rect x="120" y="110" width="1260" height="710" rx="28" fill="none" stroke="{CYAN}" stroke-width="8"/>'
            f'<rect x="132" y="122" width="1236" height="686" rx="20" fill="none" stroke="{MAGENTA}" '
            f'stroke-width="3" opacity="0.8"/>'
            + camera_glyph(750, 465, 2.2, CYAN)
            + f'<rect x="1440" y="110" width="360" height="710" rx="28" fill="#16104a" opacity="0.85"/>'
            f'<rect x="1440" y="110" width="360" height="710" rx="28" fill="none" stroke="{MAGENTA}" stroke-width="6"/>'
            + label("CHAT", 1620, 170, 34, YELLOW, anchor="middle", spacing=6)
            + "".join(f'<rect x="1472" y="{220 + n * 90}" width="{296 - (n % 3) * 60}" height="56" rx="14" '
                      f'fill="{CYAN}" opacity="0.18"/>' for n in range(6)))


def neon_name_plate():
    return (f'<defs>{linear("plate", [(0, MAGENTA), (1, "#6a2cff")], x2=1, y2=0)}</defs>'
            f'<rect width="820" height="150" rx="20" fill="url(#plate)"/>'
            f'<rect x="0" y="0" width="18" height="150" rx="9" fill="{CYAN}"/>'
            f'<rect x="2" y="2" width="816" height="146" rx="18" fill="none" stroke="{YELLOW}" stroke-width="3" '
            f'opacity="0.7"/>')


def neon_logo_badge():
    return (f'<rect width="420" height="120" rx="60" fill="#16104a"/>'
            f'<rect x="3" y="3" width="414" height="114" rx="57" fill="none" stroke="{CYAN}" stroke-width="6"/>'
            f'<circle cx="62" cy="60" r="36" fill="{MAGENTA}"/><path d="M50,40 L80,60 L50,80 Z" fill="#ffffff"/>'
            + label("VELTO NIGHTS", 118, 73, 32, "#ffffff", spacing=2))


def neon_slide(n):
    colours = [(CYAN, "#1a2a80"), (MAGENTA, "#3a0a5a"), (YELLOW, "#4a2a10")]
    line, fill = colours[n]
    texts = ["THANKS FOR WATCHING", "FOLLOW FOR MORE", "BACK IN A MOMENT"]
    shapes = "".join(ring(640, 330, 120 + k * 60, line, 6, opacity=1 - k * 0.25) for k in range(3))
    return (f'<rect width="1280" height="720" rx="36" fill="{fill}"/>{shapes}'
            f'<rect x="4" y="4" width="1272" height="712" rx="32" fill="none" stroke="{line}" stroke-width="8"/>'
            + label(texts[n], 640, 640, 64, "#ffffff", anchor="middle", spacing=4))


def neon_countdown_base():
    return (f'<rect width="400" height="400" fill="{NEON_BG}"/>'
            f'<rect x="4" y="4" width="392" height="392" rx="36" fill="none" stroke="#1d2a6a" stroke-width="6"/>'
            + ring(200, 200, 150, "#1d2a6a", 22)
            + label("LIVE", 200, 186, 56, "#ffffff", anchor="middle", spacing=4)
            + label("SOON", 200, 250, 56, YELLOW, anchor="middle", spacing=4))


def neon_countdown_spark():
    return f'<circle cx="24" cy="24" r="22" fill="{CYAN}"/><circle cx="24" cy="24" r="10" fill="#ffffff"/>'


def neon_stage():
    skyline = Picture("Neon skyline", "neon-skyline.png", 1920, 1080, neon_skyline())
    background = Fill("Stage background", NEON_BG)
    countdown = Clip("Countdown", "countdown.mp4", 400, 400, neon_countdown_base(),
                     [(48, 48, neon_countdown_spark(), "176+150*cos(2*PI*t/4)", "176+150*sin(2*PI*t/4)")],
                     seconds=4, x=1380, y=120)
    return Template("SCENE_TEMPLATE_2001", "NeonStage", "Neon Stage", LANDSCAPE, "#141a44", [
        Scene("Starting Soon", [
            background, skyline, countdown,
            Words("Starting title", "STARTING SOON", 160, 120, 120),
            Words("Starting line", "Grab a drink, we go live in a minute", 166, 290, 44, CYAN),
        ]),
        Scene("Live", [
            background,
            Picture("Camera frame", "camera-frame.png", 1920, 1080, neon_camera_frame()),
            Group("Lower third", 120, 860, [
                Picture("Name plate", "name-plate.png", 820, 150, neon_name_plate()),
                Words("Host name", "YOUR NAME", 48, 14, 60),
                Words("Host handle", "@yourchannel", 50, 92, 34, YELLOW, bold=False),
            ]),
            Nested("Brand bar"),
        ]),
        Scene("Be Right Back", [
            background, skyline,
            Slides("Neon slides", [f"neon-slide-{n + 1}.png" for n in range(3)], 1280, 720,
                   [neon_slide(n) for n in range(3)], x=320, y=110),
            Words("Break title", "BE RIGHT BACK", 620, 870, 90, YELLOW),
            Nested("Brand bar"),
        ]),
        Scene("Brand bar", [
            Picture("Logo badge", "logo-badge.png", 420, 120, neon_logo_badge(), x=1440, y=880),
        ]),
    ])


# --- Pastel Desk -------------------------------------------------------------

CREAM, CORAL, MINT, LAVENDER, INK = "#fbf3e4", "#ff8c7a", "#8fd6c0", "#b9a7ff", "#3b3355"


def pastel_plant(x, y, s):
    leaves = "".join(
        f'<ellipse cx="{x + dx * s}" cy="{y + dy * s}" rx="{34 * s}" ry="{90 * s}" fill="{MINT}" '
        f'transform="rotate({a} {x + dx * s} {y + dy * s})"/>'
        for dx, dy, a in [(-60, -120, -30), (0, -150, 0), (60, -120, 30), (-30, -60, -50), (30, -60, 50)])
    return (leaves + f'<path d="M{x - 70 * s},{y} L{x + 70 * s},{y} L{x + 50 * s},{y + 120 * s} '
            f'L{x - 50 * s},{y + 120 * s} Z" fill="{CORAL}"/>')


def pastel_shapes():
    return (f'<circle cx="180" cy="160" r="240" fill="{LAVENDER}" opacity="0.45"/>'
            f'<circle cx="1760" cy="900" r="320" fill="{MINT}" opacity="0.45"/>'
            f'<circle cx="1650" cy="180" r="120" fill="{CORAL}" opacity="0.35"/>'
            f'<rect x="460" y="280" width="1000" height="520" rx="48" fill="#ffffff"/>'
            f'<rect x="460" y="280" width="1000" height="520" rx="48" fill="none" stroke="{INK}" stroke-width="6"/>'
            + pastel_plant(260, 820, 1.5)
            + "".join(f'<circle cx="{520 + n * 40}" cy="320" r="10" fill="{c}"/>'
                      for n, c in enumerate([CORAL, "#ffd36b", MINT])))


def pastel_bubbles_base():
    return f'<rect width="640" height="200" rx="0" fill="#ffffff"/>'


def pastel_bubble(colour):
    return f'<circle cx="30" cy="30" r="28" fill="{colour}" opacity="0.85"/>'


def pastel_desk_frame():
    return (f'<rect x="110" y="110" width="1180" height="680" rx="40" fill="#ffffff"/>'
            f'<rect x="110" y="110" width="1180" height="680" rx="40" fill="none" stroke="{CORAL}" stroke-width="12"/>'
            + camera_glyph(700, 450, 2.4, INK, 0.18)
            + f'<rect x="110" y="840" width="1700" height="130" rx="40" fill="{LAVENDER}"/>'
            + label("Say hi in the chat!", 170, 925, 56, INK)
            + pastel_plant(1640, 700, 1.0))


def pastel_card():
    return (f'<rect width="520" height="300" rx="32" fill="{MINT}"/>'
            f'<rect x="0" y="0" width="520" height="70" rx="32" fill="{INK}"/>'
            f'<rect x="0" y="40" width="520" height="30" fill="{INK}"/>')


def pastel_slide(n):
    fill = [CORAL, MINT, LAVENDER][n]
    text = ["Refill the tea", "Stretch a little", "Back in five"][n]
    cups = (f'<rect x="470" y="180" width="260" height="240" rx="40" fill="#ffffff"/>'
            f'<path d="M730,230 q90,0 90,80 q0,80 -90,80" fill="none" stroke="#ffffff" stroke-width="26"/>'
            f'<path d="M540,150 q-20,-50 0,-90 M600,150 q-20,-50 0,-90 M660,150 q-20,-50 0,-90" '
            f'fill="none" stroke="#ffffff" stroke-width="12" opacity="0.8"/>')
    return (f'<rect width="1200" height="675" rx="48" fill="{fill}"/>{cups}'
            + label(text, 600, 560, 72, INK, anchor="middle"))


def pastel_desk():
    background = Fill("Desk background", CREAM)
    bubbles = Clip("Bubbles", "bubbles.mp4", 640, 200, pastel_bubbles_base(),
                   [(60, 60, pastel_bubble(c), f"{40 + k * 140}+60*sin(2*PI*t/4+{k})", f"70+50*cos(2*PI*t/4+{k})")
                    for k, c in enumerate([CORAL, MINT, LAVENDER, "#ffd36b"])],
                   seconds=4, x=640, y=540)
    return Template("SCENE_TEMPLATE_2002", "PastelDesk", "Pastel Desk", LANDSCAPE, "#efe2ca", [
        Scene("Welcome", [
            background,
            Picture("Pastel shapes", "pastel-shapes.png", 1920, 1080, pastel_shapes()),
            Words("Welcome title", "Welcome to the stream", 520, 360, 64, INK),
            bubbles,
        ]),
        Scene("Chatting", [
            background,
            Picture("Desk frame", "desk-frame.png", 1920, 1080, pastel_desk_frame()),
            Group("Topic card", 1340, 160, [
                Picture("Topic card back", "topic-card.png", 520, 300, pastel_card()),
                Words("Topic label", "TODAY", 34, 10, 36, "#ffffff"),
                Words("Topic", "Cozy chat", 34, 120, 64, INK),
            ]),
        ]),
        Scene("Break", [
            background,
            Slides("Pastel slides", [f"pastel-slide-{n + 1}.png" for n in range(3)], 1200, 675,
                   [pastel_slide(n) for n in range(3)], x=360, y=110),
            Words("Break line", "Short break, stay cozy", 560, 850, 72, INK),
        ]),
    ])


# --- Studio News -------------------------------------------------------------

NAVY, RED, SKY = "#0d1b3d", "#e63946", "#3a86ff"


def news_set():
    # A round world of dots: a dotted pattern inside an ellipse.
    return (f'<defs>{linear("studio", [(0, "#132a5c"), (1, NAVY)])}'
            f'<pattern id="dots" width="22" height="22" patternUnits="userSpaceOnUse">'
            f'<circle cx="11" cy="11" r="6" fill="{SKY}" opacity="0.7"/></pattern></defs>'
            f'<rect width="1920" height="1080" fill="url(#studio)"/>'
            f'<ellipse cx="1430" cy="330" rx="420" ry="210" fill="url(#dots)"/>'
            f'<ellipse cx="1430" cy="330" rx="420" ry="210" fill="none" stroke="{SKY}" stroke-width="3" opacity="0.5"/>'
            f'<path d="M0,0 L760,0 L560,1080 L0,1080 Z" fill="#0a1430"/>'
            f'<path d="M760,0 L800,0 L600,1080 L560,1080 Z" fill="{RED}"/>'
            + f'<rect x="120" y="600" width="500" height="70" fill="{RED}"/>'
            + label("LIVE", 150, 652, 48, "#ffffff", spacing=8)
            + label("THE EVENING REPORT", 300, 648, 26, "#ffffff", spacing=2))


def news_ticker_base():
    return f'<rect width="1920" height="110" fill="{RED}"/><rect width="1920" height="8" fill="#ffffff"/>'


def news_ticker_text():
    """Three notes a screen wide, twice: sliding one screen a loop shows no
    seam."""
    notes = ["BREAKING NEWS", "WEATHER: SUNNY", "SCORES AT TEN"]
    parts = [f'<rect width="3840" height="80" fill="{RED}"/>']
    for screen in range(2):
        for n, note in enumerate(notes):
            x = screen * 1920 + n * 640
            parts.append(f'<circle cx="{x + 30}" cy="40" r="10" fill="#ffffff"/>' + label(note, x + 60, 56, 40, "#ffffff"))
    return "".join(parts)


def news_two_windows():
    return (f'<rect x="100" y="150" width="820" height="620" rx="12" fill="#0a1430"/>'
            f'<rect x="100" y="150" width="820" height="620" rx="12" fill="none" stroke="{SKY}" stroke-width="6"/>'
            f'<rect x="1000" y="150" width="820" height="620" rx="12" fill="#0a1430"/>'
            f'<rect x="1000" y="150" width="820" height="620" rx="12" fill="none" stroke="{SKY}" stroke-width="6"/>'
            + camera_glyph(510, 460, 2.0, SKY) + camera_glyph(1410, 460, 2.0, SKY)
            + f'<rect x="0" y="960" width="1920" height="120" fill="#0a1430"/>'
            + label("IN THE STUDIO TONIGHT", 960, 1036, 44, "#ffffff", anchor="middle", spacing=6))


def news_strap():
    return (f'<rect width="560" height="96" fill="#ffffff"/>'
            f'<rect width="20" height="96" fill="{RED}"/>')


def studio_news():
    background = Fill("News background", NAVY)
    ticker = Clip("Ticker", "ticker.mp4", 1920, 110, news_ticker_base(),
                  [(3840, 80, news_ticker_text(), "-mod(t*480\\,1920)", "20")], seconds=4, x=0, y=920)
    return Template("SCENE_TEMPLATE_2003", "StudioNews", "Studio News", LANDSCAPE, "#1b2c57", [
        Scene("Headline", [
            background,
            Picture("News set", "news-set.png", 1920, 1080, news_set()),
            Words("Headline", "TONIGHT'S TOP STORIES", 120, 700, 80),
            ticker,
        ]),
        Scene("Interview", [
            background,
            Picture("Two windows", "two-windows.png", 1920, 1080, news_two_windows()),
            Group("Name straps", 100, 800, [
                Picture("Left strap", "strap-left.png", 560, 96, news_strap()),
                Words("Left name", "HOST", 44, 14, 52, NAVY),
                Picture("Right strap", "strap-right.png", 560, 96, news_strap(), x=900),
                Words("Right name", "GUEST", 944, 14, 52, NAVY),
            ]),
        ]),
    ])


# --- Vertical Chat -----------------------------------------------------------

DEEP, GOLD, ROSE = "#24113f", "#ffd166", "#ef476f"


def vertical_backdrop():
    rng = random.Random(2004)
    sparkles = "".join(f'<circle cx="{rng.uniform(0, 1080):.0f}" cy="{rng.uniform(0, 1920):.0f}" '
                       f'r="{rng.uniform(2, 6):.1f}" fill="{GOLD}" opacity="{rng.uniform(0.2, 0.7):.2f}"/>'
                       for _ in range(60))
    return (f'<defs>{linear("v", [(0, "#2b1055"), (1, "#7597de")])}</defs>'
            f'<rect width="1080" height="1920" fill="url(#v)"/>{sparkles}'
            f'<circle cx="980" cy="160" r="260" fill="{ROSE}" opacity="0.3"/>'
            f'<circle cx="80" cy="1800" r="300" fill="{GOLD}" opacity="0.25"/>')


def vertical_camera_card():
    return (f'<rect width="960" height="720" rx="48" fill="#140a26" opacity="0.7"/>'
            f'<rect x="4" y="4" width="952" height="712" rx="44" fill="none" stroke="{GOLD}" stroke-width="8"/>'
            + camera_glyph(480, 360, 2.6, GOLD, 0.3))


def vertical_sparkle_base():
    return f'<rect width="960" height="360" rx="0" fill="#3b2a78"/>' + "".join(
        f'<rect x="{40 + n * 110}" y="150" width="70" height="70" rx="20" fill="{c}" opacity="0.35"/>'
        for n, c in enumerate([GOLD, ROSE, "#06d6a0", GOLD, ROSE, "#06d6a0", GOLD, ROSE]))


def vertical_heart(colour):
    return (f'<path d="M40,70 C-10,35 5,0 40,20 C75,0 90,35 40,70 Z" fill="{colour}"/>')


def vertical_slide(n):
    fill = [ROSE, "#06d6a0", GOLD][n]
    text = ["Be right back", "Grab a snack", "Don't go away"][n]
    hearts = "".join(f'<path d="M{480 + dx},{300 + dy} c-60,-40 -40,-100 0,-70 c40,-30 60,30 0,70 z" '
                     f'fill="#ffffff" opacity="0.85" transform="scale(1)"/>' for dx, dy in [(-160, 0), (0, -60), (160, 0)])
    return (f'<rect width="960" height="960" rx="60" fill="{fill}"/>{hearts}'
            + label(text, 480, 760, 80, DEEP, anchor="middle"))


def vertical_social_pill():
    return (f'<rect width="900" height="130" rx="65" fill="{GOLD}"/>'
            f'<circle cx="65" cy="65" r="45" fill="{DEEP}"/><path d="M50,45 L85,65 L50,85 Z" fill="{GOLD}"/>')


def vertical_chat():
    background = Fill("Phone background", DEEP)
    backdrop = Picture("Vertical backdrop", "vertical-backdrop.png", 1080, 1920, vertical_backdrop())
    sparkle = Clip("Hearts", "hearts.mp4", 960, 360, vertical_sparkle_base(),
                   [(80, 72, vertical_heart(c), f"{60 + k * 210}+30*sin(2*PI*t/4+{k})",
                     f"150-110*abs(sin(PI*t/4+{k * 0.7}))") for k, c in enumerate([ROSE, GOLD, "#06d6a0", ROSE])],
                   seconds=4, x=60, y=1180)
    return Template("SCENE_TEMPLATE_2004", "VerticalChat", "Vertical Chat", PORTRAIT, "#2d1950", [
        Scene("Just Chatting", [
            background, backdrop,
            Picture("Camera card", "camera-card.png", 960, 720, vertical_camera_card(), x=60, y=220),
            Words("Chat title", "JUST CHATTING", 80, 1010, 96, GOLD),
            sparkle,
            Words("Chat handle", "@yourchannel", 80, 1640, 56),
        ]),
        Scene("Be Right Back", [
            background, backdrop,
            Slides("Vertical slides", [f"vertical-slide-{n + 1}.png" for n in range(3)], 960, 960,
                   [vertical_slide(n) for n in range(3)], x=60, y=360),
            Words("BRB title", "BE RIGHT BACK", 150, 1440, 96, "#ffffff"),
        ]),
        Scene("See You", [
            background, backdrop,
            Words("Bye title", "SEE YOU", 260, 700, 130, GOLD),
            Words("Bye line", "next time!", 330, 880, 80),
            Group("Socials", 90, 1300, [
                Picture("Social pill", "social-pill.png", 900, 130, vertical_social_pill()),
                Words("Social text", "Follow for more", 150, 26, 60, DEEP),
            ]),
        ]),
    ])


TEMPLATES = [neon_stage(), pastel_desk(), studio_news(), vertical_chat()]
GROUPS = [
    ("latest", ["SCENE_TEMPLATE_2004", "SCENE_TEMPLATE_2003", "SCENE_TEMPLATE_2002", "SCENE_TEMPLATE_2001"]),
    ("popular", ["SCENE_TEMPLATE_2001", "SCENE_TEMPLATE_2002", "SCENE_TEMPLATE_2004", "SCENE_TEMPLATE_2003"]),
]
