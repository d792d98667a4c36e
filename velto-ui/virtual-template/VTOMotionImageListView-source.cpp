// The picker and the background source of the current scene item: which
// item the source holds as clicked, its settings after a download, the
// download of the category and the tip when the source fails.

#include "VTOMotionImageListView.h"

#include "CategoryVirtualTemplate.h"
#include "VTOMotionErrorLayer.h"
#include "VTOMotionFileManager.h"

#include "common/VTOResourceFailureText.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"
#include "main/object-validity.hpp"

#include <host-api/host-api.h>
#include <host-api/live-controls.h>
#include <libobs-vto/private-data.h>
#include <libwidgetkit/VTOAlertView.h>

#include <obs.hpp>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPointer>
#include <QResizeEvent>

#include <cstring>

namespace {

constexpr const char *k_template_source_id = "velto_background_template_source";

// The background source of the main window's current scene item; null when
// the item is missing or shows another kind of source.
OBSSource currentTemplateSource()
{
	VTOBasic *main = VTOBasic::instance();
	if (!main)
		return nullptr;
	OBSSceneItem item = main->GetCurrentSceneItem();
	obs_source_t *source = item ? obs_sceneitem_get_source(item) : nullptr;
	if (!source || std::strcmp(obs_source_get_id(source), k_template_source_id) != 0)
		return nullptr;
	return source;
}

void templatePrivateCall(const char *method, const QString &itemId, bool withId)
{
	// Holding the source as an OBSSource keeps a reference for the length of the call. Without a
	// template source in the current scene item the call is dropped silently.
	OBSSource source = currentTemplateSource();
	if (!source)
		return;
	OBSDataAutoRelease data = obs_data_create();
	obs_data_set_string(data, "method", method);
	// Calls that take no id leave the key out instead of sending an empty one.
	if (withId)
		obs_data_set_string(data, "itemId", itemId.toUtf8().constData());
	vto_source_set_private_data(source, data);
}

QWidget *templateAlertParent()
{
	VTOBasic *main = VTOBasic::instance();
	return main ? main->getPropertiesWindow() : nullptr;
}

} // namespace

void VTOMotionImageListView::clearTemplateTexture()
{
	templatePrivateCall("clear_image_texture", QString(), false);
}

// updateTemplateSource() later asks the source for its clicked id to decide whether a finished
// download still concerns it, so each new choice has to pass through here.
void VTOMotionImageListView::setTemplateCurrentClickedId(const QString &itemId)
{
	templatePrivateCall("set_current_clicked_id", itemId, true);
}

// False means that the view went away while the alert was open, and the caller must then return
// without touching a member. Both answers of the user give true; Ok also starts a new download.
bool VTOMotionImageListView::showDownloadFailedAlert()
{
	QPointer<VTOMotionImageListView> self(this);
	const int result = vto_show_download_failed_alert(templateAlertParent());
	// QPointer turns null once the object is destroyed; the validity mark, withdrawn at the start
	// of the destructor, is the second test.
	if (!self || !vto_object_is_valid(self))
		return false;
	if (result == QDialogButtonBox::Ok) {
		clearTemplateTexture();
		downloadAllBackgrounds();
	}
	return true;
}

// Does nothing while the resource manager reports state 1 for the category, and downloadRequested_
// then keeps its value. Without a manager the download is still asked for.
void VTOMotionImageListView::downloadAllBackgrounds()
{
	vto::rsm::IResourceManager *manager = vto::rsm::getResourceManager();
	if (manager && manager->getState(CategoryVirtualTemplate::id()) == 1)
		return;
	// Marks the round as requested by this picker. Only while the flag is set do finished items
	// update the source and does a failed round raise a warning.
	downloadRequested_ = true;
	CategoryVirtualTemplate::instance()->download();
}

void VTOMotionImageListView::onAllDownloadFinished(bool ok)
{
	log_info(false, "main/virtual-template", __FILE__, __LINE__, "download all virtual background resources : %s.",
		 ok ? "success" : "failed");
	if (!ok && downloadRequested_) {
		// The failure text is worked out from the items of all groups that are not custom, not
		// just those of the open tab.
		QList<vto::rsm::Item> items;
		for (const vto::rsm::Group &group : CategoryVirtualTemplate::instance()->getGroups())
			if (!group.isCustom)
				items += group.items;
		const QString reason = vto_resource_failure_text(CategoryVirtualTemplate::id(), items);
		VTOAlertView::warning(
			templateAlertParent(), lookup_text("Alert.title"),
			vto_resource_text("virtual.resource.part.download.failed", "VTOMotionImageListView")
				.arg(reason)
				.trimmed(),
			QDialogButtonBox::Ok, QDialogButtonBox::Ok, std::nullopt);
	}
	// Cleared after success and failure alike, so that a later round this picker did not ask for
	// raises no warning here.
	downloadRequested_ = false;
}

