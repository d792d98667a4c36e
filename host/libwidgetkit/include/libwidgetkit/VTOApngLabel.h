#pragma once
// A label that plays an animated picture. No Qt image plug-in on this system
// reads animated PNG, so FFmpeg decodes it (GIF works the same way); every
// frame is decoded up front, the animations being a few small frames.
// An animated PNG plays as often as the file says (its "plays" count, 0 for
// ever), then holds its last frame; GIF and still pictures loop.

#include <QByteArray>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QTimer>
#include <QVector>

class VTOApngLabel : public QLabel {
	Q_OBJECT

public:
	explicit VTOApngLabel(QWidget *parent = nullptr);
	~VTOApngLabel() override;

	// Format "APNG" (or "PNG") or "GIF"; any other picks FFmpeg's probe.
	// A still picture is one frame. False, with no frame left, when the
	// data cannot be decoded.
	bool setData(const QByteArray &data, const QByteArray &format = QByteArrayLiteral("APNG"));
	bool setFileName(const QString &path, const QByteArray &format = QByteArrayLiteral("APNG"));
	// The path last given to setFileName, empty after setData or unload.
	QString fileName() const { return m_fileName; }
	// Stops and drops the picture.
	void unload();

	// Plays from the first frame; stop() keeps the current frame.
	void start();
	void stop();
	bool isRunning() const { return m_playing; }

	int frameCount() const { return int(m_frames.size()); }
	// In milliseconds, as the file says.
	int frameDelay(int index) const;
	int currentFrameNumber() const { return m_current; }
	QImage currentImage() const;

	// Times the frames are played, -1 for ever: the file's count unless
	// setLoopCount() overrides it (for pictures set later too; 0 goes back
	// to the file's count). Takes effect at the next start().
	int loopCount() const;
	int fileLoopCount() const { return m_fileLoops; }
	void setLoopCount(int plays);

signals:
	void frameChanged(int frameNumber);
	// The last play ended; the last frame stays shown.
	void finished();

private:
	void showFrame(int index);
	void nextFrame();

	struct Frame {
		QImage image;
		int delayMs = 0;
	};
	QVector<Frame> m_frames;
	QTimer m_timer;
	QString m_fileName;
	int m_current = -1;
	int m_fileLoops = -1;
	int m_loopOverride = 0; // 0: the file's count
	int m_playsDone = 0;
	bool m_playing = false;
};
