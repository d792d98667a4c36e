/*
 * Shows a media player's video in an OpenGL widget and paints a selection frame, a text badge and
 * an icon over it. The sink hands over frames, possibly on another thread; the latest is kept
 * under m_frameLock and a repaint is asked for. paintGL calls renderFrame, which has uploadFrame
 * move that frame into the textures, then picks the shader for its pixel format and draws one
 * quad. Textures, buffer and shader program belong to the widget's GL context and may be touched
 * only while it is current.
 */
#include "VTOMediaRender.h"

#include "log/log-wrappers.hpp"

#include <QMediaPlayer>
#include <QMouseEvent>
#include <QOpenGLBuffer>
#include <QOpenGLPixelTransferOptions>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QPainter>
#include <QVideoSink>

#include <cmath>
#include <mutex>

namespace {

constexpr const char *k_media_render_module = "main/scene-template";

// Four corners of a triangle strip, each x, y, then the texture's u, v. The v axis runs against y,
// with 0 at the top, because a frame's first row is its top one.
const float k_media_render_quad[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, 1, 1, 0, 1, -1, 1, 1};

const char *k_media_render_vertex = R"(attribute vec2 position;
attribute vec2 texcoord;
uniform mat4 matFullScreen;
varying vec2 TexCoord;
void main()
{
	TexCoord = texcoord;
	gl_Position = vec4(position, 0.0, 1.0) * matFullScreen;
})";

#define VTO_MEDIA_RENDER_YUV_TO_RGB                                                                                    \
	"	float r = 1.164 * (y - 16.0 / 255.0) + 1.596 * (v - 128.0 / 255.0);\n"                                       \
	"	float g = 1.164 * (y - 16.0 / 255.0) - 0.813 * (v - 128.0 / 255.0) - 0.391 * "                               \
	"(u - 128.0 / 255.0);\n"                                                                                       \
	"	float b = 1.164 * (y - 16.0 / 255.0) + 2.018 * (u - 128.0 / 255.0);\n"                                       \
	"	gl_FragColor = vec4(r, g, b, 1.0);\n"

// NV12 interleaves u and v in one plane, uploaded as a two-channel texture: u arrives in red and v
// in green.
const char *k_media_render_nv12 =
	"varying vec2 TexCoord;\n"
	"uniform sampler2D textureY;\n"
	"uniform sampler2D textureUV;\n"
	"void main()\n{\n"
	"	float y = texture2D(textureY, TexCoord).r;\n"
	"	float u = texture2D(textureUV, TexCoord).r;\n"
	"	float v = texture2D(textureUV, TexCoord).g;\n" VTO_MEDIA_RENDER_YUV_TO_RGB "}\n";

const char *k_media_render_yuv420p = "varying vec2 TexCoord;\n"
				     "uniform sampler2D textureY;\n"
				     "uniform sampler2D textureU;\n"
				     "uniform sampler2D textureV;\n"
				     "void main()\n{\n"
				     "	float y = texture2D(textureY, TexCoord).r;\n"
				     "	float u = texture2D(textureU, TexCoord).r;\n"
				     "	float v = texture2D(textureV, TexCoord).r;\n" VTO_MEDIA_RENDER_YUV_TO_RGB "}\n";

const char *k_media_render_bgra = "varying vec2 TexCoord;\n"
				  "uniform sampler2D textureBGRA;\n"
				  "void main()\n{\n"
				  "	gl_FragColor = texture2D(textureBGRA, TexCoord);\n"
				  "}\n";

// Gives the texture the size once; false when it has no storage.
bool media_render_storage(QOpenGLTexture *texture, int width, int height)
{
	if (!texture)
		return false;
	// Allocated storage cannot change its size; uploadFrame destroys and creates the textures
	// first when the frame size changes.
	if (!texture->isStorageAllocated()) {
		texture->setFormat(QOpenGLTexture::RGBA8_UNorm);
		texture->setSize(width, height);
		texture->allocateStorage();
	}
	return texture->isStorageAllocated();
}

