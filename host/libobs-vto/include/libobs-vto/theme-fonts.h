#pragma once
// The chat themes name fonts Debian does not ship. Each gets a free font
// from Debian's packages (installed by scripts/setup) of the same kind; the
// theme's tiles, the properties page and the chat overlay all go through
// this one table, so a theme font always lands on an installed family.

#include <cstring>

struct vto_theme_font {
	const char *theme_family;
	const char *installed_family;
	const char *package;
};

inline constexpr vto_theme_font vto_theme_fonts[] = {
	{"Barlow Condensed", "Open Sans Condensed", "fonts-open-sans"},
	{"Cafe24 Ssurround", "NanumSquareRound", "fonts-nanum"},
	{"Caveat", "Comic Neue", "fonts-comic-neue"},
	{"Coming Soon", "Comic Neue", "fonts-comic-neue"},
	{"Courier Prime", "Courier Prime", "fonts-courier-prime"},
	{"Do Hyeon", "NanumSquare", "fonts-nanum"},
	{"Gmarket Sans TTF", "NanumSquare", "fonts-nanum"},
	{"Jua", "NanumSquareRound", "fonts-nanum"},
	{"PelumGothic", "NanumGothic", "fonts-nanum"},
	{"PelumMyeongjo", "NanumMyeongjo", "fonts-nanum"},
	{"Gamja Flower", "NanumGothicCoding", "fonts-nanum"},
	{"Noto Sans", "Open Sans", "fonts-open-sans"},
	{"Nunito", "Cantarell", "fonts-cantarell"},
	{"Poor Story", "Comic Neue", "fonts-comic-neue"},
	{"Poppins", "Lato", "fonts-lato"},
	{"Pretendard", "NanumBarunGothic", "fonts-nanum"},
	{"Quicksand", "Quicksand", "fonts-quicksand"},
	{"Sanchez", "DejaVu Serif", "fonts-dejavu-core"},
	{"S-Core Dream", "NanumGothic", "fonts-nanum"},
};

// The installed family standing in for a theme font; any other family is
// already one of the machine's and comes back as it is.
inline const char *vto_theme_font_family(const char *family)
{
	if (!family)
		return "";
	for (const vto_theme_font &font : vto_theme_fonts)
		if (std::strcmp(font.theme_family, family) == 0)
			return font.installed_family;
	return family;
}
