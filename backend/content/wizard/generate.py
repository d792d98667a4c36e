"""The launch wizard's banners: three drawings of this project (in English
and Korean), the pages their clicks open, and the banner list the back end
answers (by country, "US" the fallback)."""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "common"))
import vtocontent  # noqa: E402

WIDTH, HEIGHT = 1140, 420

FONT = {"en": "'Open Sans', sans-serif", "ko": "'NanumSquare', 'NanumGothic', sans-serif"}


def screen(x, y, w, h, inner):
    """A monitor with something on it."""
    return (f'<g transform="translate({x},{y})"><rect width="{w}" height="{h}" rx="14" fill="#161616" '
            f'stroke="#3c3c3c" stroke-width="6"/><g transform="translate(16,16)">{inner}</g>'
            f'<rect x="{w / 2 - 40}" y="{h}" width="80" height="26" fill="#3c3c3c"/>'
            f'<rect x="{w / 2 - 80}" y="{h + 22}" width="160" height="12" rx="6" fill="#3c3c3c"/></g>')


def dual_output():
    wide = ('<rect width="268" height="150" rx="4" fill="#2e4a7a"/><circle cx="90" cy="78" r="34" fill="#effc35"/>'
            '<rect x="140" y="54" width="100" height="14" rx="7" fill="#ffffff" opacity="0.8"/>'
            '<rect x="140" y="80" width="70" height="14" rx="7" fill="#ffffff" opacity="0.5"/>')
    tall = ('<rect width="84" height="150" rx="4" fill="#7a2e5b"/><circle cx="42" cy="52" r="24" fill="#effc35"/>'
            '<rect x="14" y="96" width="56" height="10" rx="5" fill="#ffffff" opacity="0.8"/>'
            '<rect x="14" y="116" width="40" height="10" rx="5" fill="#ffffff" opacity="0.5"/>')
    return (screen(640, 96, 300, 182, wide) +
            f'<g transform="translate(970,96)"><rect width="116" height="214" rx="14" fill="#161616" '
            f'stroke="#3c3c3c" stroke-width="6"/><g transform="translate(16,32)">{tall}</g></g>')


def getting_started():
    steps = []
    for i, (colour, glyph) in enumerate([("#4aa3df", "M-14 -10 h28 v20 h-28 z"),
                                        ("#7ed37e", "M-12 -14 L16 0 L-12 14 Z"),
                                        ("#e5322d", "M-13 0 a13 13 0 1 0 26 0 a13 13 0 1 0 -26 0")]):
        cx = 720 + i * 150
        steps.append(f'<circle cx="{cx}" cy="200" r="54" fill="{colour}"/>'
                     f'<path transform="translate({cx},200) scale(1.6)" d="{glyph}" fill="#ffffff"/>')
        if i < 2:
            steps.append(f'<path d="M{cx + 62} 200 h26" stroke="#effc35" stroke-width="8" stroke-linecap="round"/>')
    return "".join(steps)


def free_music():
    bars = "".join(f'<rect x="{650 + i * 30}" y="{300 - h}" width="20" height="{h}" rx="6" fill="#effc35" '
                   f'opacity="{0.45 + 0.05 * (i % 6)}"/>'
                   for i, h in enumerate([60, 120, 180, 90, 150, 210, 130, 70, 170, 110, 190, 80]))
    note = ('<g transform="translate(1050,110)" fill="#ffffff"><rect x="0" y="0" width="12" height="120"/>'
            '<path d="M12 0 C40 10 52 30 48 62 C44 40 30 30 12 30 Z"/><ellipse cx="-10" cy="120" rx="24" ry="18"/></g>')
    return bars + note


BANNERS = [
    ("whats-new", dual_output, "#1d2b44", "#2f1c3a",
     {"en": ("NEW IN VELTOCAST", "Two canvases, one show", "Stream wide and tall at once with dual output."),
      "ko": ("새로운 기능", "두 개의 캔버스, 하나의 방송", "듀얼 출력으로 가로와 세로 방송을 동시에.")}),
    ("getting-started", getting_started, "#1c3a2c", "#1d2b44",
     {"en": ("GETTING STARTED", "On air in three steps", "Add a source, add a channel, press Go Live."),
      "ko": ("시작하기", "세 단계로 방송 시작", "소스를 추가하고, 채널을 추가하고, 방송 시작을 누르세요.")}),
    ("free-music", free_music, "#3a2a1c", "#2f1c3a",
     {"en": ("FREE MUSIC LIBRARY", "Music for every stream", "Pick a song from the library for your background music."),
      "ko": ("무료 음악 라이브러리", "방송을 위한 음악", "라이브러리에서 배경 음악을 골라 보세요.")}),
]


def wrap(text, width):
    """text in lines of at most about width characters, broken between words."""
    lines = [""]
    for word in text.split():
        if lines[-1] and len(lines[-1]) + 1 + len(word) > width:
            lines.append(word)
        else:
            lines[-1] = f"{lines[-1]} {word}".strip()
    return lines


