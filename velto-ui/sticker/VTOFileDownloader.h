#pragma once
// The process-wide downloader of the reaction-sticker panel.

#include <QObject>

// TODO(VTOFileDownloader): the panel's resource and thumbnail downloads; only its stop until then.
class VTOFileDownloader : public QObject {
	Q_OBJECT

public:
	static VTOFileDownloader *instance();
	void stop();
	bool isStopped() const { return stopped; }

private:
	VTOFileDownloader() = default;
	bool stopped = false;
};
