#pragma once
// What the channel store asks of the handler of one platform: its name, a
// refresh of a channel record, a web login that adds a channel, its avatar,
// and the statistics of the live-end summary. One handler a platform; it
// holds the state of one refresh at a time, and a refresh asked for while
// another runs waits for it (see waitForRunningRefresh).

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPixmap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class ChannelDataBaseHandler : public QObject {
	Q_OBJECT
public:
	using UpdateCallback = std::function<void(const QList<QVariantMap> &records)>;

	ChannelDataBaseHandler();
	~ChannelDataBaseHandler() override;

	// The platform's name as the records spell it.
	virtual QString getPlatformName() const { return {}; }
	// One login of the platform brings several channels.
	virtual bool isMultiChannelAccount() const { return false; }
	virtual void initialize() {}
	// True when the refresh started: the callback then runs exactly once;
	// false: it never runs.
	virtual bool tryToUpdate(const QVariantMap &info, const UpdateCallback &callback);
	virtual void updateDisplayInfo(QList<QVariantMap> &records);
	// 0: channel data, then live info; 1: channel data; else live info.
	virtual void resetData(const int &kind);
	virtual void resetChannelData() {}
	virtual void resetLiveInfo();
	virtual void loginWithWebPage(const QString &cmdStr);
	// The launcher's fallback for names it has no dialog for; shows nothing.
	virtual void showLiveInfo(const QString &uuid) { Q_UNUSED(uuid) }
	virtual bool isShowLiveEndData() const { return false; }
	virtual QList<QPair<QString, QPixmap>> getLiveEndData(const QVariantMap &record);
	virtual void downloadImage();

	const QVariantMap &info() const { return m_info; }

signals:
	void preloginFinished(const QString &cmdStr);
	void loginFinished();
	void updateFinished();
	void liveInfoFinished(const QString &uuid, bool agree = true);

protected:
	// For handlers whose refresh keeps its record in m_info across replies:
	// while one runs, a refresh of another record is queued (true) and
	// started by finishRefresh; else it becomes the running one (false),
	// m_info and m_callback then being its own.
	bool waitForRunningRefresh(const QVariantMap &info, const UpdateCallback &callback);
	// Answers the running refresh with records, then starts the next one waiting.
	void finishRefresh(const QList<QVariantMap> &records);
	bool isRefreshRunning() const { return m_refreshRunning; }

	UpdateCallback m_callback;
	QVariantMap m_info;

private:
	struct WaitingRefresh {
		QVariantMap info;
		UpdateCallback callback;
	};
	QList<WaitingRefresh> m_waitingRefreshes;
	bool m_refreshRunning = false;
};

// Closes a channel's add or refresh: marks it updated (or tells the area it
// changed) and releases the channels area's hold.
void channelUpdateFinished(const QString &uuid);
