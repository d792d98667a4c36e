#pragma once
// One picture of a source: its next frame at the source's size, saved as a
// PNG in the recording folder. Finished carries the file's path ("" when
// nothing could be saved).

#include <obs.h>

#include <QObject>
#include <QString>

#include <memory>

class ScreenshotObj : public QObject {
	Q_OBJECT

public:
	// Keeps only a weak reference: a source gone by the next frame gives "".
	explicit ScreenshotObj(obs_source_t *source);
	~ScreenshotObj() override;

	// Renders on the engine's next frame; saves on a worker thread.
	void Start();

	// Where the pictures go: the recording folder of the current output mode,
	// the videos folder without a main window.
	static QString folder();

signals:
	void Finished(const QString &path);

private:
	struct State;
	static void renderTask(void *param);
	void onImage(const QImage &image);

	std::shared_ptr<State> state;
};
