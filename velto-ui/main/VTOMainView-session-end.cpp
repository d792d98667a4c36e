// What the previous run's session-end watcher recorded, and the watcher of
// this run.

#include "VTOMainView.h"

#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>

#include <QFile>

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
	log_info(false, k_module, __FILE__, __LINE__, "session-end watcher requested; not available yet");
}
