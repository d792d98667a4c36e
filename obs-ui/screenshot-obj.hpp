#pragma once
// One screenshot from request to file: a source (or the whole output) of
// either canvas is drawn off screen on three engine ticks, copied to memory
// and written by a thread of its own into the recording folder, as PNG for
// 8-bit content and as lossless JPEG XR (half-float RGBA) for extended-range
// content. The object deletes itself when done.

#include <obs.hpp>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class OBSBasic;

class ScreenshotObj : public QObject {
	Q_OBJECT

public:
	// Keeps only a weak reference; null captures the whole output.
	explicit ScreenshotObj(obs_source_t *source);
	~ScreenshotObj() override;

	// With notify set, a written file raises the toast, becomes the main
	// window's last screenshot and is told to plug-ins (event 40).
	void Begin(bool notifyMainWindow = true);

	gs_texrender_t *texrender = nullptr;
	gs_stagesurf_t *stagesurf = nullptr;
	OBSWeakSource weakSource;
	std::string path;
	QImage image;
	std::vector<uint8_t> halfBytes;
	uint32_t cx = 0;
	uint32_t cy = 0;
	std::thread th;
	int stage = 0;
	bool notifyMainWindow = true;
	bool vertical = false;
	// Whose profile names the folder; without one, the application's main
	// window, and without that the videos folder.
	QPointer<OBSBasic> mainWindow;

public slots:
	void Save();

signals:
	// After the writing thread is done: the file's path, "" when nothing
	// was written.
	void Finished(const QString &path);

private:
	static void tick(void *param, float seconds);
	// False when the shot ends there (the object is then being deleted).
	bool renderStage();
	void downloadStage();
	void copyStage();
	void fail(const char *message);
	void writeFile();

	// A source was given: its loss ends the shot instead of capturing the output.
	bool ofSource = false;
	// Set by the writing thread once the whole file is on disk.
	std::atomic<bool> written{false};
};

// Writes cx x cy half-float RGBA pixels (8 bytes each, rows without padding)
// as a lossless JPEG XR file; false at the first failing step.
bool write_jxr_rgba_half(const std::string &path, uint32_t cx, uint32_t cy, const std::vector<uint8_t> &pixels);
