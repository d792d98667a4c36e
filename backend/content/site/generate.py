"""The product's web pages the studio links to (help, website, privacy,
terms, blog, community), written for this project, and the settings that
name them."""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "common"))
import vtocontent  # noqa: E402

LANGUAGES = ["en_us", "ko_kr", "id_id"]

STYLE = """body { margin: 0; font-family: "Open Sans", sans-serif; background: #1e1e1e; color: #e6e6e6; }
header { background: #111; padding: 18px 32px; display: flex; align-items: center; gap: 14px; }
header svg { width: 34px; height: 34px; }
header a { color: #f0f040; text-decoration: none; font-weight: 700; letter-spacing: 1px; }
nav a { color: #bdbdbd; margin-right: 18px; text-decoration: none; }
nav a:hover { color: #f0f040; }
main a { color: #f0f040; }
main { max-width: 860px; margin: 0 auto; padding: 24px 32px 48px; line-height: 1.55; }
h1 { color: #f0f040; font-size: 28px; }
h2 { font-size: 19px; margin-top: 28px; }
dt { font-weight: 700; margin-top: 16px; }
dd { margin: 4px 0 0 0; color: #c8c8c8; }
code { background: #2b2b2b; padding: 1px 5px; border-radius: 3px; }
article { border-top: 1px solid #333; padding-top: 12px; margin-top: 20px; }
.date { color: #8a8a8a; font-size: 13px; }
footer { color: #777; font-size: 12px; text-align: center; padding: 16px; }
"""

LOGO = """<svg viewBox="0 0 40 40" xmlns="http://www.w3.org/2000/svg" aria-hidden="true">
<circle cx="20" cy="20" r="17" fill="none" stroke="#f0f040" stroke-width="4"/>
<path d="M16 12 L29 20 L16 28 Z" fill="#c8c83c"/></svg>"""


def page(title, body, depth):
    up = "../" * depth
    return f"""<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>{title} - VeltoCast</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="stylesheet" href="{up}style.css"></head>
<body><header>{LOGO}<a href="{up}en_us/">VELTOCAST</a>
<nav><a href="{up}en_us/faq/faq.html">Help</a><a href="{up}blog/en/">Blog</a>
<a href="{up}en_us/policy/privacy_content.html">Privacy</a><a href="{up}en_us/policy/terms_content.html">Terms</a></nav>
</header><main>{body}</main>
<footer>Served by VeltoCast's local back end at {{{{base}}}}. Nothing here leaves your computer.</footer>
</body></html>
"""


HOME = """<h1>VeltoCast</h1>
<p>VeltoCast is a desktop studio for live broadcasting: compose scenes from cameras, screens, pictures,
text and music, mix their sound, and go live on one or several services at once, record to a file or feed a
virtual camera, with a vertical canvas beside the horizontal one.</p>
<h2>Getting started</h2>
<ol>
<li>Sign up with an e-mail address in the login window (the local back end keeps the account on this computer).</li>
<li>Add a source with the <b>+</b> of the Sources list: a screen, a camera, a picture or a colour.</li>
<li>Add a channel with <b>My Channels</b>: a custom RTMP address and key, or a service you connected.</li>
<li>Press <b>Go Live</b>, or <b>REC</b> to record. Recordings go to your Videos folder.</li>
</ol>
<p>See the <a href="faq/faq.html">help pages</a> for more.</p>
"""

FAQ = """<h1>Help</h1>
<dl>
<dt>Where do my recordings go?</dt>
<dd>Into the recording folder of Settings &rarr; Output, by default <code>~/Videos</code>. The status bar names
the file when a recording ends.</dd>
<dt>How do I stream to my own server?</dt>
<dd>My Channels &rarr; RTMP: choose <i>Custom RTMP</i>, type the server address (for example
<code>rtmp://127.0.0.1/live</code>) and the stream key, give the channel a name and save it.</dd>
<dt>What is dual output?</dt>
<dd>A second, vertical canvas beside the horizontal one. Each canvas streams to its own channel; the
side bar's dual output button turns it on and off.</dd>
<dt>Why does a panel say it needs an app registration?</dt>
<dd>Some services (GIF search, named streaming services) only answer programs registered with them. Their
keys go into <code>service-settings.ini</code>; the README lists them.</dd>
<dt>The preview is black.</dt>
<dd>Add a source to the scene, and check that the source is visible (the eye in the Sources list).</dd>
<dt>Where does VeltoCast keep its files?</dt>
<dd>Settings, scene collections, profiles and logs in <code>~/.config/VeltoCast</code>; the local back end's
accounts and channels in <code>~/.local/share/VeltoCast/local-backend</code>.</dd>
</dl>
"""

PRIVACY = """<h1>Privacy policy</h1>
<p>This policy says which information VeltoCast keeps and why.</p>
<h2>What is kept</h2>
<p>The name, e-mail address and picture of the account you sign in with; the channels you add; the program's
own records of errors and of the features you use. With the local back end all of it stays on this computer.</p>
<h2>Why</h2>
<p>To sign you in, to send your broadcasts to the channels you chose, and to find and fix faults.</p>
<h2>Your choices</h2>
<p>Delete a channel in My Channels; delete the local back end's folder to forget every account it keeps.</p>
"""

