#pragma once
// Pictures too large to show are refused before the engine's picture source
// decodes them: a 16000 x 16000 file took up to 2 GB, a larger one failed
// and left the source blank without a word. The engine's "image_source"
// type is taken as its module registers it (obs_register_source_s, which the
// front end stands in for) and its create and update are given the settings
// without such a file; the source's own settings keep the file, so that the
// collection, the properties and a later, smaller file are as the user left
// them.

#include <QObject>
#include <QSize>
#include <QString>

#include <obs.h>

#include <optional>

// The bounds a picture must keep to: a side the graphics cards take as a
// texture, and what its decoded pixels may take (256 MB).
inline constexpr int k_max_picture_side = 16384;
inline constexpr qint64 k_max_picture_pixels = qint64(8192) * 8192;

// The size of the picture in the file, read from its header alone, when it
// is over the bounds; none when it is within them or cannot be told.
std::optional<QSize> picture_over_bounds(const QString &file);

class PictureGuard : public QObject {
	Q_OBJECT
public:
	static PictureGuard *instance();

	struct Refusal {
		QString file;
		QSize size;
	};
	// The picture the source's file would have been, refused; none when it
	// was not. Any thread.
	std::optional<Refusal> refusalOf(obs_source_t *source) const;
	// Whether the engine's picture source passes through the guard.
	static bool active();

signals:
	// A picture source took new settings (on the engine's thread); what it
	// shows and what it refused may have changed.
	void sourceUpdated(quintptr source);
};
