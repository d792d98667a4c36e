#pragma once
// An RTMP server for tests: nginx with its rtmp module, run in the foreground
// on 127.0.0.1 with a configuration of its own; every stream is recorded.
// Applications: "live" and "vertical". nginx is a child of the thread that
// calls start() and is killed if that thread ends.

#include <QString>

#include <memory>

namespace vto::test {

class RtmpServer {
public:
	RtmpServer();
	~RtmpServer(); // stops the server

	// Before start: nginx posts a form (call "publish" or "publish_done",
	// app, name = the stream key, ...) to this URL when a stream starts and
	// ends; a publish that does not get a 2xx answer is refused.
	void setPublishNotifyUrl(const QString &url);
	// Takes a port before the server starts: it refuses connections until
	// start() (and again after stop(), until the next start) brings nginx up
	// on it, so a client can be given the address of a server not up yet.
	int reservePort();
	// Starts nginx and waits (bounded) until it accepts connections.
	bool start();
	void stop();
	int port() const;
	// "rtmp://127.0.0.1:<port>/<application>"
	QString url(const QString &application = "live") const;
	// Folder where the streams of an application are recorded as FLV.
	QString recordDir() const;
	QString recordDir(const QString &application) const;
	// The recording of a stream key, once written.
	QString recordingPath(const QString &streamKey) const;
	QString recordingPath(const QString &streamKey, const QString &application) const;
	// nginx's error log, for a failure message.
	QString errorLog() const;

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

} // namespace vto::test
