/*
 * Runs an export's copies, packing and clean-up as slots that answer by signal. A failed copy is
 * logged and still reported as finished, so a receiver that counts the answers is not left
 * waiting; the outcome of the zip alone is carried by its signal.
 */
#include "CopyFileWorker.h"

#include "VTOTemplateFiles.h"
#include "log/log-wrappers.hpp"

#include <libassetkit/assetkit.h>
#include <libbasekit/basekit-files.h>

#include <QDir>

namespace {
constexpr const char *k_module = "VTONodeManager";
} // namespace

void CopyFileWorker::doCopyFile(const QString &src, const QString &dest)
{
	QString error;
	if (!vto_copy_file(src, dest, &error)) {
		const QByteArray a = src.toUtf8(), b = dest.toUtf8(), c = error.toUtf8();
		log_debug(false, k_module, __FILE__, __LINE__, "copy %s to %s failed : %s.", a.constData(),
			  b.constData(), c.constData());
	}
	emit copyFinished();
}

void CopyFileWorker::doCopyDir(const QString &src, const QString &dest)
{
	QString error;
	if (!vto_copy_dir(src, dest, &error)) {
		const QByteArray a = src.toUtf8(), b = dest.toUtf8(), c = error.toUtf8();
		log_debug(false, k_module, __FILE__, __LINE__, "copy %s to %s failed : %s.", a.constData(),
			  b.constData(), c.constData());
	}
	emit copyFinished();
}

void CopyFileWorker::doZip(const QString &stagingDir, const QString &packagePath)
{
	QString error;
	const bool ok = vto::rsm::zip(stagingDir, packagePath, &error);
	if (!ok) {
		const QByteArray why = error.toUtf8();
		log_warn(false, k_module, __FILE__, __LINE__, "zip failed : %s.", why.constData());
	}
	// The folder goes after a failed zip too, and before the signal, so a receiver of zipFinished
	// can no longer read the staged files.
	QDir(stagingDir).removeRecursively();
	emit zipFinished(ok);
}

void CopyFileWorker::doDiscard(const QString &stagingDir)
{
	QDir(stagingDir).removeRecursively();
}
