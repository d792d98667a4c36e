#pragma once
// Twitch's live-information dialog: Twitch's own stream-information editor
// in an embedded page whose buttons a script hides. OK makes the page save;
// the script reports the page's state back, and a save while going live
// fetches the stream key through the platform before the dialog accepts.

#include "VTOPlatformApi/common/VTOLiveInfoBase.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class QShowEvent;
class VTOPlatformBase;
class VTOPlatformTwitch;

class VTOLiveInfoTwitch : public VTOLiveInfoBase {
	Q_OBJECT
public:
	VTOLiveInfoTwitch(VTOPlatformBase *platform, QWidget *parent = nullptr);
	~VTOLiveInfoTwitch() override;

	// The page's address for a Twitch user name.
	static QString pageUrl(const QString &userName);
	// The script put into the page: the downloaded policy's copy when its
	// download was verified against a digest, else the built-in one.
	static QString loadScript();

	// Null when the page could not be made.
	QWidget *browserWidget() const { return m_browserWidget.data(); }
	const QString &pageScript() const { return m_script; }
	bool isWatchdogRunning() const { return m_timer.isActive(); }

public slots:
	void doOk();
	// A message of the page's script; only its "data" is read.
	void onPageMessage(const QString &type, const QJsonObject &message);

protected:
	void showEvent(QShowEvent *event) override;

private:
	struct Form;

	void onSaveSuccess();
	void onStreamKeyResult(bool ok);
	void onTimeout();
	VTOPlatformTwitch *twitch() const;

	std::unique_ptr<Form> ui;
	QPointer<QWidget> m_browserWidget;
	QString m_script;
	QTimer m_timer;
	bool m_responded = false;
	bool m_okPressed = false;
	bool m_saved = false;
};
