#pragma once
// The picture of a scene tile: the scene drawn live or from a cached
// thumbnail in a 112 x 112 libobs display, with its frame, mask, delete
// button and badge drawn over it on the graphics thread.

#include "qt-display.hpp"

#include <QImage>
#include <QRectF>

#include <atomic>
#include <mutex>

struct gs_texture;

class VTOSceneDisplay : public OBSQTDisplay {
	Q_OBJECT

public:
	explicit VTOSceneDisplay(QWidget *parent = nullptr);
	~VTOSceneDisplay() override;

	void SetScene(OBSScene scene);
	void SetDisplayMethod(int method);
	void SetRenderFlag(bool render);
	bool GetRenderFlag();
	void SetRefreshFlag(bool refresh);
	void SetCurrentFlag(bool current);
	void SetBadgeType(int type);
	void SetCaptureRequest(bool request);
	void SetDevicePixelRatio(float ratio);

	void AddDrawCallback();
	void RemoveDrawCallback();
	// After RemoveDrawCallback; under a caller's graphics hold, so that a
	// list's worth of tiles going does not wait a frame each.
	void DestroyThumbnail();
	// Any thread but the graphics one: read under the graphics lock.
	bool HasThumbnail();
	void SyncDisplaySize();
	// The native window comes when the tile is first in view.
	void EnsureNativeWindow();

	QSize DevicePixelSize() const override;

	// 0 hidden, 1 normal, 2 over, 3 pressed, 4 disabled.
	int DeleteButtonState();
	bool IsDrawCallbackInstalled() const { return drawCallbackInstalled; }
	// Shared pictures currently loaded, for checks after the last tile went.
	static int LoadedSharedTextures();

signals:
	void MouseLeftButtonClicked();
	void CaptureImageFinishedSignal(QImage image);
	void DeleteBtnClicked();

protected:
	bool event(QEvent *event) override;
	void mousePressEvent(QMouseEvent *event) override;
	void mouseReleaseEvent(QMouseEvent *event) override;
	void mouseMoveEvent(QMouseEvent *event) override;
	void enterEvent(QEnterEvent *event) override;
	void leaveEvent(QEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;
	void changeEvent(QEvent *event) override;

private slots:
	void OnDisplayCreated();
	void CaptureImageFinished(QImage image);

private:
	static void DrawCallback(void *data, uint32_t cx, uint32_t cy);
	void Draw(uint32_t cx, uint32_t cy);
	QImage CaptureSceneImage(obs_source_t *source);
	void ApplyBackgroundColor();
	void SetDeleteState(int state);

	std::mutex mutex;
	OBSScene scene;
	bool renderFlag = false;
	bool captureRequest = false;
	bool refreshFlag = true;
	bool currentFlag = false;
	int displayMethod = 0;
	int badgeType = 0;
	int deleteState = 0;
	bool hovered = false;

	// Read by the draw callback without the lock.
	std::atomic<bool> hoveredForDrawing{false};
	std::atomic<double> devicePixelRatio{1.0};

	// GUI thread only.
	bool drawCallbackInstalled = false;
	obs_display_t *drawCallbackDisplay = nullptr;
	QRectF deleteRect;

	// Graphics thread only, and the destructor inside the graphics context.
	gs_texture *thumbnail = nullptr;
};
