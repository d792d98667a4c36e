"""The laboratory's remote chat: its package (the guide and chat pages of
our own, talking the studio's relay protocol) and its introduction page,
which the studio also ships as the page shown before any download."""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "common"))
import vtocontent  # noqa: E402

HERE = Path(__file__).resolve().parent
INTRODUCTION = HERE.parent.parent.parent / "data" / "velto-studio" / "user" / "RemoteChatIntroductionPage.html"


def main():
    root = vtocontent.out_dir()
    folder = root / "files" / "laboratory"
    vtocontent.zip_folder(HERE / "remoteChat", folder / "remoteChat.zip")
    vtocontent.write_bytes(folder / "RemoteChatIntroductionPage.html", INTRODUCTION.read_bytes())


if __name__ == "__main__":
    main()
