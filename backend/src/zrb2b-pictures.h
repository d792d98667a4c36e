#pragma once
// The cloud B2B service's pictures. The back end links no image library, so
// it writes its PNGs itself, and its logos carry the initial or the whole of
// the name they stand for in a small block font of its own.

#include <QByteArray>
#include <QString>

namespace vto::backend {

struct Zrb2bPicture {
	int width = 0;
	int height = 0;
	quint32 rgb = 0;
	// A lighter band across the middle; pictures without a letter wear it so
	// that one taken for another still shows.
	bool band = false;
};

// The first letter or digit of name in upper case, as the pictures draw it;
// 0 when name has none the font draws (then no letter is drawn).
char zrb2b_initial(const QString &name);

// name in upper case as the pictures draw it: the letters and digits the
// font has, anything else a blank between words.
QByteArray zrb2b_wordmark(const QString &name);

// An RGB PNG of the picture's colour with text centred on it on one line,
// as large as fits (none for an empty text); what does not fit at the
// smallest size is left out.
QByteArray zrb2b_picture_png(const Zrb2bPicture &picture, const QByteArray &text);

} // namespace vto::backend
