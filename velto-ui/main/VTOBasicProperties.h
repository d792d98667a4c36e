#pragma once
// The properties dialog the main window opens: the base dialog plus what the
// studio's own sources need of it.

#include "window-basic-properties.hpp"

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

protected:
	void accept() override;
	void reject() override;
	void showEvent(QShowEvent *event) override;

private:
	void closeAndNotify();
	static void onOkButtonEnable(void *data, calldata_t *params);

	OBSSignal okEnableSignal;
	unsigned int contentLogFlag = 0;
};
