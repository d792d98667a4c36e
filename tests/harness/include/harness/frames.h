#pragma once
// What went out, in pixels: frames of a recording or of a stream nginx
// recorded, decoded with ffmpeg, held against what the scene must show; and
// the scene drawn by libobs itself in this process, apart from the outputs.

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <chrono>
#include <optional>
#include <string>

struct obs_source;
class QWidget;

namespace vto::test {

// Every `every`th frame of a media file from frame `first` on (counted from
// the file's first, decoded from its start: a stream recorded from its first
// keyframe decodes whole), up to `limit` (0: no limit), as RGB888 images at
// the stream's size. Empty when ffmpeg cannot read it (why goes to the
// case's output).
QList<QImage> decodeFrames(const QString &path, int every = 1, int limit = 0, int first = 0);

// A part of the picture and the colour it must have.
struct Expected {
	QRect area;
	QColor colour;
};

// How far a frame is from what it must show: for each area, the mean of its
// pixels and the share of its pixels further than `tolerance` (the largest
// channel difference) from the colour. Empty when every area matches, else
// the areas that do not, in words.
std::string mismatch(const QImage &frame, const QList<Expected> &expected, int tolerance = 16,
		     double strayShare = 0.02);

// The first of `frames` that does not match, with why; empty when all do.
std::string firstMismatch(const QList<QImage> &frames, const QList<Expected> &expected, int tolerance = 16);

// `source` drawn by the engine on its graphics thread into a texture of its
// own at the given size and read back: what the scene looks like, whatever
// the outputs' textures hold. Null when the engine drew no frame in time.
QImage renderSource(obs_source *source, uint32_t width, uint32_t height,
		    std::chrono::milliseconds timeout = std::chrono::seconds(10));
// The same, drawn by the source's procedure `proc` (a drawing call such as
// a preview's) in place of its render.
QImage renderSourceCall(obs_source *source, const char *proc, uint32_t width, uint32_t height,
			std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The same frame held against the engine's render of the scene: the share
// of pixels further than `tolerance` apart (sizes must match).
double differingShare(const QImage &a, const QImage &b, int tolerance = 24);
// The mean colour of each cell of a grid of columns x rows over the picture,
// row by row.
QList<QColor> cellMeans(const QImage &picture, int columns, int rows);

// A grab of what a widget shows on the X screen now (its native window and
// what the engine drew into it), as RGB888.
QImage grabOnScreen(QWidget *widget);

} // namespace vto::test
