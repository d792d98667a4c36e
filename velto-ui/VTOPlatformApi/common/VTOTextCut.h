#pragma once
// Text limits of the live-information dialogs count UTF-16 units; a cut
// never leaves half of a surrogate pair (an emoji) behind.

#include <QString>

inline QString vto_cut_text(const QString &text, int units)
{
	if (units < 0 || text.size() <= units)
		return text;
	int end = units;
	if (end > 0 && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
		--end;
	return text.left(end);
}
