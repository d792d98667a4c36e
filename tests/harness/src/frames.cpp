/*
 * Turns video files, OBS sources and widgets into QImages and measures how far their pixels are
 * from what a test expects. decodeFrames() reads raw pixels from ffmpeg, while renderSource() and
 * renderSourceCall() hand a request to the graphics thread and wait for its picture. mismatch(),
 * firstMismatch(), cellMeans() and differingShare() then judge such pictures without caring where
 * they came from. Failures come back as null images, empty lists or a text naming the difference,
 * so callers test the result and catch nothing.
 */
#include "harness/frames.h"
#include "harness/ffprobe.h"
#include "harness/process.h"
#include "harness/test-env.h"

#include <obs.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace vto::test {

namespace {

constexpr auto decodeBound = std::chrono::seconds(60);

// The largest of the three channel differences, alpha ignored: (250, 10, 0) against (255, 0, 0)
// gives 10, not the sum 15. A tolerance therefore bounds each channel on its own.
int channelDistance(QRgb a, const QColor &b)
{
	return std::max({std::abs(qRed(a) - b.red()), std::abs(qGreen(a) - b.green()), std::abs(qBlue(a) - b.blue())});
}

QString hex(const QColor &colour)
{
	return colour.name(QColor::HexRgb);
}

// Shared by the waiting caller and the graphics thread. The inputs are set before the callback is
// registered and not changed afterwards; the two graphics objects are made in drawRequest() and
// destroyed by renderSourceCall().
struct RenderRequest {
	obs_source_t *source = nullptr;
	const char *proc = nullptr;
	uint32_t width = 0;
	uint32_t height = 0;
	gs_texrender_t *texrender = nullptr;
	gs_stagesurf_t *stage = nullptr;
	std::mutex mutex;
	QImage image;
	std::atomic<bool> done{false};
};

// On the graphics thread, inside the engine's context, while it draws the
// main texture: the texture render keeps the main target and restores it.
void drawRequest(void *param, uint32_t, uint32_t)
{
	auto *request = static_cast<RenderRequest *>(param);
	// The callback runs for each frame until it is removed, so a finished request must not be
	// drawn again while the caller is waking up.
	if (request->done.load())
		return;
	if (!request->texrender)
		request->texrender = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
	if (!request->stage)
		request->stage = gs_stagesurface_create(request->width, request->height, GS_RGBA);
	gs_texrender_reset(request->texrender);
	if (!gs_texrender_begin(request->texrender, request->width, request->height))
		return;
	vec4 clear;
	vec4_zero(&clear);
	gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
	// The projection spans the source's own size while the target has the requested size, so a
	// 1920x1080 source asked for at 640x360 is scaled down, not cropped.
	gs_ortho(0.0f, float(obs_source_get_width(request->source)), 0.0f,
		 float(obs_source_get_height(request->source)), -100.0f, 100.0f);
	gs_blend_state_push();
	// One and zero replace the cleared pixels by the source's own, so its alpha does not darken
	// the colours that are read back.
	gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
	if (request->proc) {
		calldata_t data = {};
		proc_handler_call(obs_source_get_proc_handler(request->source), request->proc, &data);
		calldata_free(&data);
	} else {
		obs_source_video_render(request->source);
	}
	gs_blend_state_pop();
	gs_texrender_end(request->texrender);

	// A texture can't be read by the CPU directly: it is copied to the staging surface, which can
	// then be mapped.
	gs_stage_texture(request->stage, gs_texrender_get_texture(request->texrender));
	uint8_t *data = nullptr;
	uint32_t linesize = 0;
	// A failed map leaves done false, so the next frame tries again until the caller's timeout.
	if (!gs_stagesurface_map(request->stage, &data, &linesize))
		return;
	QImage image(int(request->width), int(request->height), QImage::Format_RGBA8888);
	// Rows are copied one by one because linesize may be larger than width * 4.
	for (uint32_t y = 0; y < request->height; ++y)
		std::memcpy(image.scanLine(int(y)), data + size_t(y) * linesize, size_t(request->width) * 4);
	gs_stagesurface_unmap(request->stage);
	{
		std::lock_guard lock(request->mutex);
		request->image = image.convertToFormat(QImage::Format_RGB888);
	}
	// Set last: a caller that sees true must find the image already stored.
	request->done = true;
}

} // namespace

