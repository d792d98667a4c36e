#pragma once
// The camera snapshot dialog behind the thumbnail chooser's take button: it
// lists the capture devices, previews the chosen one and, on OK, counts down
// 3-2-1 and saves one frame of the camera to a picture file.

#include <libwidgetkit/VTODialogView.h>

#include <obs.h>

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class OBSQTDisplay;
class VTOComboBox;
class VTOLoadingEvent;
class ScreenshotObj;
struct PropertiesParam_t;

// Waits up to 3 s for a source to deliver a picture of non-zero size; checks
// at 0.5 s, 1 s, 2 s and 3 s of the test clock.
class VTOFrameCheck : public QObject {
	Q_OBJECT
public:
	VTOFrameCheck(obs_source_t *source, QObject *parent = nullptr);
	~VTOFrameCheck() override;

	bool isValid() const { return m_valid; }

signals:
	void finished(bool valid);

protected:
	void timerEvent(QTimerEvent *event) override;

private:
	void check(bool final);

	obs_source_t *m_source = nullptr;
	int m_timerId = 0;
	int m_ticks = 0;
	bool m_valid = false;
};

// The frameless 3-2-1 window laid over the preview.
class VTOTakeCameraSnapshotTakeTimerMask : public QDialog {
	Q_OBJECT
public:
	explicit VTOTakeCameraSnapshotTakeTimerMask(QWidget *parent = nullptr);

	void start(int count);
	void stop();
	int count() const { return m_count; }
	QString text() const;

signals:
	void timeout();
	// The digit shown, at every step.
	void countChanged(int count);

protected:
	void resizeEvent(QResizeEvent *event) override;

private:
	int m_count = 3;
	// A step left pending by stop() must not act on a later start().
	int m_generation = 0;
	QLabel *m_label = nullptr;
};

class VTOTakeCameraSnapshot : public VTODialogView {
	Q_OBJECT

public:
	// The caller keeps cameraId: its device is preselected when listed, and
	// every device switched to is written back into it.
	VTOTakeCameraSnapshot(QString &cameraId, QWidget *parent = nullptr);
	~VTOTakeCameraSnapshot() override;

	// Runs the dialog; the saved picture's path when accepted, else "".
	QString getSnapshot();

	void done(int result) override;

	// Test seam: while set, getSnapshot() calls this instead of running the
	// dialog (no camera, no engine work) and returns its answer. The hook
	// may write the camera id. Pass {} to remove it.
	using SnapshotAnswer = std::function<QString(QString &cameraId)>;
	static void setAnswerForTesting(SnapshotAnswer answer);

	// What tests read.
	QString uninitText() const;
	bool isUninitMaskVisible() const;
	obs_source_t *cameraSource() const { return m_source; }
	bool deviceFailed() const { return m_deviceFailed; }
	VTOTakeCameraSnapshotTakeTimerMask *timerMask() const { return m_timerMask; }

signals:
	// The device switch has ended (frame check done or the source failed).
	void switchFinished();

private slots:
	void on_cameraList_currentIndexChanged(int index);
	void on_cameraSettingButton_clicked();
	void on_okButton_clicked();
	void on_cancelButton_clicked();
	void onTimerEnd();
	void onSourceCaptureState();
	void onSourceImageStatus(bool status);
	void CheckEnumTimeout();

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void moveEvent(QMoveEvent *event) override;

private:
	static void updateProperties(void *data, calldata_t *calldata);
	static void drawPreview(void *data, uint32_t cx, uint32_t cy);
	static void captureStateSignal(void *data, calldata_t *calldata);
	static void imageStatusSignal(void *data, calldata_t *calldata);

	void setupForm();
	void enumDevices();
	void fillList(obs_properties_t *props);
	void switchCamera(const QString &id);
	void releaseCamera();
	void removeLoading();
	void showUninit(const QString &text);
	void placeTimerMask();
	void placeOverlays();
	void refreshDeviceAvailable();
	void pollBaseSize();
	QStringList readDeviceIds(bool *ok) const;

	QString &m_cameraId;
	QLabel *m_descriptionLabel = nullptr;
	OBSQTDisplay *m_preview = nullptr;
	VTOComboBox *m_cameraList = nullptr;
	QPushButton *m_cameraSettingButton = nullptr;
	QPushButton *m_okButton = nullptr;
	QPushButton *m_cancelButton = nullptr;
	QFrame *m_uninitMask = nullptr;
	QLabel *m_uninitText = nullptr;
	VTOTakeCameraSnapshotTakeTimerMask *m_timerMask = nullptr;
	QWidget *m_loadingBG = nullptr;
	VTOLoadingEvent *m_loadingEvent = nullptr;
	QPointer<QTimer> m_enumTimer;
	QTimer *m_sizePoll = nullptr;
	bool m_lastSizeGood = false;
	QPointer<ScreenshotObj> m_screenshot;
	bool m_deviceFailed = false;
	std::atomic<bool> m_ready{false};
	bool m_switching = false;
	// The draw callback reads the source under this lock.
	std::mutex m_sourceMutex;
	obs_source_t *m_source = nullptr;
	QString m_sourceType;
	// The device listing's request while its answer has not come, else 0.
	quint64 m_devicesRequestId = 0;
	QString m_deviceProperty;
	QString m_snapshotPath;
	bool m_updatePropertiesConnected = false;
	bool m_signalsConnected = false;
};
