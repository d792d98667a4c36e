#pragma once
// The one-line form of a channel in the folded strip: a small platform
// icon, the name, and the live counters or an error line.

#include <QFrame>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <memory>

namespace Ui {
class ChannelFoldCapsule;
}

class ChannelFoldCapsule : public QFrame {
	Q_OBJECT

public:
	explicit ChannelFoldCapsule(QWidget *parent = nullptr);
	~ChannelFoldCapsule() override;

	void setChannelUUID(const QString &uuid);
	QString channelUUID() const { return m_channelUUID; }
	void updateUi();

protected:
	void changeEvent(QEvent *event) override;
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	void delayUpdateTextAndIcons();
	void updateByStatus();
	void showErrorView();
	void showLivingView();
	void showIdleView();
	bool refreshStatistics(bool keepRefreshing);
	bool updateStatistic();
	void updateName();
	void updateIcon();

	std::unique_ptr<Ui::ChannelFoldCapsule> ui;
	QString m_channelUUID;
	QTimer m_statisticsTimer;
	QVariantMap m_record;
};
