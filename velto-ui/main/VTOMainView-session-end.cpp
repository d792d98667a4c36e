// What the previous run's session-end watcher recorded, and the watcher of
// this run.

#include "VTOMainView.h"

#include "log/log-wrappers.hpp"

#include "main/launcher-arguments.hpp"

#include <libbasekit/basekit-process.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr const char *k_module = "main/main-frame";

QString state_path()
{
	return vto_get_app_data_dir(QStringLiteral("VeltoCast")) + QStringLiteral("/Cache/pc_state_log.txt");
}

} // namespace

void VTOMainView::checkPreviousPcState()
{
	QFile file(state_path());
	if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
		const QByteArray text = file.readAll();
		if (!text.isEmpty())
			log_info(false, k_module, __FILE__, __LINE__, "Readed previous pc state: \n%s",
				 text.constData());
		file.close();
	}
	if (file.remove())
		log_info(false, k_module, __FILE__, __LINE__, "Successed to remove state file");
	else
		log_warn(false, k_module, __FILE__, __LINE__, "Failed to remove state file, reason: %s",
			 file.errorString().toUtf8().constData());
}

void VTOMainView::runNewDetect()
{
	const QString statePath = state_path();
	QDir().mkpath(QFileInfo(statePath).absolutePath());
	const QString session = QString::fromStdString(log_session_id());
	const QString eventName = session + QStringLiteral("_pc_shutdown");
	vto_add_global_field("pcShutdownState", eventName.toUtf8().constData(), 1);

	// Lives as long as the process: the kernel ends the watcher with it.
	static QProcess *watcher = nullptr;
	auto *process = new QProcess;
	process->setProgram(vto_get_app_dir() + QStringLiteral("/sysprobe"));
	process->setArguments({statePath, session, eventName});
	process->setStandardInputFile(QProcess::nullDevice());
	process->setStandardOutputFile(QProcess::nullDevice());
	process->setStandardErrorFile(QProcess::nullDevice());
	const pid_t parent = getpid();
	process->setChildProcessModifier([parent] {
		::prctl(PR_SET_PDEATHSIG, SIGKILL);
		// The studio may have ended before the line above took effect.
		if (::getppid() != parent)
			::_exit(1);
	});
	vto_process_close_inherited_fds(*process);
	process->start();
	if (!process->waitForStarted(5000)) {
		log_warn(false, k_module, __FILE__, __LINE__, "Failed to run pc dectect, last error:%s",
			 process->errorString().toUtf8().constData());
		delete process;
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__, "created pc dectect, pid:%lld",
		 static_cast<long long>(process->processId()));
	if (!watcher)
		watcher = process;
}
