#pragma once
// A template's preview video: a QMediaPlayer's frames land in the widget's
// own sink and are drawn through OpenGL, fitted with black bars, with a
// selection frame, a name pill and a corner badge painted over them.

#include <QMediaPlayer>
#include <QMutex>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPointer>
#include <QVideoFrame>

class QOpenGLBuffer;
class QOpenGLShaderProgram;
class QOpenGLTexture;
class QVideoSink;

// Qt Multimedia's FFmpeg back end, unless the user chose one: Debian's
// GStreamer back end needs plugins for H.264 that a desktop may lack. Runs
// before the first sink or player.
void vto_use_ffmpeg_media_backend();

class VTOMediaRender : public QOpenGLWidget, protected QOpenGLFunctions {
	Q_OBJECT

public:
	explicit VTOMediaRender(QWidget *parent = nullptr);
	~VTOMediaRender() override;

	// Detaches and stops the previous player; the widget never owns one.
	void setMediaPlayer(QMediaPlayer *player);
	QMediaPlayer *mediaPlayer() const { return m_player.data(); }
	QVideoSink *videoSink() const { return m_sink; }
	void setSelected(bool selected) { m_selected = selected; }
	void setText(const QString &text) { m_text = text; }
	// The pixmap stays the caller's; returns whether it is null (no icon).
	bool setIcon(const QPixmap *icon, bool large);
	// How often the shader program was built.
	int programBuilds() const { return m_programBuilds; }

signals:
	void clicked();

public slots:
	void onVideoFrame(const QVideoFrame &frame);

protected:
	void mouseReleaseEvent(QMouseEvent *event) override;
	// The frame and what lies over it, drawn where QOpenGLWidget draws, so
	// that a grab of the widget shows them too.
	void paintGL() override;
	void initializeGL() override;
	void resizeGL(int w, int h) override;

private:
	bool uploadFrame();
	void renderFrame();

	QOpenGLShaderProgram *m_program = nullptr;
	int m_programFormat = 0;
	QOpenGLBuffer *m_vertexBuffer = nullptr;
	QOpenGLTexture *m_textures[3] = {nullptr, nullptr, nullptr};
	QPointer<QMediaPlayer> m_player;
	QVideoSink *m_sink = nullptr;
	QMutex m_frameLock;
	QVideoFrame m_frame;
	int m_frameFormat = 0;
	bool m_selected = false;
	QString m_text;
	bool m_warned = false;
	const QPixmap *m_icon = nullptr;
	bool m_large = false;
	int m_programBuilds = 0;
};
