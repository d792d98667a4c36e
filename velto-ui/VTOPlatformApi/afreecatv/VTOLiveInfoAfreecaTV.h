#pragma once
// AfreecaTV's live-information dialog: the broadcast title (editable) and
// the category path (chosen on the AfreecaTV site, shown read-only). The
// values belong to the platform's broadcast record; OK saves the title
// through the platform, which also fetches the stream key while going live,
// and closes only once the save succeeded.

#include "VTOPlatformApi/common/VTOLiveInfoBase.h"

#include <QPointer>

#include <memory>

class QShowEvent;
class VTOPlatformBase;
class VTOPlatformAfreecaTV;

class VTOLiveInfoAfreecaTV : public VTOLiveInfoBase {
	Q_OBJECT
public:
	VTOLiveInfoAfreecaTV(VTOPlatformBase *platform, QWidget *parent = nullptr);
	~VTOLiveInfoAfreecaTV() override;

protected:
	void showEvent(QShowEvent *event) override;

private slots:
	void okButtonClicked();
	void cancelButtonClicked();
	void titleEdited();

private:
	struct Form;

	void loadDashboard();
	void saveDateWhenClickButton();
	void updateOkState();

	std::unique_ptr<Form> ui;
	QPointer<VTOPlatformAfreecaTV> m_platform;
};
