/*
 * Runs ffprobe on a media file and turns its JSON report into a result: the container's format
 * first, then one entry for each stream in the order reported. A process that fails or runs out of
 * time, a report that is not a JSON object and one without a format all give an empty optional.
 */
#include "harness/ffprobe.h"
#include "harness/process.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace vto::test {

namespace {

constexpr auto probeBound = std::chrono::seconds(20);

// ffprobe writes some numbers as strings ("48000", "2.040000").
double number(const QJsonValue &value)
{
	return value.isString() ? value.toString().toDouble() : value.toDouble();
}

} // namespace

// The pointer leads into this result's own list, so it holds only while the result lives and its
// streams stay unchanged. Null means no stream has that type.
const ProbedStream *ProbeResult::firstOf(const QString &type) const
{
	for (const ProbedStream &stream : streams) {
		if (stream.type == type)
			return &stream;
	}
	return nullptr;
}

std::optional<ProbeResult> ffprobe(const QString &path)
{
	const ProcessResult run = runProcess(
		"ffprobe", {"-v", "error", "-print_format", "json", "-show_format", "-show_streams", path}, probeBound);
	if (!run.started || run.timedOut || run.exitCode != 0) {
		// A case sees only that there is no result: why goes to its output.
		std::fprintf(stderr, "ffprobe %s: %s, exit code %d: %s\n", qPrintable(path),
			     !run.started   ? "not started"
			     : run.timedOut ? "timed out"
					    : "failed",
			     run.exitCode, run.err.trimmed().left(400).constData());
		return std::nullopt;
	}

	QJsonParseError error;
	const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
	if (error.error != QJsonParseError::NoError || !document.isObject())
		return std::nullopt;

	ProbeResult result;
	result.raw = document.object();
	const QJsonObject format = result.raw.value("format").toObject();
	if (format.isEmpty())
		return std::nullopt;
	result.format = format.value("format_name").toString();
	// A duration that is missing or not a number becomes 0.
	result.duration = number(format.value("duration"));
	for (const QJsonValue &value : result.raw.value("streams").toArray()) {
		const QJsonObject object = value.toObject();
		ProbedStream stream;
		stream.type = object.value("codec_type").toString();
		stream.codec = object.value("codec_name").toString();
		// Fields a stream lacks, such as the width of an audio stream, read as 0.
		stream.width = object.value("width").toInt();
		stream.height = object.value("height").toInt();
		// toInt alone would give 0 for the string "48000"; number parses it to 48000.0 first.
		stream.sampleRate = static_cast<int>(number(object.value("sample_rate")));
		stream.channels = object.value("channels").toInt();
		result.streams.append(stream);
	}
	return result;
}

} // namespace vto::test
