#pragma once
// The relay of one live with several channels: an nginx with its RTMP module
// that takes the studio's one stream on 127.0.0.1 (under a key made for the
// live) and pushes it, copied, to every channel. Each channel is an
// application of its own that the live's application pushes to, so that one
// channel's server can refuse, vanish and come back, or be taken out of the
// live, without touching the others; nginx retries a channel's push while
// the live lasts. What the relay knows of each channel it reads from nginx's
// statistics page, on a socket in the relay's own folder.
//
// The keys are in nginx's configuration only (0600, in a 0700 folder, and
// removed once nginx has read it), never in an argument; nginx's log is read
// from a pipe and kept nowhere.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>

#include <memory>

class QLocalSocket;
class QTcpServer;
class QTcpSocket;
class QTimer;

namespace vto::backend {

// One destination of a relayed live, as the live's start names it.
struct RelayChannel {
	int simulcastSeq = 0;
	QString platform;  // the service's code ("CUSTOM", "TWITCH", ...)
	QString streamUrl; // "rtmp://host[:port]/app"
	QByteArray streamKey;
};

// Why a channel does not get the live.
enum class RelayFault { None, Refused, NoAnswer, Unreachable, Closed, Lost, NotFound, NotRelayable };
// The code the live's status messages carry ("REFUSED", ...); empty for None.
const char *relayFaultCode(RelayFault fault);

struct RelayChannelState {
	int simulcastSeq = 0;
	QString platform;
	bool onAir = false;
	RelayFault fault = RelayFault::None;
};

class Relay : public QObject {
	Q_OBJECT
public:
	struct Options {
		QString nginx = QStringLiteral("/usr/sbin/nginx");
		QString rtmpModule = QStringLiteral("/usr/lib/nginx/modules/ngx_rtmp_module.so");
		// How long the relay waits for its publisher: first, and after it left.
		int firstPublishMs = 60000;
		int publisherGoneMs = 5000;
		// How long a channel may take to get the live before it counts as failing.
		int channelSettleMs = 5000;
		int pollMs = 1000;
	};

	// Starts nginx in a new folder below root and waits (bounded) until it
	// listens. Null, with why, when it cannot.
	static std::unique_ptr<Relay> start(int videoSeq, const QList<RelayChannel> &channels, const QString &root,
					    const Options &options, QString *why);
	~Relay() override; // ends nginx and removes its folder

	int videoSeq() const { return seq; }
	// "rtmp://127.0.0.1:<port>/live/<key>"
	QString publishUrl() const;
	int port() const { return rtmpPort; }
	qint64 processId() const;
	// Whether nginx may take a stream named name into application app (nginx
	// asks the relay itself, at an address with a secret of the live's).
	bool admits(const QByteArray &app, const QByteArray &name) const;
	// Takes one channel out of the live; false when the live has none of that number.
	bool stopChannel(int simulcastSeq);
	QList<RelayChannelState> states() const;

signals:
	// A channel got the live, or does not get it (any more): once the
	// publisher has been on for a while, and at every change after.
	void channelChanged(int videoSeq, const vto::backend::RelayChannelState &state);
	// nginx has gone, or no publisher came (back) in time.
	void ended(int videoSeq);

private:
	struct Target {
		RelayChannel channel;
		QByteArray app;    // "c<n>"
		QByteArray secret; // the name the live's application pushes it under
		QString address;   // as nginx names its push: "ip:port/app"
		RelayFault fault = RelayFault::None;
		RelayFault lastLogged = RelayFault::None;
		qint64 loggedAt = -1;
		int seenPolls = 0;
		qint64 lastSeen = -1;
		bool onAir = false;
		bool everOnAir = false;
		bool told = false;
		bool stopped = false;
		bool configured = false;
	};

	Relay(int videoSeq, const Options &options);
	bool launch(const QString &root, QString *why);
	QByteArray configuration() const;
	QString controlSocket() const;
	QByteArray masked(QByteArray text) const;
	void poll();
	void readStatistics(const QByteArray &page);
	void readLog();
	void evaluate(bool publisher, const QList<QByteArray> &onAirApps);
	void tell(Target &target);
	void control(const QByteArray &path);
	void answerNotice(QTcpSocket *socket);
	void finish();

	int seq = 0;
	Options options;
	QList<Target> targets;
	QByteArray key;
	QByteArray noticePath; // "/<secret>/publish"
	QTcpServer *notices = nullptr;
	QString folder;
	QString socketFolder; // when folder's own path is too long for a socket
	int rtmpPort = 0;
	QProcess nginx;
	QByteArray logTail;
	QTimer *pollTimer = nullptr;
	QLocalSocket *statSocket = nullptr;
	QByteArray statPage;
	QElapsedTimer clock;
	qint64 publisherSince = -1;
	qint64 publisherLastSeen = -1;
	bool everPublished = false;
	bool finished = false;
};

} // namespace vto::backend
