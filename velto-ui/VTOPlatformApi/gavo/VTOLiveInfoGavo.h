#pragma once
// The community service's live-information dialog: the broadcast's
// description. While going live OK creates the live on the service and the
// dialog accepts only once it exists; otherwise OK only keeps the text.

#include "VTOPlatformApi/common/VTOLiveInfoBase.h"

#include <QPointer>
#include <QVariantMap>

class QLabel;
class QHBoxLayout;
class QPushButton;
class VTOLiveInfoDualWidget;
class VTOPlatformGavo;
class VTOTextEdit;

class VTOLiveInfoGavo : public VTOLiveInfoBase {
	Q_OBJECT
public:
	VTOLiveInfoGavo(VTOPlatformBase *platform, QWidget *parent = nullptr);
	~VTOLiveInfoGavo() override;

	QString description() const { return m_description; }

private slots:
	void okButtonClicked();
	void cancelButtonClicked();
	void textChangeHandler();

private:
	void buildForm();

	QString m_channelUUID;
	QString m_description;
	QPointer<VTOPlatformGavo> m_platform;
	VTOLiveInfoDualWidget *m_dualWidget = nullptr;
	QHBoxLayout *m_titleLayout = nullptr;
	QLabel *m_describeLabel = nullptr;
	VTOTextEdit *m_textEdit = nullptr;
	QHBoxLayout *m_buttonLayout = nullptr;
	QPushButton *m_cancelButton = nullptr;
	QPushButton *m_okButton = nullptr;
};

// The dialog of a channel: its exec result, 0 when the channel has no
// community-service platform object.
int execLiveInfoGavo(const QString &uuid, const QVariantMap &record, QWidget *parent);
