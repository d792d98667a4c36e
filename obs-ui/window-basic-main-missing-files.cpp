#include "window-basic-main.hpp"

#include "locale.hpp"
#include "message-boxes.hpp"
#include "window-missing-files.hpp"

#include <memory>
#include <utility>

void OBSBasic::ShowMissingFilesDialog(obs_missing_files_t *files)
{
	if (!files)
		return;
	if (obs_missing_files_count(files) == 0) {
		obs_missing_files_destroy(files);
		if (!loadingCollection)
			message_box_information(this, lookup_text("MissingFiles.NoMissing.Title"),
						lookup_text("MissingFiles.NoMissing.Text"));
		return;
	}
	// Held so that a window gone before the queued call still frees the set.
	struct Hold {
		obs_missing_files_t *set = nullptr;
		~Hold()
		{
			if (set)
				obs_missing_files_destroy(set);
		}
	};
	auto held = std::make_shared<Hold>();
	held->set = files;
	QMetaObject::invokeMethod(
		this,
		[this, held] {
			obs_missing_files_t *set = std::exchange(held->set, nullptr);
			auto *dialog = new OBSMissingFiles(set, this);
			dialog->setAttribute(Qt::WA_DeleteOnClose);
			dialog->setWindowModality(Qt::ApplicationModal);
			missingFilesDialog = dialog;
			dialog->show();
		},
		Qt::QueuedConnection);
}

void OBSBasic::on_actionShowMissingFiles_triggered()
{
	obs_missing_files_t *files = obs_missing_files_create();
	obs_enum_all_sources(
		[](void *param, obs_source_t *source) {
			obs_missing_files_t *own = obs_source_get_missing_files(source);
			obs_missing_files_append(static_cast<obs_missing_files_t *>(param), own);
			obs_missing_files_destroy(own);
			return true;
		},
		files);
	ShowMissingFilesDialog(files);
}