// Returns every every-th frame from index first on, at most limit of them; a limit of 0 or less
// means no limit. An empty list stands for a failure, whose reason goes to stderr, as well as for
// a selection that matched nothing.
QList<QImage> decodeFrames(const QString &path, int every, int limit, int first)
{
	const std::optional<ProbeResult> probe = ffprobe(path);
	const ProbedStream *video = probe ? probe->firstOf("video") : nullptr;
	if (!video || video->width <= 0 || video->height <= 0) {
		std::fprintf(stderr, "decodeFrames %s: no video stream\n", qPrintable(path));
		return {};
	}
	QStringList args{"-v", "error", "-i", path};
	every = std::max(every, 1);
	first = std::max(first, 0);
	// With first 10 and every 5 the filter keeps frames 10, 15, 20 and so on. Sync mode 0 passes
	// them through as they are; otherwise ffmpeg could fill the gaps between them with duplicates.
	if (every > 1 || first > 0)
		args << "-vf" << QStringLiteral("select=gte(n\\,%1)*not(mod(n-%1\\,%2))").arg(first).arg(every)
		     << "-vsync"
		     << "0";
	if (limit > 0)
		args << "-frames:v" << QString::number(limit);
	args << "-f"
	     << "rawvideo"
	     << "-pix_fmt"
	     << "rgb24"
	     << "-";
	const ProcessResult run = runProcess("ffmpeg", args, decodeBound);
	if (!run.started || run.timedOut || run.exitCode != 0) {
		std::fprintf(stderr, "decodeFrames %s: ffmpeg %s, exit code %d: %s\n", qPrintable(path),
			     run.timedOut ? "timed out" : "failed", run.exitCode,
			     run.err.trimmed().left(400).constData());
		return {};
	}
	// Raw video has no headers, so the probed size alone tells where a frame ends: 640x360 takes
	// 691200 bytes. An incomplete frame at the end of the output is dropped.
	const qsizetype frameBytes = qsizetype(video->width) * video->height * 3;
	QList<QImage> frames;
	for (qsizetype at = 0; at + frameBytes <= run.out.size(); at += frameBytes) {
		QImage frame(video->width, video->height, QImage::Format_RGB888);
		// QImage pads its rows to four bytes and ffmpeg's output does not: a row 10 pixels wide is
		// 30 bytes there and 32 here, so one copy of the whole frame would skew it.
		for (int y = 0; y < video->height; ++y)
			std::memcpy(frame.scanLine(y), run.out.constData() + at + qsizetype(y) * video->width * 3,
				    size_t(video->width) * 3);
		frames.append(frame);
	}
	return frames;
}

// Returns an empty text when all areas match, otherwise one clause for each area that fails. An
// area fails on too many single pixels off, or on a wrong mean.
std::string mismatch(const QImage &frame, const QList<Expected> &expected, int tolerance, double strayShare)
{
	if (frame.isNull())
		return "no frame";
	const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
	std::string text;
	for (const Expected &want : expected) {
		const QRect area = want.area.intersected(rgb.rect());
		// An area wholly outside the frame is a failure, not skipped; one that is partly outside
		// is judged by the part inside.
		if (area.isEmpty()) {
			text += "area outside the frame; ";
			continue;
		}
		long long sums[3] = {0, 0, 0};
		long long strays = 0;
		for (int y = area.top(); y <= area.bottom(); ++y) {
			const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
			for (int x = area.left(); x <= area.right(); ++x) {
				const QRgb pixel = line[x];
				sums[0] += qRed(pixel);
				sums[1] += qGreen(pixel);
				sums[2] += qBlue(pixel);
				if (channelDistance(pixel, want.colour) > tolerance)
					++strays;
			}
		}
		const long long count = (long long)area.width() * area.height();
		const QColor mean(int(sums[0] / count), int(sums[1] / count), int(sums[2] / count));
		const double share = double(strays) / double(count);
		// The mean is held to half the tolerance, as noise evens out but a colour shift does not:
		// with tolerance 20, a region 12 off everywhere has no strays and still fails.
		if (share > strayShare || channelDistance(mean.rgb(), want.colour) > tolerance / 2) {
			char line[200];
			std::snprintf(line, sizeof(line),
				      "(%d,%d %dx%d) should be %s, is %s on average with %.1f%% off; ", area.x(),
				      area.y(), area.width(), area.height(), qPrintable(hex(want.colour)),
				      qPrintable(hex(mean)), share * 100.0);
			text += line;
		}
	}
	return text;
}

