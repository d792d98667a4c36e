/*
 * Makes small reaction-sticker packages with ffmpeg, serves them from the local server and reads
 * finished videos back with ffprobe. A package starts as PNG frames, gets a JSON parameter file
 * beside them, is zipped and then answered from memory. The catalogue is served apart from the
 * packages, so a case can list an item whose archive has no route. Both external programs must be
 * on the path.
 */
#include "sticker-test-support.hpp"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <libassetkit/assetkit.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace vto::test {

bool makeStickerFrames(const QString &folder, int count, const QString &size, bool alpha)
{
	QDir().mkpath(folder);
	const QString source = QStringLiteral("testsrc=size=%1:rate=10").arg(size);
	QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", source};
	// The filter sets alpha to 0 where X is below 8 and to 255 elsewhere: a 32 pixel wide frame
	// has columns 0 to 7 clear.
	if (alpha)
		args << "-vf"
		     << "format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='if(lt(X,8),0,255)'";
	args << "-frames:v" << QString::number(count) << folder + "/frame_%03d.png";
	QProcess ffmpeg;
	ffmpeg.start("ffmpeg", args);
	return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

ProbedStickerVideo probeStickerVideo(const QString &path)
{
	QProcess probe;
	probe.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
				"stream=codec_name,pix_fmt,nb_read_frames,r_frame_rate", "-of", "json", path});
	if (!probe.waitForFinished(60000))
		return {};
	const QJsonObject stream =
		QJsonDocument::fromJson(probe.readAllStandardOutput()).object()["streams"].toArray()[0].toObject();
	// ffprobe writes the counted frames as JSON text, hence toString before toInt.
	return {stream["codec_name"].toString(), stream["pix_fmt"].toString(),
		stream["nb_read_frames"].toString().toInt(), stream["r_frame_rate"].toString()};
}

bool serveStickerPackage(LocalHttpServer &server, const QString &name, const QJsonArray &items,
			 const QStringList &frameFolders)
{
	const QString root = makeTempDir("package");
	// The root is zipped, not this folder, so the archive's entries begin with the package name.
	const QString folder = root + "/" + name;
	for (const QString &frames : frameFolders)
		if (!makeStickerFrames(folder + "/" + frames, 4, "32x32", true))
			return false;
	if (!writeFile(folder + "/" + name + ".json",
		       QJsonDocument(QJsonObject{{"stickerId", name}, {"items", items}}).toJson()))
		return false;
	const QString zip = makeTempDir("zips") + "/" + name + ".zip";
	if (!vto::rsm::zip(root, zip, nullptr))
		return false;
	const QByteArray bytes = readFile(zip);
	server.route("/pkg/" + name + ".zip",
		     [bytes](const QHttpServerRequest &) { return QHttpServerResponse("application/zip", bytes); });
	return true;
}

void serveStickerCatalogue(LocalHttpServer &server, const QJsonArray &items)
{
	const QByteArray list =
		QJsonDocument(QJsonObject{{"groups", QJsonArray{QJsonObject{{"groupId", "Touch"}, {"items", items}}}}})
			.toJson();
	server.route("/list",
		     [list](const QHttpServerRequest &) { return QHttpServerResponse("application/json", list); });
}

} // namespace vto::test
