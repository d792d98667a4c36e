"""The free-music library: short pieces the project composes here and
synthesises with ffmpeg (aevalsrc: a melody, a bass line and a soft beat,
each note with its own envelope), as MP3, and the list that names them.
Each piece has its whole song and a 15-second cut; the recommended ones are
listed again under "HOT" by the studio."""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "common"))
import vtocontent  # noqa: E402

RATE = 22050
CUT = 15


def frequency(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


def pick(sequence, index):
    """An expression worth the frequency of sequence[index] (index an expression)."""
    terms = "+".join(f"eq(ld(1),{i})*{frequency(n):.3f}" if n else "0" for i, n in enumerate(sequence))
    return f"st(1,{index});({terms})"


def voice(sequence, step, volume, decay, harmonics):
    """One instrument: the notes of sequence, step seconds each, repeated."""
    freq = pick(sequence, f"mod(floor(t/{step}),{len(sequence)})")
    attack = f"(1-exp(-60*mod(t,{step})))"
    envelope = f"{attack}*exp(-{decay}*mod(t,{step}))"
    tone = "+".join(f"{level}*sin({2 * k}*PI*ld(2)*t)" for k, level in harmonics)
    return f"st(2,{freq});{volume}*{envelope}*gt(ld(2),0)*({tone})"


def beat(step, volume):
    """A soft hi-hat of noise on every step."""
    return f"{volume}*(2*random(0)-1)*exp(-45*mod(t,{step}))"


# Each piece: its id, title, group, whether recommended, tempo (seconds a
# melody step), melody and bass (MIDI notes, 0 a rest), its length, and the
# colour of its sound (harmonics and decays).
PIECES = [
    ("MUSIC_101", "Morning Steps", "PLAYFUL", True, 0.22,
     [72, 74, 76, 79, 76, 74, 72, 67, 72, 74, 76, 79, 81, 79, 76, 74],
     [48, 48, 45, 45, 41, 41, 43, 43], 24, [(1, 1.0), (2, 0.3)], 5.0),
    ("MUSIC_102", "Paper Kites", "PLAYFUL", False, 0.18,
     [79, 0, 76, 79, 81, 79, 76, 72, 74, 0, 72, 74, 76, 74, 72, 69],
     [43, 43, 48, 48, 45, 45, 50, 50], 20, [(1, 1.0), (3, 0.25)], 7.0),
    ("MUSIC_103", "Late Letters", "SENTIMENTAL", True, 0.42,
     [69, 72, 76, 74, 72, 71, 69, 0, 67, 71, 74, 72, 71, 69, 67, 0],
     [45, 41, 48, 43], 28, [(1, 1.0), (2, 0.15)], 2.2),
    ("MUSIC_104", "Rain on Glass", "SENTIMENTAL", False, 0.36,
     [76, 74, 72, 74, 76, 76, 76, 0, 74, 74, 74, 0, 76, 79, 79, 0],
     [48, 43, 45, 41], 26, [(1, 1.0), (2, 0.2), (3, 0.1)], 2.8),
    ("MUSIC_105", "Arcade Sunset", "RETRO", True, 0.16,
     [64, 67, 71, 76, 74, 71, 67, 64, 62, 66, 69, 74, 72, 69, 66, 62],
     [40, 40, 40, 40, 38, 38, 38, 38], 22, [(1, 1.0), (3, 0.33), (5, 0.2)], 6.0),
    ("MUSIC_106", "Neon Drive", "RETRO", False, 0.2,
     [69, 69, 72, 69, 74, 72, 69, 67, 69, 69, 72, 76, 74, 72, 69, 0],
     [45, 45, 43, 43, 41, 41, 40, 40], 20, [(1, 1.0), (3, 0.3), (5, 0.18), (7, 0.1)], 5.0),
]


def expression(step, melody, bass, harmonics, decay):
    lead = voice(melody, step, 0.3, decay, harmonics)
    low = voice(bass, step * 2, 0.26, 1.5, [(1, 1.0), (2, 0.25)])
    return f"{lead}+{low}+{beat(step, 0.035)}"


def render(piece, folder):
    item_id, _, _, _, step, melody, bass, length, harmonics, decay = piece
    full = folder / f"{item_id}.mp3"
    cut = folder / f"{item_id}_15s.mp3"
    source = f"aevalsrc=exprs='{expression(step, melody, bass, harmonics, decay)}':s={RATE}:d={length}"
    mp3 = ["-c:a", "libmp3lame", "-b:a", "96k", "-ac", "1", "-map_metadata", "-1", "-id3v2_version", "3"]
    scratch = vtocontent.scratch_folder("music-" + item_id)
    # One run makes both: the whole piece and its first fifteen seconds.
    vtocontent.ffmpeg(
        "-f", "lavfi", "-i", source,
        "-filter_complex",
        f"[0:a]volume=1.8,asplit=2[a][b];"
        f"[a]afade=t=in:d=0.2,afade=t=out:st={length - 1.5}:d=1.5[whole];"
        f"[b]atrim=0:{CUT},afade=t=in:d=0.2,afade=t=out:st={CUT - 1.2}:d=1.2[short]",
        "-map", "[whole]", *mp3, "-metadata", f"title={piece[1]}", str(scratch / "full.mp3"),
        "-map", "[short]", *mp3, "-metadata", f"title={piece[1]}", str(scratch / "cut.mp3"))
    vtocontent.write_bytes(full, (scratch / "full.mp3").read_bytes())
    vtocontent.write_bytes(cut, (scratch / "cut.mp3").read_bytes())
    return full, cut


def main():
    root = vtocontent.out_dir()
    folder = root / "files" / "music"
    groups = {}
    for piece in PIECES:
        item_id, title, group, hot, _, _, _, length, _, _ = piece
        full, cut = render(piece, folder)
        groups.setdefault(group, []).append({
            "itemId": item_id,
            "title": title,
            "producer": "VeltoCast",
            "version": 1,
            "recommendFlag": hot,
            "sha256": vtocontent.sha256(full),
            "properties": {
                "durationFullMusicInfo": {"url": f"{{{{base}}}}/content/music/{full.name}", "duration": length},
                "duration15SecondsMusicInfo": {"url": f"{{{{base}}}}/content/music/{cut.name}", "duration": CUT},
            },
        })
    document = {"groups": [{"groupId": name, "items": items} for name, items in groups.items()]}
    vtocontent.write_json(root / "lists" / "music.json", document)
    vtocontent.write_text(root / "settings" / "10-resources.ini", "[resources]\nlist_url={{base}}/resources/list\n")


if __name__ == "__main__":
    main()