def banner_svg(drawing, start, end, words, language):
    kicker, title, line = words
    font = FONT[language]
    lines = "".join(f'<text x="70" y="{246 + 30 * n}" font-size="22" fill="#d0d0d0">{part}</text>'
                    for n, part in enumerate(wrap(line, 34 if language == "en" else 20)))
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{HEIGHT}" viewBox="0 0 {WIDTH} {HEIGHT}">
<defs><linearGradient id="bg" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="{start}"/>
<stop offset="1" stop-color="{end}"/></linearGradient></defs>
<rect width="{WIDTH}" height="{HEIGHT}" fill="url(#bg)"/>
<circle cx="1060" cy="-40" r="220" fill="#ffffff" opacity="0.04"/><circle cx="80" cy="460" r="180" fill="#ffffff" opacity="0.04"/>
<g font-family="{font}">
<text x="70" y="132" font-size="24" font-weight="700" fill="#effc35" letter-spacing="3">{kicker}</text>
<text x="70" y="200" font-size="40" font-weight="700" fill="#ffffff">{title}</text>
{lines}
</g>
<rect x="70" y="316" width="150" height="48" rx="24" fill="#effc35"/>
<path d="M134 328 L158 340 L134 352 Z" fill="#1e1e1e"/>
{drawing()}
</svg>"""


PAGE = """<!DOCTYPE html>
<html lang="{lang}"><head><meta charset="utf-8"><title>{title} - VeltoCast</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="stylesheet" href="../style.css"></head>
<body><header><a href="../{home}/">VELTOCAST</a></header>
<main><img src="{image}" alt="" style="width:100%;border-radius:8px">{body}</main>
<footer>Served by VeltoCast's local back end at {{{{base}}}}. Nothing here leaves your computer.</footer>
</body></html>
"""

BODIES = {
    "whats-new": {
        "en": """<h1>Two canvases, one show</h1>
<p>Dual output puts a vertical canvas beside the horizontal one. Each canvas has its own copy of every source,
its own channel and its own audio track, so one broadcast reaches a wide and a tall audience at once.</p>
<h2>Try it</h2><ol><li>Press the dual output button of the side bar.</li>
<li>Arrange the vertical copies in the vertical preview.</li><li>Pick a channel for each canvas in My Channels, then go live.</li></ol>""",
        "ko": """<h1>두 개의 캔버스, 하나의 방송</h1>
<p>듀얼 출력은 가로 캔버스 옆에 세로 캔버스를 둡니다. 캔버스마다 소스의 복사본과 채널, 오디오 트랙이 따로 있어 한 번의 방송으로
가로와 세로 시청자 모두에게 닿습니다.</p>
<h2>사용해 보기</h2><ol><li>사이드바의 듀얼 출력 버튼을 누르세요.</li><li>세로 미리보기에서 세로 복사본을 배치하세요.</li>
<li>내 채널에서 캔버스마다 채널을 고른 다음 방송을 시작하세요.</li></ol>"""},
    "getting-started": {
        "en": """<h1>On air in three steps</h1><ol>
<li><b>Add a source</b> with the + of the Sources list: a screen, a camera, a picture, a text or a colour.</li>
<li><b>Add a channel</b> in My Channels: a custom RTMP address and key, or a service you connected.</li>
<li><b>Press Go Live.</b> REC records the same picture to your Videos folder.</li></ol>
<p>Scene templates set up a whole show in one click; the free-music library gives it a soundtrack.</p>""",
        "ko": """<h1>세 단계로 방송 시작</h1><ol>
<li>소스 목록의 +로 <b>소스를 추가</b>하세요: 화면, 카메라, 그림, 텍스트, 색.</li>
<li>내 채널에서 <b>채널을 추가</b>하세요: 사용자 지정 RTMP 주소와 키, 또는 연결한 서비스.</li>
<li><b>방송 시작</b>을 누르세요. REC는 같은 화면을 동영상 폴더에 녹화합니다.</li></ol>
<p>장면 템플릿은 한 번에 방송 전체를 준비하고, 무료 음악 라이브러리는 배경 음악을 더합니다.</p>"""},
    "free-music": {
        "en": """<h1>Music for every stream</h1>
<p>Add a background-music source, open its library and listen to the songs before you pick them. Each song
comes whole or as a fifteen-second cut; the songs the library recommends are also listed under HOT.</p>
<p>The songs were composed and synthesised for VeltoCast and are free to use in your broadcasts.</p>""",
        "ko": """<h1>방송을 위한 음악</h1>
<p>배경 음악 소스를 추가하고 라이브러리를 열어 곡을 미리 들어 본 다음 고르세요. 곡마다 전체 곡과 15초 버전이 있고,
추천 곡은 HOT에도 있습니다.</p><p>곡들은 VeltoCast를 위해 작곡하고 합성했으며 방송에 자유롭게 쓸 수 있습니다.</p>"""},
}


def main():
    root = vtocontent.out_dir()
    entries = {"en": [], "ko": []}
    for name, drawing, start, end, words in BANNERS:
        for language in ("en", "ko"):
            image = root / "files" / "banner" / f"{name}-{language}.png"
            vtocontent.render_svg(banner_svg(drawing, start, end, words[language], language), image)
            page = root / "site" / "wizard" / f"{name}-{language}.html"
            home = "ko_kr" if language == "ko" else "en_us"
            vtocontent.write_text(page, PAGE.format(lang=language, title=words[language][1], home=home,
                                                    image=f"{{{{base}}}}/content/banner/{image.name}",
                                                    body=BODIES[name][language]))
            entries[language].append({"bannerUrl": f"{{{{base}}}}/content/banner/{image.name}",
                                      "bannerClickLinkUrl": f"{{{{base}}}}/site/wizard/{page.name}"})
    vtocontent.write_json(root / "answers" / "pc-banner.json",
                          {"launcherBanner": {"bannerList": {"US": entries["en"], "KR": entries["ko"]}}})


if __name__ == "__main__":
    main()
