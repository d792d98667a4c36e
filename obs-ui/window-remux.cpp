#include "window-remux.hpp"

#include "locale.hpp"

#include "log/log-wrappers.hpp"

#include <media-io/media-remux.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

namespace {

constexpr const char *k_module = "main/remux";

struct ProgressContext {
	RemuxWorker *worker;
	const std::atomic<bool> *stop;
	int lastPercent = -1;
};

bool remux_progress(void *data, float percent)
{
	auto *context = static_cast<ProgressContext *>(data);
	const int whole = static_cast<int>(percent);
	if (whole != context->lastPercent) {
		context->lastPercent = whole;
		emit context->worker->updateProgress(percent);
	}
	return !context->stop->load();
}

std::filesystem::path fs_path(const QString &path)
{
	return std::filesystem::path(path.toStdString());
}

// A new empty file beside the target, keeping its suffix: the muxer chooses
// the container by the name. Empty when none can be made.
QString reserve_partial_file(const QString &target)
{
	const QFileInfo info(target);
	QString pattern = info.absolutePath() + "/" + info.completeBaseName() + ".remuxing-XXXXXX";
	if (!info.suffix().isEmpty())
		pattern += "." + info.suffix();
	QTemporaryFile file(pattern);
	file.setAutoRemove(false);
	if (!file.open())
		return {};
	return file.fileName();
}

} // namespace

bool OBSRemux::SameFile(const QString &a, const QString &b)
{
	std::error_code error;
	return std::filesystem::equivalent(fs_path(a), fs_path(b), error) && !error;
}

void RemuxWorker::remux(const QString &source, const QString &target)
{
	stopRequested = false;
	const QByteArray in = source.toUtf8();
	const QByteArray out = target.toUtf8();

	// Writing a file onto itself would destroy it.
	if (OBSRemux::SameFile(source, target)) {
		log_info(false, k_module, __FILE__, __LINE__, "'%s' is already in its container", in.constData());
		emit remuxFinished(true);
		return;
	}

	// Only a complete remux replaces the target, so a failure leaves every
	// file that was there before.
	const QString partial = reserve_partial_file(target);
	bool success = !partial.isEmpty();
	if (success) {
		media_remux_job_t job = nullptr;
		success = media_remux_job_create(&job, in.constData(), partial.toUtf8().constData());
		if (success) {
			ProgressContext context{this, &stopRequested};
			success = media_remux_job_process(job, remux_progress, &context) && !stopRequested;
			media_remux_job_destroy(job);
		}
	}
	if (success) {
		std::error_code error;
		std::filesystem::rename(fs_path(partial), fs_path(target), error);
		success = !error;
	}
	if (!success) {
		log_error(false, k_module, __FILE__, __LINE__, "remux of '%s' to '%s' failed", in.constData(),
			  out.constData());
		if (!partial.isEmpty())
			QFile::remove(partial);
	}
	emit remuxFinished(success);
}

OBSRemux::OBSRemux(const char *recordingFolder, QWidget *parent, bool autoRemux_)
	: QDialog(parent), folder(recordingFolder ? recordingFolder : ""), autoRemux(autoRemux_)
{
	setWindowTitle(lookup_text("Remux.Title"));
	setProperty("autoRemux", autoRemux);
	auto *layout = new QVBoxLayout(this);
	label = new QLabel(this);
	label->setObjectName("progressLabel");
	progress = new QProgressBar(this);
	progress->setObjectName("progressBar");
	progress->setRange(0, 100);
	layout->addWidget(label);
	layout->addWidget(progress);
	if (autoRemux)
		resize(280, 40);

	worker = new RemuxWorker;
	worker->moveToThread(&workerThread);
	connect(&workerThread, &QThread::finished, worker, &QObject::deleteLater);
	connect(worker, &RemuxWorker::updateProgress, this, &OBSRemux::updateProgress);
	connect(worker, &RemuxWorker::remuxFinished, this, &OBSRemux::remuxFinished);
	connect(this, &OBSRemux::remux, worker, &RemuxWorker::remux, Qt::QueuedConnection);
	workerThread.start();
}

OBSRemux::~OBSRemux()
{
	if (worker)
		worker->requestStop();
	workerThread.quit();
	workerThread.wait();
}

void OBSRemux::runAutoRemux(const QString &source, const QString &target)
{
	if (!autoRemux || source.isEmpty() || target.isEmpty())
		return;
	autoOutput = target;
	working = true;
	label->setText(lookup_text("Remux.Remuxing"));
	emit remux(source, target);
}

void OBSRemux::updateProgress(float percent)
{
	progress->setValue(static_cast<int>(percent));
}

void OBSRemux::remuxFinished(bool success)
{
	working = false;
	progress->setValue(success ? 100 : 0);
	label->setText(lookup_text(success ? "Remux.Finished" : "Remux.FinishedError"));
	if (autoRemux && !autoOutput.isEmpty()) {
		emit autoRemuxDone(success, autoOutput);
		QTimer::singleShot(3000, this, &QDialog::close);
	}
}