TERMS = """<h1>Terms of use</h1>
<p>These terms describe how you may use VeltoCast, a program for producing and broadcasting live video.</p>
<h2>Your account</h2>
<p>You sign in with an account of a supported platform. Keep your sign-in details to yourself; you are
responsible for what is done with your account.</p>
<h2>What you broadcast</h2>
<p>You are responsible for what you stream and record, and for holding the rights to it.</p>
<h2>The program</h2>
<p>VeltoCast is provided as it is, without warranty of any kind.</p>
"""

# The release notes About's update check shows, one page a language of the
# update reply ("en", "kr"); the version is the one the reply names.
RELEASE = "4.4.2"

NOTES_EN = f"""<h1>What is new in VeltoCast {RELEASE}</h1>
<p class="date">Release notes</p>
<h2>New</h2>
<ul>
<li>A chat overlay: the chat of the channels you are live on, drawn on the screen in the theme you choose.
Add it from the chat panel's <b>Add a chat to the screen</b>.</li>
<li>Remote control from a phone on your own network: turn it on in the side bar and scan its code.</li>
<li>Kick, Instagram and Trovo in the channel strip open the RTMP editor with their ingest address filled in;
you add your stream key.</li>
</ul>
<h2>Better</h2>
<ul>
<li>A first recording in a new home makes the Videos folder it needs and says where the file went.</li>
<li>The statistics and the controls come back from the Docks menu after a reset.</li>
</ul>
"""

NOTES_KO = f"""<h1>VeltoCast {RELEASE}의 새로운 기능</h1>
<p class="date">릴리스 노트</p>
<h2>새 기능</h2>
<ul>
<li>채팅 오버레이: 방송 중인 채널의 채팅을 고른 테마로 화면에 보여 줍니다.
채팅 패널의 <b>화면에 채팅 추가</b>로 추가하세요.</li>
<li>같은 네트워크의 휴대폰으로 원격 제어: 사이드바에서 켜고 코드를 스캔하세요.</li>
<li>채널 목록의 Kick, Instagram, Trovo는 송출 주소가 채워진 RTMP 편집기를 엽니다. 스트림 키만 입력하세요.</li>
</ul>
<h2>개선</h2>
<ul>
<li>새 홈 폴더의 첫 녹화는 필요한 동영상 폴더를 만들고 파일이 저장된 곳을 알려 줍니다.</li>
<li>도크를 초기화한 뒤에도 통계와 컨트롤을 도크 메뉴에서 다시 열 수 있습니다.</li>
</ul>
"""

POSTS = [
    ("2026-12-15", "Dual output, step by step",
     "Turn on dual output from the side bar to get a vertical canvas beside the horizontal one. Each canvas has "
     "its own channel and its own audio track; the vertical preview edits the vertical copy of each item."),
    ("2026-11-30", "Scene templates",
     "The side bar's scene templates set up a whole show in one click: scenes, sources and transition become a "
     "new scene collection, which you can change as you like."),
    ("2026-11-02", "Recording while live",
     "REC records what the program shows, live or not. Recordings use the encoder of the Output settings and "
     "land in your Videos folder."),
]


# Where the Discord buttons lead: the community itself is on Discord, which
# this back end does not serve, so the page says so and names the address.
COMMUNITY = """<h1>Community</h1>
<p>VeltoCast's community meets on Discord, at <code>https://discord.gg/veltocast</code>: questions, tips and
news of the next versions.</p>
<p>This studio runs with its local back end, which serves VeltoCast's own pages only:
Discord is not served here. Open the address above in a browser on a computer connected to the internet.</p>
<p>For help with the studio itself, see the <a href="../en_us/faq/faq.html">help pages</a>.</p>
"""


def blog(language):
    heading = "VeltoCast 블로그" if language == "ko" else "VeltoCast blog"
    items = "".join(f'<article><div class="date">{d}</div><h2>{t}</h2><p>{b}</p></article>' for d, t, b in POSTS)
    return f"<h1>{heading}</h1>{items}"


def main():
    root = vtocontent.out_dir()
    site = root / "site"
    vtocontent.write_text(site / "style.css", STYLE)
    vtocontent.write_text(site / "index.html", page("Home", HOME.replace('href="faq/', 'href="en_us/faq/'), 0))
    for language in LANGUAGES:
        vtocontent.write_text(site / language / "index.html", page("Home", HOME, 1))
        vtocontent.write_text(site / language / "faq" / "faq.html", page("Help", FAQ, 2))
        vtocontent.write_text(site / language / "policy" / "privacy_content.html", page("Privacy", PRIVACY, 2))
        vtocontent.write_text(site / language / "policy" / "terms_content.html", page("Terms", TERMS, 2))
    vtocontent.write_text(site / "en_us" / "release-notes.html", page("Release notes", NOTES_EN, 1))
    vtocontent.write_text(site / "ko_kr" / "release-notes.html", page("Release notes", NOTES_KO, 1))
    vtocontent.write_text(site / "blog" / "en" / "index.html", page("Blog", blog("en"), 2))
    vtocontent.write_text(site / "blog" / "ko" / "index.html", page("Blog", blog("ko"), 2))
    vtocontent.write_text(site / "community" / "index.html", page("Community", COMMUNITY, 1))
    vtocontent.write_text(root / "settings" / "20-pages.ini",
                          "[pages]\nproduct_site_url={{base}}/site\n"
                          "blog_en_url={{base}}/site/blog/en/\nblog_kr_url={{base}}/site/blog/ko/\n"
                          "[policy]\ndiscord_url={{base}}/site/community/\n")


if __name__ == "__main__":
    main()
