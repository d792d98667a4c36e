#pragma once
// The properties dialog the main window opens: the base dialog plus what the
// studio's own sources need of it.

#include "window-basic-properties.hpp"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

class VTOLoadingEvent;

class VTOBasicProperties : public OBSBasicProperties {
	Q_OBJECT

public:
	VTOBasicProperties(QWidget *parent, OBSSource source, unsigned int contentLogFlag = 0);
	~VTOBasicProperties() override;

	unsigned int ContentLogFlag() const { return contentLogFlag; }

signals:
	void OpenMusicButtonClicked();
	void OpenFilters(OBSSource source);
	void OpenStickers(OBSSource source);
	void AboutToClose();

public slots:
	void onReloadOldSettings();
	void updatePreview();
	void showGuideText(const QString &guideText);
	void hideGuideText();
	void showToast(const QString &message);
	void setToastMessage(const QString &message);

protected:
	void ForgetGoneOldSettings() override;
	void accept() override;
	void reject() override;
	void showEvent(QShowEvent *event) override;
	void moveEvent(QMoveEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;

public:
	QWidget *ToastWidget() const { return toastWidget; }
	QLabel *MobilePreviewLabel() const { return mobilePreviewLabel; }

private:
	void closeAndNotify();
	void initMobilePreview();
	void showViewerCountNotice();
	void layoutToast();
	void launchLensCamera();
	void promptMobileConnect();
	static void onOkButtonEnable(void *data, calldata_t *params);
	// A text-motion source's window waits for the catalogue behind an overlay.
	void waitForTextMotionTemplates();
	// The animated loading overlay over the content; a new one replaces
	// the one shown.
	void showLoadingOverlay();
	void hideLoadingOverlay();
	void onTextMotionTemplatesLoaded(bool isSuccess, bool isUpdate);
	VTOLoadingEvent *loadingEvent = nullptr;
	QPointer<QWidget> loadingWidget;

	QPointer<QLabel> mobilePreviewLabel;
	QPointer<QWidget> toastWidget;
	QPointer<QLabel> toastLabel;
	QPointer<QPushButton> toastButton;

	OBSSignal okEnableSignal;
	unsigned int contentLogFlag = 0;
};
