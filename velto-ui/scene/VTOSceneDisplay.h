#pragma once
// The picture of a scene tile: the scene drawn live or from a cached
// thumbnail in a 112 x 112 libobs display, with its frame, mask, delete
// button and badge drawn over it on the graphics thread.

#include "qt-display.hpp"

#include <QImage>
#include <QRectF>

#include <atomic>
#include <mutex>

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
	void SyncDisplaySize();

	QSize DevicePixelSize() const override;

signals:
	void MouseLeftButtonClicked();
	void CaptureImageFinishedSignal(QImage image);
	void DeleteBtnClicked();

private slots:
	void OnDisplayCreated();
	void CaptureImageFinished(QImage image);

private:
	std::mutex mutex;
	OBSScene scene;
	bool renderFlag = false;
	bool captureRequest = false;
	bool refreshFlag = true;
	bool currentFlag = false;
	int displayMethod = 0;
	int badgeType = 0;
	std::atomic<double> devicePixelRatio{1.0};
};