// A plane's rows may be padded: the row length comes from its bytes per
// line, not from the texture's width.
void media_render_upload(QOpenGLTexture *texture, const QVideoFrame &frame, int plane,
			 QOpenGLTexture::PixelFormat format, int bytesPerPixel)
{
	QOpenGLPixelTransferOptions options;
	options.setAlignment(1);
	// Counted in pixels, not bytes: a BGRA row of 5184 bytes gives 1296, even if the picture is
	// only 1280 wide.
	options.setRowLength(frame.bytesPerLine(plane) / bytesPerPixel);
	texture->setData(format, QOpenGLTexture::UInt8, frame.bits(plane), &options);
	texture->generateMipMaps();
}

} // namespace

void vto_use_ffmpeg_media_backend()
{
	static std::once_flag once;
	std::call_once(once, [] {
		// A value already in the environment wins. Qt reads the variable when it loads its
		// multimedia backend, so this must come before the first media object; the constructor
		// calls it ahead of creating its sink.
		if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
			qputenv("QT_MEDIA_BACKEND", "ffmpeg");
	});
}

VTOMediaRender::VTOMediaRender(QWidget *parent) : QOpenGLWidget(parent)
{
	vto_use_ffmpeg_media_backend();
	m_sink = new QVideoSink(this);
	// The direct connection stores the frame at once, in the thread that emits it, hence the lock.
	// The second connection is queued when that is another thread, so update() runs in the
	// widget's own.
	connect(m_sink, &QVideoSink::videoFrameChanged, this, &VTOMediaRender::onVideoFrame, Qt::DirectConnection);
	connect(m_sink, &QVideoSink::videoFrameChanged, this, qOverload<>(&QWidget::update));
}

VTOMediaRender::~VTOMediaRender()
{
	if (m_player) {
		m_player->setVideoOutput(nullptr);
		m_player->stop();
		m_player = nullptr;
	}
	// GL objects can be freed only with their context current. The program is a child of this
	// widget, but left to the base destructor it would go too late for that.
	makeCurrent();
	delete m_program;
	delete m_vertexBuffer;
	for (QOpenGLTexture *&texture : m_textures) {
		delete texture;
		texture = nullptr;
	}
	doneCurrent();
	// Deleted here and not left to the parent's clean-up, which runs after m_frame and m_frameLock
	// are gone, while the sink could still call into them.
	delete m_sink;
}

void VTOMediaRender::setMediaPlayer(QMediaPlayer *player)
{
	if (m_player) {
		m_player->setVideoOutput(nullptr);
		m_player->stop();
	}
	{
		// The sink may still be handing over a frame of the old player.
		QMutexLocker lock(&m_frameLock);
		m_frame = QVideoFrame();
	}
	m_player = player;
	if (player)
		player->setVideoOutput(m_sink);
}

bool VTOMediaRender::setIcon(const QPixmap *icon, bool large)
{
	m_large = large;
	const bool null = !icon || icon->isNull();
	// Only the pointer is kept, so the caller's pixmap must stay alive while it is set here. The
	// return value is true when there is no icon to show.
	m_icon = null ? nullptr : icon;
	return null;
}

void VTOMediaRender::onVideoFrame(const QVideoFrame &frame)
{
	QMutexLocker lock(&m_frameLock);
	m_frame = frame;
}

void VTOMediaRender::mouseReleaseEvent(QMouseEvent *event)
{
	if (event->button() == Qt::LeftButton)
		emit clicked();
}

void VTOMediaRender::initializeGL()
{
	initializeOpenGLFunctions();
	// Qt calls this again when the widget gets a new context, for example after a move to another
	// window, so older objects are replaced. The textures get their storage only with a frame.
	delete m_vertexBuffer;
	m_vertexBuffer = new QOpenGLBuffer(QOpenGLBuffer::VertexBuffer);
	if (m_vertexBuffer->create() && m_vertexBuffer->bind())
		m_vertexBuffer->allocate(k_media_render_quad, int(sizeof(k_media_render_quad)));
	for (QOpenGLTexture *&texture : m_textures) {
		delete texture;
		texture = new QOpenGLTexture(QOpenGLTexture::Target2D);
	}
	glClearColor(0, 0, 0, 1);
}

void VTOMediaRender::resizeGL(int w, int h)
{
	glViewport(0, 0, w, h);
}

