#include "VTORegionCapture.h"

#include <host-api/settings.h>
#include <libbasekit/basekit-process.h>
#include <libbasekit/basekit.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtDebug>

VTORegionCapture::VTORegionCapture(QObject *parent) : QObject(parent), process(new QProcess(this))
{
	vto_process_close_inherited_fds(*process);
	connect(process, &QProcess::finished, this, &VTORegionCapture::onCaptureFinished);
	// A helper that never ran sends no finished: the caller still waits for an answer.
	connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
		if (error == QProcess::FailedToStart)
			reportFailedStart();
	});
}

namespace {

// How long the interface waits for a helper asked to end before it kills it.
constexpr int k_end_grace_ms = 100;

} // namespace

VTORegionCapture::~VTORegionCapture()
{
	process->disconnect(this);
	if (process->state() == QProcess::NotRunning)
		return;
	process->terminate();
	if (process->waitForFinished(k_end_grace_ms))
		return;
	// A helper deaf to the request holds no one: it is killed.
	process->kill();
	process->waitForFinished(k_end_grace_ms);
}

QString VTORegionCapture::programPath()
{
	const QString appDir = vto_get_app_dir();
	QString path = vto::settings::value(QString::fromLatin1(vto::settings::k_region_capture_program)).trimmed();
	if (path.isEmpty())
		path = QStringLiteral("region-capture");
	// Never a search of PATH or the working folder.
	if (QFileInfo(path).isRelative())
		path = QDir(appDir).absoluteFilePath(path);
	return QDir::cleanPath(path);
}

QRect VTORegionCapture::parseOutput(const QString &output)
{
	QRect result;
	const QStringList parts = output.trimmed().split(QLatin1Char('|'), Qt::KeepEmptyParts, Qt::CaseSensitive);
	if (parts.size() != 4)
		return result;
	result.setX(parts[0].toInt(nullptr, 10));
	result.setY(parts[1].toInt(nullptr, 10));
	result.setWidth(parts[2].toInt(nullptr, 10));
	result.setHeight(parts[3].toInt(nullptr, 10));
	return result;
}

void VTORegionCapture::startCapture(uint64_t maxWidth, uint64_t maxHeight)
{
	rect = QRect();
	const QStringList arguments{QStringLiteral("--max-width=%1").arg(maxWidth, 0, 10),
				    QStringLiteral("--max-height=%1").arg(maxHeight, 0, 10)};
	const QString program = programPath();
	if (!QFileInfo(program).isExecutable()) {
		qWarning() << "region capture program not found:" << program;
		reportFailedStart();
		return;
	}
	process->start(program, arguments, QIODevice::ReadWrite);
}

void VTORegionCapture::onCaptureFinished()
{
	const QString output = QString::fromUtf8(process->readAllStandardOutput());
	qInfo().noquote() << "region capture process output: " + output;
	rect = parseOutput(output);
	emit selectedRegion(rect);
}

void VTORegionCapture::reportFailedStart()
{
	rect = QRect();
	// Queued, so the answer never arrives inside startCapture.
	QMetaObject::invokeMethod(
		this, [this] { emit selectedRegion(QRect()); }, Qt::QueuedConnection);
}
