#pragma once
// An RTMP server for tests: nginx with its rtmp module, run in the foreground
// on 127.0.0.1 with a configuration of its own; every stream is recorded.

#include <QString>

#include <memory>

namespace vto::test {

class RtmpServer {
public:
	RtmpServer();
	~RtmpServer(); // stops the server

	// Starts nginx and waits (bounded) until it accepts connections.
	bool start();
	void stop();
	int port() const;
	// "rtmp://127.0.0.1:<port>/<application>"
	QString url(const QString &application = "live") const;
	// Folder where the streams of an application are recorded as FLV.
	QString recordDir() const;
	// The recording of a stream key, once written.
	QString recordingPath(const QString &streamKey) const;

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

} // namespace vto::test