bool VTOMediaRender::uploadFrame()
{
	QVideoFrame frame;
	{
		// Copying a QVideoFrame shares its data, so the lock is held briefly and the sink does not
		// wait for the upload.
		QMutexLocker lock(&m_frameLock);
		frame = m_frame;
	}
	// A side of 1 would give the half-size colour planes a side of 0.
	if (!frame.isValid() || frame.width() <= 1 || frame.height() <= 1)
		return false;
	m_frameFormat = frame.pixelFormat();
	const int w = frame.width();
	const int h = frame.height();
	int planes = 0;
	switch (frame.pixelFormat()) {
	case QVideoFrameFormat::Format_NV12:
		planes = 2;
		break;
	case QVideoFrameFormat::Format_YUV420P:
		planes = 3;
		break;
	case QVideoFrameFormat::Format_BGRA8888:
		planes = 1;
		break;
	default:
		return false;
	}
	if (m_textures[0] && (m_textures[0]->width() != w || m_textures[0]->height() != h)) {
		for (int i = 0; i < planes; ++i)
			m_textures[i]->destroy();
		for (int i = 0; i < planes; ++i)
			m_textures[i]->create();
	}
	bool stored = media_render_storage(m_textures[0], w, h);
	// Colour planes have half the size each way: 1280 by 720 gives 640 by 360. The call stands
	// before && so that each plane is tried even after one has failed.
	for (int i = 1; i < planes; ++i)
		stored = media_render_storage(m_textures[i], w / 2, h / 2) && stored;
	if (!stored)
		return true;
	// A frame that cannot be mapped still returns true, and renderFrame draws what the textures
	// hold.
	if (!frame.map(QVideoFrame::ReadOnly))
		return true;
	switch (frame.pixelFormat()) {
	case QVideoFrameFormat::Format_NV12:
		media_render_upload(m_textures[0], frame, 0, QOpenGLTexture::Red, 1);
		media_render_upload(m_textures[1], frame, 1, QOpenGLTexture::RG, 2);
		break;
	case QVideoFrameFormat::Format_YUV420P:
		for (int i = 0; i < 3; ++i)
			media_render_upload(m_textures[i], frame, i, QOpenGLTexture::Red, 1);
		break;
	default:
		media_render_upload(m_textures[0], frame, 0, QOpenGLTexture::BGRA, 4);
		break;
	}
	frame.unmap();
	return true;
}

void VTOMediaRender::renderFrame()
{
	// m_warned limits the log to one line per loss of the context, and later lets the return be
	// logged once.
	if (!isValid() || !context()) {
		if (!m_warned)
			log_warn(false, k_media_render_module, __FILE__, __LINE__,
				 "%p-%s: OpenGL functions is not initialized", static_cast<void *>(this),
				 "VTOMediaRender::renderFrame");
		m_warned = true;
		return;
	}
	if (m_warned) {
		log_warn(false, k_media_render_module, __FILE__, __LINE__, "%p-%s: OpenGL functions is initialized",
			 static_cast<void *>(this), "VTOMediaRender::renderFrame");
		m_warned = false;
	}
	// Cleared before the frame is looked at, so without a usable frame the widget is black.
	glClear(GL_COLOR_BUFFER_BIT);
	if (!m_vertexBuffer || !m_vertexBuffer->isCreated())
		return;
	// The attribute offsets set further down refer to the buffer bound at that moment, so it has
	// to be bound first.
	m_vertexBuffer->bind();
	if (!uploadFrame())
		return;
	const char *fragment = nullptr;
	switch (m_frameFormat) {
	case QVideoFrameFormat::Format_NV12:
		fragment = k_media_render_nv12;
		break;
	case QVideoFrameFormat::Format_YUV420P:
		fragment = k_media_render_yuv420p;
		break;
	case QVideoFrameFormat::Format_BGRA8888:
		fragment = k_media_render_bgra;
		break;
	default:
		return;
	}
	// Each pixel format has its own fragment shader; the program is kept until the format changes.
	if (m_program && m_programFormat != m_frameFormat) {
		delete m_program;
		m_program = nullptr;
	}
	if (!m_program) {
		m_programFormat = m_frameFormat;
		m_program = new QOpenGLShaderProgram(this);
		++m_programBuilds;
		if (m_program->create() &&
		    m_program->addShaderFromSourceCode(QOpenGLShader::Vertex, k_media_render_vertex) &&
		    m_program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment))
			m_program->link();
	}
	m_program->bind();
	QMatrix4x4 fit;
	const float w = float(width()), h = float(height());
	const float tw = float(m_textures[0]->width()), th = float(m_textures[0]->height());
	// Fits the whole picture in without distortion. For a 1920 by 1080 video, a 400 by 300 widget
	// scales the height by 0.75, to 225 pixels with bars above and below; an 800 by 300 widget
	// scales the width by about 0.67. The size check prevents a division by zero.
	if (w > 0 && h > 0 && tw > 0 && th > 0) {
		if (w / h < tw / th)
			fit.scale(1, th * w / tw / h);
		else
			fit.scale(tw * h / th / w, 1);
	}
	// The shader puts the vector left of the matrix, which equals multiplying by the transpose, so
	// the transposed matrix is passed.
	m_program->setUniformValue("matFullScreen", fit.transposed());
	m_program->enableAttributeArray("position");
	m_program->enableAttributeArray("texcoord");
	m_program->setAttributeBuffer("position", GL_FLOAT, 0, 2, 16);
	m_program->setAttributeBuffer("texcoord", GL_FLOAT, 8, 2, 16);
	if (m_program->isLinked()) {
		const char *names[3] = {"textureY", "textureUV", nullptr};
		int count = 2;
		if (m_frameFormat == QVideoFrameFormat::Format_YUV420P) {
			names[1] = "textureU";
			names[2] = "textureV";
			count = 3;
		} else if (m_frameFormat == QVideoFrameFormat::Format_BGRA8888) {
			names[0] = "textureBGRA";
			count = 1;
		}
		for (int i = 0; i < count; ++i) {
			if (!m_textures[i]->isCreated())
				continue;
			// Texture i goes to unit i, and its sampler is given the same number.
			m_textures[i]->bind(uint(i));
			m_program->setUniformValue(names[i], i);
		}
	}
	glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
	m_program->release();
}