// Stops at the first bad frame and gives its index, counted from 0 in the list and not in the
// video. An empty list is a failure, so a decode that gave nothing can't pass.
std::string firstMismatch(const QList<QImage> &frames, const QList<Expected> &expected, int tolerance)
{
	if (frames.isEmpty())
		return "no frames";
	for (qsizetype i = 0; i < frames.size(); ++i)
		if (const std::string why = mismatch(frames[i], expected, tolerance); !why.empty())
			return "frame " + std::to_string(i) + " of " + std::to_string(frames.size()) + ": " + why;
	return {};
}

QImage renderSource(obs_source *source, uint32_t width, uint32_t height, std::chrono::milliseconds timeout)
{
	return renderSourceCall(source, nullptr, width, height, timeout);
}

// Blocks until a frame has been drawn or the timeout ends; after a timeout the image is null. The
// caller must not hold up the graphics thread, which does the drawing.
QImage renderSourceCall(obs_source *source, const char *proc, uint32_t width, uint32_t height,
			std::chrono::milliseconds timeout)
{
	if (!source || !width || !height)
		return {};
	RenderRequest request;
	request.proc = proc;
	request.source = source;
	request.width = width;
	request.height = height;
	obs_add_main_render_callback(drawRequest, &request);
	waitUntil([&] { return request.done.load(); }, timeout);
	// The request lives on this stack, so the callback has to go before the function returns, also
	// after a timeout, and before the graphics objects it uses are destroyed.
	obs_remove_main_render_callback(drawRequest, &request);
	obs_enter_graphics();
	gs_texrender_destroy(request.texrender);
	gs_stagesurface_destroy(request.stage);
	obs_leave_graphics();
	std::lock_guard lock(request.mutex);
	return request.image;
}

// The mean colour of each cell, row by row from the top left. Cell sizes are rounded down: 100
// pixels in 3 columns give cells at 0, 33 and 66, each 33 wide, and column 99 is not counted. Each
// cell must cover at least one pixel, as its area is the divisor.
QList<QColor> cellMeans(const QImage &picture, int columns, int rows)
{
	const QImage image = picture.convertToFormat(QImage::Format_RGB888);
	QList<QColor> means;
	for (int row = 0; row < rows; ++row)
		for (int column = 0; column < columns; ++column) {
			const QRect cell(column * image.width() / columns, row * image.height() / rows,
					 image.width() / columns, image.height() / rows);
			double r = 0, g = 0, b = 0;
			for (int y = cell.top(); y <= cell.bottom(); ++y)
				for (int x = cell.left(); x <= cell.right(); ++x) {
					const QRgb pixel = image.pixel(x, y);
					r += qRed(pixel);
					g += qGreen(pixel);
					b += qBlue(pixel);
				}
			const double n = double(cell.width()) * cell.height();
			means.append(QColor(int(r / n), int(g / n), int(b / n)));
		}
	return means;
}

// The share of pixels, from 0 to 1, with a channel more than tolerance apart. Null images or
// unequal sizes count as wholly different.
double differingShare(const QImage &a, const QImage &b, int tolerance)
{
	if (a.isNull() || b.isNull() || a.size() != b.size())
		return 1.0;
	const QImage x = a.convertToFormat(QImage::Format_RGB32);
	const QImage y = b.convertToFormat(QImage::Format_RGB32);
	long long off = 0;
	for (int row = 0; row < x.height(); ++row) {
		const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
		const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
		for (int col = 0; col < x.width(); ++col)
			if (channelDistance(p[col], QColor(q[col])) > tolerance)
				++off;
	}
	return double(off) / (double(x.width()) * x.height());
}

// Reads the pixels from the screen instead of asking the widget to paint itself, so whatever the
// display shows at that place is in the picture, including a window on top.
QImage grabOnScreen(QWidget *widget)
{
	if (!widget || !widget->isVisible())
		return {};
	QScreen *screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
	if (!screen)
		return {};
	const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
	return screen->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height())
		.toImage()
		.convertToFormat(QImage::Format_RGB888);
}

} // namespace vto::test
