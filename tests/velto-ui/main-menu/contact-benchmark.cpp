// Run by hand (on the X server named by DISPLAY, else off screen):
//   velto-ui-contact-benchmark [rounds]
// How long the contact-us upload takes to send four 4 MiB attachments to the
// local back end and handle its answer, against the floor of the same run:
// one plain QNetworkAccessManager POST of the same multipart body to the same
// signed address.

#include "frontend-api/RUZOriravAPI.h"
#include "frontend-api/VTOGpopData.h"

#include <host-api/net-url-values.h>
#include <host-api/settings.h>
#include <libwebfetch/webfetch.h>
#include <velto-backend/backend.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Times two ways of sending the same attachments and prints both medians and their ratio. Each
// round makes one upload through the table and then one plain POST, so a slow spell of the machine
// weighs on both series. The back end has to run, and its settings have to be in use, before the
// address is built and the first request goes out. A failure in a measured round ends the run with
// exit code 1.
constexpr qint64 k_attachment_size = 4 * 1024 * 1024;

QHttpPart benchmark_text_part(const char *name, const QByteArray &value)
{
	QHttpPart part;
	part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
	part.setBody(value);
	return part;
}

// The floor: the body built and posted by hand, the answer read.
qint64 plain_post(QNetworkAccessManager &manager, const QUrl &url, const QList<QFileInfo> &files)
{
	// The clock starts before the files are read, so the floor includes reading them and building
	// the body, not just the transfer.
	QElapsedTimer clock;
	clock.start();
	auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
	for (const QFileInfo &file : files) {
		QFile source(file.absoluteFilePath());
		if (!source.open(QIODevice::ReadOnly))
			return -1;
		QHttpPart part;
		part.setHeader(
			QNetworkRequest::ContentDispositionHeader,
			QStringLiteral("form-data; name=\"attachedFiles\"; filename=\"%1\"").arg(file.fileName()));
		part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/png"));
		// The part keeps the bytes themselves, so the file may close at the end of each iteration.
		part.setBody(source.readAll());
		multipart->append(part);
	}
	multipart->append(benchmark_text_part("replyEmailAddress", "me@example.com"));
	multipart->append(benchmark_text_part("questionType", "ER"));
	multipart->append(benchmark_text_part("serviceType", "ETC"));
	multipart->append(benchmark_text_part("question", "How fast?"));
	QNetworkReply *reply =
		manager.post(QNetworkRequest(vto::http::buildHmacUrl(url, vto::settings::pcHmacKey())), multipart);
	// The manager does not take ownership of the body, which must live until the transfer ends; as
	// a child of the reply it goes with it.
	multipart->setParent(reply);
	QEventLoop loop;
	QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
	loop.exec();
	const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
	reply->readAll();
	reply->deleteLater();
	// Without an HTTP answer the attribute is unset and converts to 0, so a broken connection
	// gives -1 as well.
	return status == 200 ? clock.elapsed() : -1;
}

// Sorts its own copy and takes the element at size / 2: of 30, 10, 50 that is 30, of four values
// the upper middle one. The list must not be empty, which the minimum of one round ensures.
qint64 median(std::vector<qint64> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
	// Has to come before QApplication, which picks its platform plugin when constructed.
	if (qEnvironmentVariableIsEmpty("DISPLAY"))
		qputenv("QT_QPA_PLATFORM", "offscreen");
	QApplication app(argc, argv);
	// Text that is no number reads as 0, so it is raised to one round, as is a negative count.
	const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

	QTemporaryDir dir;
	vto::backend::Backend backend;
	if (!dir.isValid() || backend.start() <= 0) {
		std::fprintf(stderr, "cannot start the local back end\n");
		return 1;
	}
	const QString settings = dir.filePath("service-settings.ini");
	if (!backend.writeServiceSettings(settings))
		return 1;
	vto::settings::useFile(settings);

	QList<QFileInfo> files;
	for (int i = 0; i < 4; ++i) {
		QFile file(dir.filePath(QStringLiteral("attachment-%1.png").arg(i)));
		if (!file.open(QIODevice::WriteOnly))
			return 1;
		QByteArray data(k_attachment_size, '\0');
		// The third byte of the second file is (2 * 131 + 1) & 0xff = 7; adding i makes the four
		// files differ.
		for (qint64 at = 0; at < data.size(); ++at)
			data[at] = char((at * 131 + i) & 0xff);
		file.write(data);
		files.append(QFileInfo(file));
	}

	RUZOriravAPI table(nullptr);
	const QUrl url(
		VTONetUrlValues::CONTACT_SEND_EMAIL_URL_ACT().arg(VTOGpopData::instance()->getConnection().apiBase));
	QNetworkAccessManager manager;
	std::vector<qint64> sends, floors;
	// One of each first, unmeasured: connections and caches warm.
	table.vto_upload_contactus_files(VTO_CONTACTUS_QUESTION_ERROR, "me@example.com", "How fast?", files);
	plain_post(manager, url, files);
	for (int round = 0; round < rounds; ++round) {
		QElapsedTimer clock;
		clock.start();
		const auto result = table.vto_upload_contactus_files(VTO_CONTACTUS_QUESTION_ERROR, "me@example.com",
								     "How fast?", files);
		// A refusal may come back quickly and would pass for a fast send.
		if (result != VTO_UPLOAD_FILE_SUCCESS) {
			std::fprintf(stderr, "the upload answered %d\n", int(result));
			return 1;
		}
		sends.push_back(clock.elapsed());
		const qint64 floor = plain_post(manager, url, files);
		if (floor < 0) {
			std::fprintf(stderr, "the plain post failed\n");
			return 1;
		}
		floors.push_back(floor);
	}
	const qint64 send = median(sends);
	// Whole milliseconds can round down to 0, and the ratio divides by this: 90 ms against 60 ms
	// prints 1.50.
	const qint64 floor = std::max<qint64>(1, median(floors));
	std::printf("contact upload, 4 x 4 MiB, median of %d: %lld ms\n", rounds, (long long)send);
	std::printf("plain QNetworkAccessManager POST of the same body (floor): %lld ms\n", (long long)floor);
	std::printf("ratio: %.2f\n", double(send) / double(floor));
	backend.stop();
	vto::settings::useFile({});
	return 0;
}
