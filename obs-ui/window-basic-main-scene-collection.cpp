#include "window-basic-main.hpp"

#include "log/log-wrappers.hpp"

namespace {

constexpr const char *k_module = "main/main-frame";

} // namespace

void OBSBasic::Load(const char *) {}

void OBSBasic::Save(const char *) {}

void OBSBasic::InitOBSCallbacks() {}

void OBSBasic::SaveProject()
{
	if (queuedToMainThread(&OBSBasic::SaveProject))
		return;
	if (saveDeferCount != 0)
		return;
	projectDirty = true;
	// Queued: a burst of requests in one turn of the loop writes once.
	QMetaObject::invokeMethod(this, &OBSBasic::SaveProjectDeferred, Qt::QueuedConnection);
}

void OBSBasic::SaveProjectImmediately()
{
	if (queuedToMainThread(&OBSBasic::SaveProjectImmediately))
		return;
	if (saveDeferCount != 0)
		return;
	projectDirty = true;
	SaveProjectDeferred();
}

void OBSBasic::SaveProjectDeferred()
{
	// A deferral begun after the request was queued wins over it.
	if (!projectDirty || saveDeferCount != 0)
		return;
	projectDirty = false;
	SaveProjectNow();
}

void OBSBasic::SaveProjectNow()
{
	// Writing the scene collection comes with the collection itself.
	++projectSaves;
	log_info(false, k_module, __FILE__, __LINE__, "project saved (%d)", projectSaves);
}
