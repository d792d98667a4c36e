#pragma once
// YouTube's live-information dialog, as far as going live needs it: the
// broadcast's title and the OK, Rehearsal and Cancel buttons. OK and
// Rehearsal save through the platform and close only once the save succeeded.

#include "VTOPlatformApi/common/VTOLiveInfoBase.h"

#include <QPointer>

class QPushButton;
class VTOLineEdit;
class VTOPlatformBase;
class VTOPlatformYoutube;

// TODO(VTOLiveInfoYoutube): schedules, description, category, privacy, kids, latency and thumbnail of the form.
class VTOLiveInfoYoutube : public VTOLiveInfoBase {
	Q_OBJECT
public:
	VTOLiveInfoYoutube(VTOPlatformBase *platform, QWidget *parent = nullptr);
	~VTOLiveInfoYoutube() override;

private slots:
	void okButtonClicked();
	void cancelButtonClicked();
	void rehearsalButtonClicked();
	void doUpdateOkState();

private:
	void initUI();
	void saveDateWhenClickButton();
	void logStartResult(bool ok) const;

	QPointer<VTOPlatformYoutube> m_platform;
	QWidget *m_form = nullptr;
	VTOLineEdit *m_lineEditTitle = nullptr;
	QPushButton *m_okButton = nullptr;
	QPushButton *m_rehearsalButton = nullptr;
	QPushButton *m_cancelButton = nullptr;
};
