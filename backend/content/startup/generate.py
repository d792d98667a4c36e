"""What the studio reads at start-up besides the resource lists: the
global configuration (the studio's own built-in document, for this
system), and the notice list with its one welcome notice and its page."""

import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "common"))
import vtocontent  # noqa: E402

TOP = Path(__file__).resolve().parent.parent.parent.parent
BUILTIN_GPOP = TOP / "velto-ui" / "frontend-api" / "resources" / "gpop.json"

WELCOME = """<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Welcome to VeltoCast</title>
<style>
html, body { margin: 0; background: #1e1e1e; color: #e0e0e0; font-family: "Open Sans", "NanumGothic", sans-serif;
  font-size: 14px; line-height: 1.55; }
main { padding: 18px 22px; }
svg { display: block; width: 100%; height: auto; border-radius: 6px; }
h1 { font-size: 19px; color: #effc35; margin: 16px 0 6px; }
li { margin: 3px 0; }
</style></head>
<body><main>
<svg viewBox="0 0 560 150" xmlns="http://www.w3.org/2000/svg" aria-hidden="true">
<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#1d2b44"/>
<stop offset="1" stop-color="#2f1c3a"/></linearGradient></defs>
<rect width="560" height="150" fill="url(#g)"/>
<circle cx="86" cy="75" r="44" fill="none" stroke="#effc35" stroke-width="9"/>
<path d="M74 52 L108 75 L74 98 Z" fill="#c8c83c"/>
<g fill="#effc35"><circle cx="420" cy="40" r="5"/><circle cx="470" cy="92" r="4"/><circle cx="372" cy="108" r="3"/>
<circle cx="515" cy="48" r="3"/></g>
<text x="160" y="86" font-family="Open Sans, sans-serif" font-size="34" font-weight="700" fill="#ffffff">Welcome!</text>
</svg>
<h1 data-text="title">Welcome to VeltoCast</h1>
<p data-text="intro">Your studio is ready. Everything in it works on this computer, with the local back end:</p>
<ul>
<li data-text="one">scene templates, stickers, text motion and virtual backgrounds in the side bar;</li>
<li data-text="two">a free-music library for your background music;</li>
<li data-text="three">your channels and account, kept in your own data folder.</li>
</ul>
<p data-text="more">Press "Learn more" for the help pages.</p>
</main>
<script>
(function () {
  var ko = {
    title: "VeltoCast에 오신 것을 환영합니다",
    intro: "스튜디오가 준비되었습니다. 모든 기능이 로컬 백엔드와 함께 이 컴퓨터에서 동작합니다:",
    one: "사이드바의 장면 템플릿, 스티커, 텍스트 모션, 가상 배경;",
    two: "배경 음악을 위한 무료 음악 라이브러리;",
    three: "내 데이터 폴더에 보관되는 채널과 계정.",
    more: "도움말은 \\"자세히 보기\\"를 누르세요."
  };
  if ((navigator.language || "").slice(0, 2) === "ko")
    document.querySelectorAll("[data-text]").forEach(function (node) { node.textContent = ko[node.dataset.text]; });
})();
</script>
</body></html>
"""


def main():
    root = vtocontent.out_dir()
    gpop = json.loads(BUILTIN_GPOP.read_text(encoding="utf-8"))
    gpop["optional"]["common"]["deviceType"] = "linux64"
    vtocontent.write_json(root / "answers" / "gpop.json", gpop)
    vtocontent.write_text(root / "site" / "notices" / "welcome.html", WELCOME)
    vtocontent.write_json(root / "answers" / "notices.json", [{
        "noticeSeq": 1,
        "title": "Welcome to VeltoCast",
        "content": "{{base}}/site/notices/welcome.html",
        "detailLink": "{{base}}/site/en_us/faq/faq.html",
        "validUntilAt": None,
    }])


if __name__ == "__main__":
    main()
