#pragma once
// The 200 x 50 tile of one channel in the channels strip: avatar and badge,
// name, second line or error, selection and side badges, and the live
// counters. It only reads the store; its panel does the changes.

#include <QFrame>
#include <QString>
#include <QTimer>
#include <QVariantMap>

class ChannelConfigPannel;

namespace Ui {
class ChannelCapsule;
}

class ChannelCapsule : public QFrame {
	Q_OBJECT

public:
	explicit ChannelCapsule(QWidget *parent = nullptr);
	~ChannelCapsule() override;

	void setChannelID(const QString &uuid);
	QString channelID() const { return m_channelID; }
	// The channels area's scroll area, for the clipping test of the hover.
	void setScrollArea(QWidget *scrollArea) { m_scrollArea = scrollArea; }
	void updateUi(bool flushEvents = false);
	bool isDisplayed() const;
	bool isSelected() const;
	bool isYoutube() const;
	ChannelConfigPannel *configPannel() const { return m_configPannel; }
	// Tests: the counters' timer, and the pictures last handed to the avatar.
	QTimer *statisticsTimer() { return &m_statisticsTimer; }
	QString shownAvatarPath() const { return m_avatarPath; }
	QString shownBadgePath() const { return m_badgePath; }

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void changeEvent(QEvent *event) override;

private slots:
	void showConfigPannel();
	void hideConfigPannel();

private:
	void updateDualOutputBadge(bool dualOutputOn);
	void updateAvatar(const QVariantMap &record);
	void updateByStatus(const QVariantMap &record);
	void updateTexts(const QVariantMap &record);
	void delayUpdateText();
	bool runStatisticsTimer(bool run);
	bool updateStatistics();
	void showSelectionBadge(bool selected);
	bool isPartlyHidden() const;
	static QString translateSecondLine(const QString &platformName, const QString &line);

	Ui::ChannelCapsule *ui = nullptr;
	QString m_channelID;
	ChannelConfigPannel *m_configPannel = nullptr;
	QTimer m_statisticsTimer;
	QVariantMap m_channelData;
	QWidget *m_scrollArea = nullptr;
	QString m_avatarPath;
	QString m_badgePath;
};
