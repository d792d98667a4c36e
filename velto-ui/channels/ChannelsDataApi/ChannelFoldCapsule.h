#pragma once
// The one-line form of a channel in the folded strip: a small platform
// icon, the name, and the live counters or an error line.

#include <QFrame>
#include <QString>
#include <QTimer>
#include <QVariantMap>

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
	QString m_channelUUID;
	QTimer m_statisticsTimer;
	QVariantMap m_record;
};