void VTOMediaRender::paintGL()
{
	// Without a context there is nothing to paint on: only the warning.
	if (!isValid() || !context()) {
		renderFrame();
		return;
	}
	QPainter painter(this);
	painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
	// Raw GL calls between QPainter's own must stand inside this pair, which lets the painter
	// restore its state before the overlays.
	painter.beginNativePainting();
	renderFrame();
	painter.endNativePainting();
	if (m_selected) {
		// The pen is 2 wide and centred on its line, so the inset of 1 keeps it from being cut off
		// at the edge.
		const QRect r = rect().adjusted(1, 1, -1, -1);
		painter.setBrush(Qt::NoBrush);
		painter.setPen(QPen(QColor(39, 39, 39), 2));
		painter.drawRect(r);
		painter.setPen(QPen(QColor(239, 252, 53), 2));
		painter.drawRoundedRect(r, 3, 3);
	}
	if (!m_text.isEmpty()) {
		QFont font = this->font();
		font.setWeight(QFont::Bold);
		font.setPixelSize(14);
		painter.setFont(font);
		const int tw = QFontMetrics(font).boundingRect(m_text).width();
		// Leaves 20 pixels to the right and bottom edges and 16 on each side of the text. In a 400
		// by 300 widget, text 100 wide gives a badge from x 248 to 380 and y 250 to 280.
		const QRect badge(width() - tw - 52, height() - 50, tw + 32, 30);
		painter.setBrush(Qt::NoBrush);
		painter.setPen(QPen(Qt::white, 1));
		painter.drawRoundedRect(badge, 16, 16);
		painter.drawText(badge, Qt::AlignCenter, m_text);
	}
	if (m_icon) {
		const qreal d = devicePixelRatioF();
		// Drawn at a quarter of its pixel size, but scaled in device pixels to stay sharp: 96 wide
		// at ratio 2 becomes 48 device pixels, shown as 24.
		QPixmap scaled = m_icon->scaled(int(std::lround(d * m_icon->width() * 0.25)),
						int(std::lround(d * m_icon->height() * 0.25)), Qt::IgnoreAspectRatio,
						Qt::SmoothTransformation);
		scaled.setDevicePixelRatio(d);
		painter.drawPixmap(m_large ? QPoint(20, 23) : QPoint(6, 6), scaled);
	}
}
