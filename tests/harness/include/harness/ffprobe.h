#pragma once
// Reads a media file back with ffprobe.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace vto::test {

struct ProbedStream {
	QString type;  // "video", "audio"
	QString codec; // "h264", "aac", ...
	int width = 0;
	int height = 0;
	int sampleRate = 0;
	int channels = 0;
};

struct ProbeResult {
	QString format; // ffprobe's format_name
	double duration = 0.0;
	QList<ProbedStream> streams;
	QJsonObject raw;
	const ProbedStream *firstOf(const QString &type) const;
};

std::optional<ProbeResult> ffprobe(const QString &path);

} // namespace vto::test
