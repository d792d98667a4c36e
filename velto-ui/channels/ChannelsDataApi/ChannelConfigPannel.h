#pragma once
// The control strip a channel capsule shows over itself while hovered:
// switching the channel on or off, its output side in dual output, its live
// information or editor, its share page and the disconnect menu.

#include <QFrame>
#include <QString>

class ChannelConfigPannel : public QFrame {
	Q_OBJECT

public:
	enum OUTPUTDIRECTION { horizontal = 0, vertical = 1, none = 2 };
	Q_ENUM(OUTPUTDIRECTION)

	explicit ChannelConfigPannel(QWidget *parent = nullptr);
	~ChannelConfigPannel() override;

	void setChannelID(const QString &uuid);
	void updateUi();
	void updateDualOutputIcon(bool dualOutputOn);
	void updateSpacing(bool dualOutputOn);

	// True while the more menu runs: the capsule keeps the panel open.
	bool m_isMoreMenuShown = false;

private:
	QString m_channelID;
};
