#include "zrb2b-pictures.h"

#include <array>

namespace vto::backend {
namespace {

constexpr int k_glyph_columns = 5;
constexpr int k_glyph_rows = 7;

struct Glyph {
	char letter;
	// One row a byte, its five low bits left to right.
	std::array<quint8, k_glyph_rows> rows;
};

constexpr Glyph k_glyphs[] = {
	{'A', {0x0e, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11}}, {'B', {0x1e, 0x11, 0x11, 0x1e, 0x11, 0x11, 0x1e}},
	{'C', {0x0e, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0e}}, {'D', {0x1c, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1c}},
	{'E', {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x1f}}, {'F', {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x10}},
	{'G', {0x0e, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0f}}, {'H', {0x11, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11}},
	{'I', {0x0e, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0e}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0c}},
	{'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1f}},
	{'M', {0x11, 0x1b, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
	{'O', {0x0e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e}}, {'P', {0x1e, 0x11, 0x11, 0x1e, 0x10, 0x10, 0x10}},
	{'Q', {0x0e, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0d}}, {'R', {0x1e, 0x11, 0x11, 0x1e, 0x14, 0x12, 0x11}},
	{'S', {0x0f, 0x10, 0x10, 0x0e, 0x01, 0x01, 0x1e}}, {'T', {0x1f, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
	{'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0a, 0x04}},
	{'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0a}}, {'X', {0x11, 0x11, 0x0a, 0x04, 0x0a, 0x11, 0x11}},
	{'Y', {0x11, 0x11, 0x0a, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1f, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1f}},
	{'0', {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e}}, {'1', {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e}},
	{'2', {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f}}, {'3', {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e}},
	{'4', {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02}}, {'5', {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e}},
	{'6', {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e}}, {'7', {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
	{'8', {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e}}, {'9', {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c}},
};

const Glyph *glyph_of(char letter)
{
	for (const Glyph &glyph : k_glyphs)
		if (glyph.letter == letter)
			return &glyph;
	return nullptr;
}

quint32 png_crc(const QByteArray &bytes)
{
	quint32 crc = 0xffffffffu;
	for (const char c : bytes) {
		crc ^= quint8(c);
		for (int bit = 0; bit < 8; ++bit)
			crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
	}
	return ~crc;
}

void png_be32(QByteArray &out, quint32 value)
{
	for (int shift = 24; shift >= 0; shift -= 8)
		out.append(char((value >> shift) & 0xff));
}

void png_chunk(QByteArray &png, const char *type, const QByteArray &data)
{
	png_be32(png, quint32(data.size()));
	const QByteArray body = QByteArray(type, 4) + data;
	png.append(body);
	png_be32(png, png_crc(body));
}

int lightness(quint32 rgb)
{
	return (int((rgb >> 16) & 0xff) * 3 + int((rgb >> 8) & 0xff) * 6 + int(rgb & 0xff)) / 10;
}

} // namespace

char zrb2b_initial(const QString &name)
{
	for (const QChar c : name) {
		const char letter = c.toUpper().toLatin1();
		if (c.unicode() < 0x80 && glyph_of(letter))
			return letter;
	}
	return 0;
}

QByteArray zrb2b_wordmark(const QString &name)
{
	QByteArray text;
	for (const QChar c : name) {
		const char letter = c.toUpper().toLatin1();
		if (c.unicode() < 0x80 && glyph_of(letter))
			text.append(letter);
		else if (!text.isEmpty() && !text.endsWith(' '))
			text.append(' ');
	}
	return text.trimmed();
}

QByteArray zrb2b_picture_png(const Zrb2bPicture &picture, const QByteArray &wanted)
{
	// About two thirds of the height, clear of the sides, whole cells only
	// so the strokes stay sharp; a glyph and its gap are six cells wide.
	const int byHeight = picture.height * 2 / 3 / k_glyph_rows;
	const int room = picture.width - picture.width / 8;
	QByteArray text = wanted;
	while (!text.isEmpty() && room / (int(text.size()) * (k_glyph_columns + 1) - 1) < 1)
		text.chop(1);
	text = text.trimmed();
	const int columns = text.isEmpty() ? 0 : int(text.size()) * (k_glyph_columns + 1) - 1;
	const int cell = columns ? qMax(1, qMin(byHeight, room / columns)) : 1;
	const int left = (picture.width - columns * cell) / 2;
	const int top = (picture.height - k_glyph_rows * cell) / 2;
	const quint32 ink = lightness(picture.rgb) > 160 ? 0x202020 : 0xffffff;
	QByteArray raw;
	raw.reserve(picture.height * (1 + picture.width * 3));
	for (int y = 0; y < picture.height; ++y) {
		raw.append('\0');
		const bool band = picture.band && y >= picture.height / 3 && y < picture.height * 2 / 3;
		const int row = (y - top) / cell;
		const bool rowInText = y >= top && row < k_glyph_rows;
		for (int x = 0; x < picture.width; ++x) {
			bool inked = false;
			if (rowInText && x >= left && (x - left) / cell < columns) {
				const int column = (x - left) / cell;
				const Glyph *glyph = glyph_of(text[column / (k_glyph_columns + 1)]);
				const int within = column % (k_glyph_columns + 1);
				inked = glyph && within < k_glyph_columns &&
					(glyph->rows[row] >> (k_glyph_columns - 1 - within)) & 1;
			}
			const quint32 rgb = inked ? ink : picture.rgb;
			for (int shift = 16; shift >= 0; shift -= 8) {
				const int channel = int((rgb >> shift) & 0xff);
				raw.append(char(band && !inked ? (channel + 255) / 2 : channel));
			}
		}
	}
	QByteArray header;
	png_be32(header, quint32(picture.width));
	png_be32(header, quint32(picture.height));
	header.append("\x08\x02\x00\x00\x00", 5);
	QByteArray png("\x89PNG\r\n\x1a\n", 8);
	png_chunk(png, "IHDR", header);
	// qCompress's zlib stream follows its own 4-byte length.
	png_chunk(png, "IDAT", qCompress(raw).mid(4));
	png_chunk(png, "IEND", {});
	return png;
}

} // namespace vto::backend