void VTOMotionImageListView::onResourceDownloadFinished(const MotionData &data, bool)
{
	if (downloadRequested_)
		data.updateTemplateSource();
}

// Product resources are converted to a path relative to the configuration folder; the user's own
// files keep the path they have.
QString VTOMotionImageListView::templateFilePath(bool veltoResource, const QString &path)
{
	return veltoResource ? vto_get_relative_config_path(path) : path;
}

// Hands the paths of a downloaded item to the background source, provided the source still holds
// that item as the clicked one. It is called for each item that finishes in a requested round, so
// most calls may end at the id comparison.
void MotionData::updateTemplateSource() const
{
	OBSSource source = currentTemplateSource();
	if (!source)
		return;
	// One object serves as request and reply: the source is expected to put "itemId" into it, and
	// the settings are added to it afterwards.
	OBSDataAutoRelease data = obs_data_create();
	obs_data_set_string(data, "method", "get_current_clicked_id");
	vto_source_get_private_data(source, data);
	// If another item was clicked during the download, the ids differ and the newer choice is left
	// alone. A missing reply reads as an empty string, which matches only a record with an empty
	// id.
	if (QString::fromUtf8(obs_data_get_string(data, "itemId")) != itemId)
		return;
	const bool veltoResource = !canDelete;
	obs_data_set_bool(data, "velto_resource", veltoResource);
	obs_data_set_string(data, "item_id", itemId.toUtf8().constData());
	obs_data_set_int(data, "item_type", type);
	obs_data_set_string(data, "file_path",
			    VTOMotionImageListView::templateFilePath(veltoResource, resourcePath).toUtf8().constData());
	obs_data_set_string(
		data, "image_file_path",
		VTOMotionImageListView::templateFilePath(veltoResource, staticImgPath).toUtf8().constData());
	obs_data_set_string(
		data, "thumbnail_file_path",
		VTOMotionImageListView::templateFilePath(veltoResource, thumbnailPath).toUtf8().constData());
	// The update merges these keys into the settings, leaving others as they were; the second call
	// then asks open property views to rebuild.
	obs_source_update(source, data);
	obs_source_update_properties(source);
}

void VTOMotionImageListView::onBackgroundTemplateSourceError(int, int)
{
	// The id has to be used before resetSelection(), which empties current_. The settings are
	// cleared in every template source that shows the item, not only in the current one.
	if (!current_.itemId.isEmpty())
		sourceClearBackgroundTemplate({current_.itemId});
	resetSelection();
	showResourceErrorTip();
}

void VTOMotionImageListView::showResourceErrorTip()
{
	// The layer is made at the first error and used again for later ones.
	if (!errorLayer_)
		errorLayer_ = new VTOMotionErrorLayer(this, 5000);
	errorLayer_->setText(lookup_text("virtual.resource.execute.fail.tip.no.newline"));
	errorLayer_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	errorLayer_->showView();
	// Must follow showView(), because placeErrorLayer() ignores a hidden layer. The empty size
	// stands for the picker's present size.
	placeErrorLayer(QSize());
}

void VTOMotionImageListView::placeErrorLayer(QSize size)
{
	if (!errorLayer_ || errorLayer_->isHidden())
		return;
	if (size.isEmpty())
		size = this->size();
	// The layer is placed in global coordinates, near the picker's lower edge. At 618 x 395 its
	// corner is the picker's point (10, 335) and its size 598 x 50, which leaves 10 pixels on the
	// left, right and bottom.
	errorLayer_->setGeometry(QRect(mapToGlobal(QPoint(10, size.height() - 60)), QSize(size.width() - 20, 50)));
}

bool VTOMotionImageListView::eventFilter(QObject *watched, QEvent *event)
{
	// Global coordinates do not follow the widget by themselves, so a move needs a new placement
	// just as a resize does.
	if (watched == this) {
		if (event->type() == QEvent::Resize)
			placeErrorLayer(static_cast<QResizeEvent *>(event)->size());
		else if (event->type() == QEvent::Move)
			placeErrorLayer(QSize());
	}
	return QFrame::eventFilter(watched, event);
}
